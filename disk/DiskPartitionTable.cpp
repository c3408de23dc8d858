// Reading MBR, extended chains and GPT into partition entries.
//
// The tables come from the disk itself, so nothing in them is trusted: every slot is decoded from a
// bounded span, the extended chain remembers the EBRs it has read and stops after a fixed number of
// them (a chain that links back to itself would otherwise never end), and a GPT entry array is taken
// from the header only when its size is sane and its CRC matches; otherwise the standard array of
// 128 entries of 128 bytes at LBA 2 is read, as most tools write it.
#include "disk/DiskPartitionTable.h"

#include "disk/BootSectorKind.h"
#include "disk/PartitionRecords.h"
#include "disk/RawFileDiskSource.h"
#include "platform/Format.h"
#include "platform/RawFile.h"

#include <zlib.h>

namespace {

constexpr uint8_t kTypeExtended = 0x05;
constexpr uint8_t kTypeExtendedLba = 0x0F;
constexpr uint8_t kTypeGptProtective = 0xEE;
constexpr uint8_t kBootIndicatorActive = 0x80;
constexpr size_t kHiddenSectorsOffset = 28; // u32 in a boot sector

/// More EBRs than this in one table is a loop or garbage; Windows itself lists far fewer.
constexpr size_t kMaxExtendedRecords = 256;

/// The sector size of disks whose GPT counts 4096-byte sectors.
constexpr uint32_t kLargeSectorBytes = 4096;
constexpr uint64_t kGptHeaderLba = 1;
constexpr uint64_t kGptStandardArrayLba = 2;
constexpr uint32_t kGptStandardEntries = 128;
constexpr uint32_t kGptStandardEntrySize = 128;
/// Caps on a header's own array description: entries of at most 4 KiB and an array of at most 1 MiB.
constexpr uint32_t kGptMaxEntrySize = 4096;
constexpr uint64_t kGptMaxArrayBytes = 1u << 20;

bool IsExtendedType(uint8_t type) {
    return type == kTypeExtended || type == kTypeExtendedLba;
}

} // namespace

PartitionEntry* CDiskPartitionTable::GetAt(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= m_Entries.size())
        return nullptr;
    return m_Entries[static_cast<size_t>(i)].get();
}

void CDiskPartitionTable::Clear() {
    m_Entries.clear();
    m_ReadEbrs.clear();
    m_GptRead = false;
}

uint64_t CDiskPartitionTable::DiskSectors(const IDiskSource& source) {
    uint64_t bytes = 0;
    if (source.GetSize(&bytes) != 0)
        return 0;
    return bytes / kTableSectorBytes;
}

bool CDiskPartitionTable::ReadSectors(const IDiskSource& source, uint64_t lba, uint32_t count,
                                      std::vector<uint8_t>* out) const {
    if (count == 0 || count > UINT32_MAX / kTableSectorBytes)
        return false;
    uint64_t offset = 0;
    if (!CheckedMul(lba, kTableSectorBytes, &offset))
        return false;
    const uint32_t length = count * static_cast<uint32_t>(kTableSectorBytes);
    std::vector<uint8_t> buffer(length);
    uint32_t done = 0;
    if (source.ReadAt(offset, buffer.data(), length, &done) != 0 || done != length)
        return false;
    *out = std::move(buffer);
    return true;
}

uint32_t CDiskPartitionTable::ReadHiddenSectors(const IDiskSource& source, uint64_t lba) const {
    std::vector<uint8_t> sector;
    uint32_t hidden = 0;
    if (!ReadSectors(source, lba, 1, &sector) ||
        !CByteSpan(sector.data(), sector.size()).U32(kHiddenSectorsOffset, &hidden))
        return 0;
    return hidden;
}

bool CDiskPartitionTable::ReadTable(int disk) {
    Clear();
    m_TableStyle = 1;
    CRawFile file;
    if (file.Open(FormatText(u"\\\\.\\PhysicalDrive%d", disk)) != 0)
        return false;
    const CRawFileDiskSource source(file);
    return ReadTableFrom(source);
}

