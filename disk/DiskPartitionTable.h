// CDiskPartitionTable: the partitions of one physical disk, from its MBR with the extended chain or its GPT.
#pragma once

#include "disk/DiskSource.h"
#include "disk/PartitionEntry.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

struct tagGptHeader;

/// Reads the partition table of a physical drive into PartitionEntry records it owns. All access is
/// read-only, and a corrupt or hostile table yields fewer entries, never a hang: extended chains are
/// bounded and remember the records they read, GPT arrays are capped, and partitions that start past
/// the end of the disk are left out.
class CDiskPartitionTable {
public:
    CDiskPartitionTable() = default;
    ~CDiskPartitionTable() = default;
    CDiskPartitionTable(const CDiskPartitionTable&) = delete;
    CDiskPartitionTable& operator=(const CDiskPartitionTable&) = delete;

    /// Reads "\\.\PhysicalDrive<disk>". True when sector 0 ends with 0x55AA (even when it lists no
    /// partition); false when the drive cannot be opened or read or the signature is missing.
    [[nodiscard]] bool ReadTable(int disk);
    /// ReadTable over any source of disk bytes.
    [[nodiscard]] bool ReadTableFrom(const IDiskSource& source);

    /// Appends the logical partitions of the EBR at ebrLba and of the EBRs it links to; links are
    /// relative to extendedStart. An EBR that cannot be read or is unsigned ends its link.
    void ReadExtendedChain(const IDiskSource& source, uint64_t ebrLba, uint64_t extendedStart);
    /// Appends the partitions of the GPT behind a protective MBR, its header at byte 512 or (a disk
    /// of 4096-byte sectors) at byte 4096; false when neither can be read or has its signature, or
    /// no entry array can be read. Entries are given in 512-byte sectors either way.
    [[nodiscard]] bool ReadGptTable(const IDiskSource& source);
    /// The hidden-sectors field (u32 at 28) of the boot sector at lba; 0 when it cannot be read.
    uint32_t ReadHiddenSectors(const IDiskSource& source, uint64_t lba) const;
    /// Reads count 512-byte sectors at lba into *out; false on a failed or short read or count 0.
    [[nodiscard]] bool ReadSectors(const IDiskSource& source, uint64_t lba, uint32_t count,
                                   std::vector<uint8_t>* out) const;

    int GetCount() const { return static_cast<int>(m_Entries.size()); }
    /// The entry at i, or null when i is out of range. The table keeps ownership.
    PartitionEntry* GetAt(int i) const;
    /// 1 MBR, 2 GPT.
    int32_t GetTableStyle() const { return m_TableStyle; }
    uint32_t GetBytesPerSector() const { return m_BytesPerSector; }
    /// Deletes every entry.
    void Clear();

private:
    /// Whether a partition starting at lba lies past the end of a disk of diskSectors (0: unknown).
    static bool StartsPastEnd(uint64_t lba, uint64_t diskSectors) {
        return diskSectors != 0 && lba >= diskSectors;
    }
    static uint64_t DiskSectors(const IDiskSource& source);
    [[nodiscard]] bool ReadGptEntries(const IDiskSource& source, const tagGptHeader& header, uint32_t sectorBytes);
    void AppendGptEntries(const IDiskSource& source, const uint8_t* array, size_t bytes, uint32_t entrySize,
                          uint32_t sectorBytes);

    std::vector<std::unique_ptr<PartitionEntry>> m_Entries;
    int32_t m_TableStyle = 1;
    uint32_t m_BytesPerSector = 512;
    std::set<uint64_t> m_ReadEbrs; ///< EBRs read since the table was last cleared
    bool m_GptRead = false;        ///< a second protective slot must not list the GPT twice
};
