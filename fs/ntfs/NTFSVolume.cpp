// CNTFSVolume: opening, the boot sector, $Volume, $MFT and sector-aligned reads.
#include "fs/ntfs/NTFSVolume.h"

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/AttrBase.h"
#include "fs/ntfs/Attr_VolInfo.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/NTFSConstants.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cstring>

namespace {

// The boot sector is read as 4096 bytes so that the read is whole sectors on any disk.
constexpr uint32_t kBootReadSize = 4096;
// Unaligned reads go through a buffer of whole sectors in pieces of this size.
constexpr uint32_t kBounceSize = 64u << 10;
// The cluster bitmap is cached in blocks of this size (256 Mi clusters' worth each).
constexpr uint32_t kBitmapBlockSize = 64u << 10;
// NTFS 3.0 ($VOLUME_INFORMATION major 3, minor 0).
constexpr uint16_t kVersion3 = 0x300;

} // namespace

CNTFSVolume::CNTFSVolume() = default;

CNTFSVolume::CNTFSVolume(char16_t letter) {
    if (OpenVolume(letter))
        LoadMetadata();
}

CNTFSVolume::CNTFSVolume(CByteSpan image) : m_Image(image), m_UseImage(true) {
    if (ReadBootSector())
        LoadMetadata();
}

CNTFSVolume::~CNTFSVolume() = default;

uint64_t CNTFSVolume::GetStartOffset() const {
    return 0;
}

bool CNTFSVolume::OpenVolume(char16_t letter) {
    const bool isLetter = (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
    if (!isLetter)
        return false;
    const char16_t path[] = {u'\\', u'\\', u'.', u'\\', letter, u':', 0};
    return OpenDevice(CString(path)) && ReadBootSector();
}

bool CNTFSVolume::OpenDevice(const CString& path) {
    return m_File.Open(path) == kErrorSuccess;
}

bool CNTFSVolume::ReadBootSector() {
    std::vector<uint8_t> sector(kBootReadSize);
    uint32_t got = 0;
    tagNTFSBootSector boot;
    if (!ReadWhole(GetStartOffset(), sector.data(), kBootReadSize, &got)) {
        m_BootCheck = NTFSBootCheck::kTooShort;
    } else {
        m_BootCheck = DecodeNTFSBootSector(CByteSpan(sector.data(), got), &boot);
    }
    if (m_BootCheck != NTFSBootCheck::kOk) {
        m_File.Close();
        m_UseImage = false;
        return false;
    }
    m_Boot = boot;
    return true;
}

void CNTFSVolume::LoadMetadata() {
    CFileRecord volume(this);
    volume.SetAttrMask(kMaskVolume);
    if (!volume.ParseFileRecord(kRecordVolume))
        return;
    (void)volume.ParseAttrs();
    const auto* info = static_cast<const CAttr_VolInfo*>(volume.FindFirstAttr(kAttrVolumeInformation));
    if (!info)
        return;
    m_Version = info->GetVersion();
    if (m_Version < kVersion3)
        return;
    m_IsVersion3 = 1;

    m_MftRecord = std::make_unique<CFileRecord>(this);
    m_MftRecord->SetAttrMask(kMaskData);
    if (!m_MftRecord->ParseFileRecord(kRecordMft))
        return;
    (void)m_MftRecord->ParseAttrs();
    m_MftData = m_MftRecord->FindStream(nullptr);
    if (!m_MftData)
        m_MftRecord.reset();
}

uint64_t CNTFSVolume::GetRecordCount() const {
    if (!m_MftData || m_Boot.fileRecordSize == 0)
        return 0;
    // The size field may say anything; the records are only those the $MFT's runs really map.
    uint64_t size = m_MftData->GetDataSize(nullptr);
    if (const auto* runs = dynamic_cast<const CAttrNonResident*>(m_MftData))
        size = std::min(size, runs->GetMappedSize());
    return size / m_Boot.fileRecordSize;
}

CAttrBase* CNTFSVolume::GetBitmapData() {
    if (!m_BitmapTried) {
        m_BitmapTried = true;
        auto record = std::make_unique<CFileRecord>(this);
        record->SetAttrMask(kMaskData);
        if (record->ParseFileRecord(kRecordBitmap) && record->ParseAttrs()) {
            m_BitmapData = record->FindStream(nullptr);
            if (m_BitmapData)
                m_BitmapRecord = std::move(record);
        }
    }
    return m_BitmapData;
}

bool CNTFSVolume::ReadBitmapBytes(uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t* read) {
    CAttrBase* bitmap = GetBitmapData();
    if (!bitmap || !buffer)
        return false;
    const uint64_t size = bitmap->GetDataSize(nullptr);
    const bool cached = offset >= m_BitmapBlockStart && offset - m_BitmapBlockStart <= m_BitmapBlock.size() &&
                        length <= m_BitmapBlock.size() - (offset - m_BitmapBlockStart);
    if (!cached && length <= kBitmapBlockSize && offset < size) {
        const uint64_t start = offset / kBitmapBlockSize * kBitmapBlockSize;
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kBitmapBlockSize, size - start));
        m_BitmapBlock.resize(want);
        uint32_t got = 0;
        if (bitmap->ReadData(start, m_BitmapBlock.data(), want, &got) && got == want) {
            m_BitmapBlockStart = start;
        } else {
            m_BitmapBlock.clear(); // a block that cannot be read whole: the asked bytes are read alone
        }
    }
    if (offset >= m_BitmapBlockStart && offset - m_BitmapBlockStart <= m_BitmapBlock.size() &&
        length <= m_BitmapBlock.size() - (offset - m_BitmapBlockStart)) {
        std::memcpy(buffer, m_BitmapBlock.data() + (offset - m_BitmapBlockStart), length);
        *read = length;
        return true;
    }
    return bitmap->ReadData(offset, buffer, length, read);
}

