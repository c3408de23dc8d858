// PartitionEntry: one partition of a physical disk, from its table or from a boot sector found on it.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <optional>

/// One partition. A plain record: the table reader and the lost-partition search fill it, the
/// windows show it, the scan-result file saves some of its fields. Copyable.
struct PartitionEntry {
    PartitionEntry() = default;
    PartitionEntry(const PartitionEntry&) = default;
    PartitionEntry& operator=(const PartitionEntry&) = default;
    virtual ~PartitionEntry() = default;

    /// The size as the lists show it: "%d MB" below one gigabyte, "%.02f GB" from there on, empty
    /// when the sector count is 0. It always counts 512-byte sectors.
    CString FormatSize() const;
    /// The byte offset of the partition's volume on its disk: (m_StartSector + m_HiddenSectors) x
    /// m_BytesPerSector, 512 bytes a sector when the size is unknown (0). None when the sum or the
    /// product passes 64 bits: such a record came from a damaged boot sector and names no place on a
    /// disk. Every reader of a found partition's volume (the windows, the driver) opens it here.
    std::optional<uint64_t> VolumeByteOffset() const;

    int32_t m_DiskNumber = 0; ///< physical drive number; the table reader leaves it 0
    int32_t m_Logical = 0;    ///< 1 for a partition of an extended chain
    int32_t m_Bootable = 0;   ///< 1 when the MBR boot indicator is 0x80
    int32_t m_Type = 0;       ///< MBR type byte; the FileSystemKind for GPT and found partitions
    int32_t m_TableStyle = 1; ///< 1 MBR, 2 GPT (0 for partitions found by their boot sector)
    uint32_t m_BytesPerSector = 512;
    uint64_t m_StartSector = 0;   ///< LBA of the first sector
    uint64_t m_SectorCount = 0;   ///< MBR: the table's count; GPT: last LBA - first LBA
    uint64_t m_HiddenSectors = 0; ///< the boot sector's hidden-sectors field, 0 when unreadable
    CString m_Name;               ///< GPT partition name
    CString m_TypeGuid;           ///< GPT type GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
};
