// CPhysicalDiskList: identify data, the geometry fallback and the drive records.
#include "disk/PhysicalDiskList.h"

#include "platform/Format.h"
#include "platform/System.h"

#include <string>

namespace {

constexpr size_t kIdentifyBytes = 512;

// Identify data is addressed by 16-bit word number, hence the doubling to a byte offset. A word
// outside the span reads as 0.
uint16_t Word(CByteSpan s, int i) {
    uint16_t w = 0;
    return s.U16(static_cast<size_t>(i) * 2, &w) ? w : 0;
}

} // namespace

CString CPhysicalDiskList::IdentifyText(CByteSpan identify, int firstWord, int lastWord) {
    std::string text;
    for (int i = firstWord; i <= lastWord; ++i) {
        const uint16_t w = Word(identify, i);
        // ATA texts hold the first character of each pair in the high byte of the word: the stored
        // bytes 42 41 load as 0x4142 and give "AB".
        text += static_cast<char>(w >> 8);
        text += static_cast<char>(w & 0xFF);
    }
    const size_t nul = text.find('\0');
    // The text is cut at the first NUL before the padding is trimmed, so blanks in front of the
    // NUL go too. One character always survives the trimming: an all-blank field yields a single
    // space.
    if (nul != std::string::npos)
        text.resize(nul);
    while (text.size() > 1 && text.back() == ' ')
        text.pop_back();
    return AnsiToWide(text);
}

// The upper four bits of the map mark packet devices, which answer 0xA1 instead of 0xEC. With map
// 0x41, drive 2 shifts it to 0x10 and gets 0xA1, while drive 0 gets 0xEC. Drive numbers outside 0
// to 7 are tested as drive 0.
uint8_t CPhysicalDiskList::IdentifyCommand(uint8_t deviceMap, int drive) {
    const int shift = drive >= 0 && drive < 8 ? drive : 0;
    return ((deviceMap >> shift) & 0x10) ? 0xA1 : 0xEC;
}

bool CPhysicalDiskList::DecodeIdentify(int drive, CByteSpan identify, PhysicalDiskInfo* out) {
    if (identify.Size() < kIdentifyBytes)
        return false;
    PhysicalDiskInfo info;
    info.m_SerialNumber = IdentifyText(identify, 10, 19);
    info.m_Model = IdentifyText(identify, 27, 46);
    info.m_FirmwareRevision = IdentifyText(identify, 23, 26);
    const uint16_t general = Word(identify, 0);
    // Bit 7 is tested first, so a drive that reports both bits counts as removable.
    info.m_MediaKind = (general & 0x80) ? 2 : (general & 0x40) ? 1 : 0;
    uint64_t sectors = 0;
    // Bit 10 of word 83 announces 48-bit addressing, whose sector count fills words 100 to 103,
    // lowest word first. The loop therefore starts at word 103; a 1 in word 101 alone gives 65536
    // sectors.
    if (Word(identify, 83) & 0x400) {
        for (int i = 3; i >= 0; --i)
            sectors = (sectors << 16) | Word(identify, 100 + i);
    } else {
        // The cast comes before the shift because a 16-bit word would otherwise be promoted to a
        // signed int.
        sectors = (static_cast<uint64_t>(Word(identify, 61)) << 16) | Word(identify, 60);
    }
    info.SetSectorCount(sectors);
    info.m_DriveNumber = drive;
    *out = info;
    return true;
}

// A record joins the list only after decoding succeeds, so Enumerate can still add its fallback
// record without listing the drive twice.
bool CPhysicalDiskList::AddFromIdentify(int drive, CByteSpan identify) {
    auto info = std::make_unique<PhysicalDiskInfo>();
    if (!DecodeIdentify(drive, identify, info.get()))
        return false;
    m_Disks.push_back(std::move(info));
    return true;
}

// True only when at least one drive answered an identify command; drives listed through the length
// or geometry fallback do not count, so the list can be filled while the result is false.
bool CPhysicalDiskList::Enumerate() {
    bool identified = false;
    for (int drive = 0; drive < 16; ++drive) {
        const CString device = FormatText(u"\\\\.\\PhysicalDrive%d", drive);
        if (!m_Api.CanOpen(device))
            continue;
        bool added = false;
        uint8_t deviceMap = 0;
        if (m_Api.GetSmartDeviceMap(device, &deviceMap) && deviceMap != 0) {
            std::vector<uint8_t> data;
            if (m_Api.SendIdentify(device, IdentifyCommand(deviceMap, drive), DriveHead(drive),
                                   static_cast<uint8_t>(drive), &data) &&
                AddFromIdentify(drive, CByteSpan(data.data(), data.size()))) {
                added = true;
                identified = true;
            }
        }
        if (added)
            continue;
        // The device length counts every sector; the geometry drops the last partial cylinder
        // and, behind bridges reporting 4096-byte sectors, most of the disk. It is the last resort.
        uint64_t sectors = 0;
        uint64_t length = 0;
        tagDiskGeometry geometry;
        if (m_Api.GetDeviceLength(device, &length) && length >= 512) {
            sectors = length / 512;
        } else if (m_Api.GetDriveGeometry(device, &geometry)) {
            sectors = geometry.m_Cylinders * geometry.m_TracksPerCylinder * geometry.m_SectorsPerTrack;
            // The product counts the drive's own sectors, while records count 512-byte ones:
            // 4096-byte sectors multiply it by 8.
            if (geometry.m_BytesPerSector > 512 && geometry.m_BytesPerSector % 512 == 0)
                sectors *= geometry.m_BytesPerSector / 512;
        } else {
            continue;
        }
        auto info = std::make_unique<PhysicalDiskInfo>();
        info->m_Model = u"Hard Disk";
        info->m_DriveNumber = drive;
        info->SetSectorCount(sectors);
        m_Disks.push_back(std::move(info));
    }
    return identified;
}

const PhysicalDiskInfo* CPhysicalDiskList::GetAt(int i) const {
    return i >= 0 && static_cast<size_t>(i) < m_Disks.size() ? m_Disks[static_cast<size_t>(i)].get() : nullptr;
}

// Drive numbers and list positions differ once a drive is skipped: if drive 1 cannot be opened,
// drive 2 may sit at index 1.
const PhysicalDiskInfo* CPhysicalDiskList::FindByDriveNumber(int drive) const {
    for (const auto& d : m_Disks)
        if (d->m_DriveNumber == drive)
            return d.get();
    return nullptr;
}