bool CDiskPartitionTable::ReadTableFrom(const IDiskSource& source) {
    Clear();
    m_TableStyle = 1;
    std::vector<uint8_t> sector;
    tagMbrSlot slots[4];
    if (!ReadSectors(source, 0, 1, &sector) ||
        !DecodeMbrSector(CByteSpan(sector.data(), sector.size()), slots))
        return false;
    const uint64_t diskSectors = DiskSectors(source);
    for (const tagMbrSlot& slot : slots) {
        // An empty slot does not hide the ones after it; a typed slot without sectors ends the table.
        if (slot.type == 0)
            continue;
        if (slot.sectorCount == 0)
            break;
        if (slot.type == kTypeGptProtective) {
            if (!m_GptRead) {
                m_GptRead = true;
                (void)ReadGptTable(source); // the disk is a GPT disk even when its header is gone
            }
            m_TableStyle = 2;
            continue;
        }
        if (IsExtendedType(slot.type)) {
            ReadExtendedChain(source, slot.startLba, slot.startLba);
            continue;
        }
        m_TableStyle = 1;
        if (StartsPastEnd(slot.startLba, diskSectors))
            continue;
        auto entry = std::make_unique<PartitionEntry>();
        entry->m_Bootable = slot.bootIndicator == kBootIndicatorActive ? 1 : 0;
        entry->m_Type = slot.type;
        entry->m_TableStyle = 1;
        entry->m_StartSector = slot.startLba;
        entry->m_SectorCount = slot.sectorCount;
        entry->m_HiddenSectors = ReadHiddenSectors(source, slot.startLba);
        m_Entries.push_back(std::move(entry));
    }
    return true;
}

void CDiskPartitionTable::ReadExtendedChain(const IDiskSource& source, uint64_t ebrLba,
                                            uint64_t extendedStart) {
    // Depth first, as the chain is laid out: a link is followed before the slots after it, so the
    // logical partitions come out in chain order. An explicit stack keeps a long chain off the
    // call stack.
    struct tagFrame {
        uint64_t lba;
        tagMbrSlot slots[4];
        size_t next;
    };
    const uint64_t diskSectors = DiskSectors(source);
    std::vector<tagFrame> stack;
    auto enter = [&](uint64_t lba) {
        if (m_ReadEbrs.size() >= kMaxExtendedRecords || !m_ReadEbrs.insert(lba).second)
            return; // a loop, or a chain longer than any real one
        std::vector<uint8_t> sector;
        tagFrame frame{lba, {}, 0};
        if (!ReadSectors(source, lba, 1, &sector) ||
            !DecodeMbrSector(CByteSpan(sector.data(), sector.size()), frame.slots))
            return;
        stack.push_back(frame);
    };
    enter(ebrLba);
    while (!stack.empty()) {
        tagFrame& top = stack.back();
        if (top.next >= 4) {
            stack.pop_back();
            continue;
        }
        const tagMbrSlot slot = top.slots[top.next++];
        const uint64_t ebr = top.lba;
        if (slot.type == 0)
            continue;
        if (slot.sectorCount == 0) {
            top.next = 4;
            continue;
        }
        if (IsExtendedType(slot.type)) {
            enter(extendedStart + slot.startLba); // links count from the start of the extended partition
            continue;
        }
        const uint64_t start = ebr + slot.startLba; // a logical partition counts from its own EBR
        if (StartsPastEnd(start, diskSectors))
            continue;
        auto entry = std::make_unique<PartitionEntry>();
        entry->m_Logical = 1;
        entry->m_Bootable = slot.bootIndicator == kBootIndicatorActive ? 1 : 0;
        entry->m_Type = slot.type;
        entry->m_TableStyle = 1;
        entry->m_StartSector = start;
        entry->m_SectorCount = slot.sectorCount;
        entry->m_HiddenSectors = ReadHiddenSectors(source, start);
        m_Entries.push_back(std::move(entry));
    }
}