bool CNTFSVolume::ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* read) {
    if (!buffer || length > UINT64_MAX - offset)
        return false;
    return ReadDevice(offset, static_cast<uint8_t*>(buffer), length, read);
}

bool CNTFSVolume::ReadVolume(uint64_t offset, void* buffer, uint32_t length, uint32_t* read) {
    const uint64_t start = GetStartOffset();
    if (offset > UINT64_MAX - start)
        return false;
    return ReadAt(start + offset, buffer, length, read);
}

bool CNTFSVolume::ReadWhole(uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t* read) {
    if (m_UseImage) {
        const size_t size = m_Image.Size();
        uint32_t n = 0;
        if (offset < size)
            n = static_cast<uint32_t>(std::min<uint64_t>(length, size - offset));
        if (n)
            std::memcpy(buffer, m_Image.Data() + offset, n);
        *read = n;
        return true;
    }
    uint32_t got = 0;
    const uint32_t rc = m_File.ReadAt(offset, buffer, length, &got);
    if (rc != kErrorSuccess && rc != kErrorHandleEof)
        return false;
    *read = got;
    return true;
}

bool CNTFSVolume::ReadDevice(uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t* read) {
    const uint32_t align = m_Boot.bytesPerSector ? m_Boot.bytesPerSector : 512;
    if (m_UseImage || (offset % align == 0 && length % align == 0))
        return ReadWhole(offset, buffer, length, read);

    // A volume device answers whole sectors only, so the sectors around the request are read into
    // a buffer of our own and the asked-for bytes copied out.
    m_Bounce.resize(kBounceSize);
    uint32_t total = 0;
    while (total < length) {
        const uint64_t at = offset + total;
        const uint64_t base = at - at % align;
        const uint32_t skip = static_cast<uint32_t>(at - base);
        const uint32_t want = std::min(length - total, kBounceSize - skip);
        const uint32_t cover = (skip + want + align - 1) / align * align;
        uint32_t got = 0;
        if (!ReadWhole(base, m_Bounce.data(), cover, &got))
            return false;
        if (got <= skip)
            break;
        const uint32_t use = std::min(want, got - skip);
        std::memcpy(buffer + total, m_Bounce.data() + skip, use);
        total += use;
        if (use < want)
            break;
    }
    *read = total;
    return true;
}