bool CDiskPartitionTable::ReadGptTable(const IDiskSource& source) {
    // The header lies in the disk's second sector: at byte 512, or at byte 4096 on a disk of
    // 4096-byte sectors, whose LBAs then all count 4096 bytes.
    for (const uint32_t sectorBytes : {static_cast<uint32_t>(kTableSectorBytes), kLargeSectorBytes}) {
        std::vector<uint8_t> sector(kTableSectorBytes);
        uint32_t got = 0;
        tagGptHeader header;
        if (source.ReadAt(kGptHeaderLba * sectorBytes, sector.data(), static_cast<uint32_t>(sector.size()), &got) != 0 ||
            got != kTableSectorBytes || !DecodeGptHeader(CByteSpan(sector.data(), sector.size()), &header))
            continue;
        return ReadGptEntries(source, header, sectorBytes);
    }
    return false;
}

bool CDiskPartitionTable::ReadGptEntries(const IDiskSource& source, const tagGptHeader& header,
                                         uint32_t sectorBytes) {
    const uint64_t diskBytes = DiskSectors(source) * kTableSectorBytes;
    // The header's own array, when its description is sane, lies on the disk and its CRC matches.
    const uint64_t arrayBytes =
        static_cast<uint64_t>(header.entryCount) * header.entrySize; // both u32: no overflow
    uint64_t arrayOffset = 0;
    const bool sane =
        header.entrySize >= kGptEntryMinBytes && header.entrySize <= kGptMaxEntrySize &&
        header.entrySize % 8 == 0 && header.entryCount != 0 && arrayBytes <= kGptMaxArrayBytes &&
        header.entryArrayLba >= kGptStandardArrayLba && CheckedMul(header.entryArrayLba, sectorBytes, &arrayOffset) &&
        (diskBytes == 0 || (arrayOffset < diskBytes && arrayBytes <= diskBytes - arrayOffset));
    if (sane) {
        std::vector<uint8_t> array(static_cast<size_t>(arrayBytes));
        uint32_t done = 0;
        if (source.ReadAt(arrayOffset, array.data(), static_cast<uint32_t>(arrayBytes), &done) == 0 &&
            done == arrayBytes &&
            static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), array.data(), static_cast<uInt>(arrayBytes))) ==
                header.entryArrayCrc) {
            AppendGptEntries(source, array.data(), array.size(), header.entrySize, sectorBytes);
            return true;
        }
    }

    const uint32_t standardBytes = kGptStandardEntries * kGptStandardEntrySize;
    std::vector<uint8_t> array(standardBytes);
    uint32_t done = 0;
    const uint32_t rc = source.ReadAt(kGptStandardArrayLba * sectorBytes, array.data(), standardBytes, &done);
    if (done < kGptStandardEntrySize)
        return false;
    (void)rc; // a short array at the end of a cut image still gives the entries it holds
    AppendGptEntries(source, array.data(), done, kGptStandardEntrySize, sectorBytes);
    return true;
}

void CDiskPartitionTable::AppendGptEntries(const IDiskSource& source, const uint8_t* array, size_t bytes,
                                           uint32_t entrySize, uint32_t sectorBytes) {
    const CByteSpan span(array, bytes);
    const uint64_t diskSectors = DiskSectors(source);
    // Entries count the disk's own sectors; the program counts 512-byte ones.
    const uint64_t scale = sectorBytes / kTableSectorBytes;
    // Every slot is looked at: a deleted partition leaves an empty slot before the ones after it.
    for (size_t offset = 0; span.Has(offset, entrySize); offset += entrySize) {
        tagGptEntry e;
        if (!DecodeGptEntry(span.Sub(offset, entrySize), &e) || !e.IsUsed())
            continue;
        uint64_t first = 0, last = 0;
        if (e.lastLba < e.firstLba || !CheckedMul(e.firstLba, scale, &first) ||
            !CheckedMul(e.lastLba - e.firstLba + 1, scale, &last) || StartsPastEnd(first, diskSectors))
            continue;
        auto entry = std::make_unique<PartitionEntry>();
        entry->m_TableStyle = 2;
        entry->m_StartSector = first;
        // One less than the partition's sectors: the lost-partition search adds the last one back.
        entry->m_SectorCount = last - 1;
        entry->m_Name = e.name;
        entry->m_TypeGuid = FormatGuidText(e.typeGuid);
        std::vector<uint8_t> boot;
        if (ReadSectors(source, first, 1, &boot))
            entry->m_Type = DetectBootSectorKind(CByteSpan(boot.data(), boot.size()));
        m_Entries.push_back(std::move(entry));
    }
}
