// The FAT16 and FAT32 boot sector: its fields, the volume layout derived from them, and their checks.
#pragma once

#include "fs/BootSectorDefect.h"
#include "platform/ByteSpan.h"

#include <cstdint>

/// Which of the two FAT widths a volume uses.
enum class EFATKind : uint8_t { kFAT16, kFAT32 };

/// The fields of a FAT boot sector and the byte offsets derived from them (relative to the volume
/// start). Clusters 2 to LastCluster() exist; cluster n lies at dataOffset + (n - 2) x clusterSize.
struct tagFATBootSector {
    EFATKind kind = EFATKind::kFAT16;
    uint16_t bytesPerSector = 0;
    uint8_t sectorsPerCluster = 0;
    uint16_t reservedSectors = 0;
    uint8_t fatCount = 0;
    uint16_t rootEntries = 0; ///< FAT16: entries of the fixed root region
    uint32_t sectorsPerFat = 0;
    uint32_t totalSectors = 0;
    uint32_t rootCluster = 0; ///< FAT32: the root directory's first cluster
    uint32_t clusterSize = 0;
    uint64_t firstFatOffset = 0;
    uint64_t secondFatOffset = 0;
    uint64_t rootDirOffset = 0; ///< FAT16: the fixed root region
    uint32_t rootDirBytes = 0;  ///< FAT16: root entries x 32
    uint64_t dataOffset = 0;
    uint32_t clusterCount = 0; ///< data clusters the volume and its FAT can hold
    uint16_t sectorsPerTrack = 0; ///< the disk geometry the formatter recorded
    uint16_t heads = 0;
    uint32_t hiddenSectors = 0;   ///< sectors before the volume, as the formatter counted them
    uint16_t backupBootSector = 0; ///< FAT32: the sector of the boot sector's copy, 0 when none
    uint8_t volumeLabel[11] = {}; ///< as stored, in the system's narrow code page, blanks kept

    uint32_t LastCluster() const { return clusterCount + 1; }
};

constexpr size_t kBootSectorSize = 512;
/// The sector of a FAT32 volume that holds the copy of its boot sector, as formatters place it.
constexpr uint32_t kFAT32BackupBootSector = 6;

/// Decodes and checks the first 512 bytes of a FAT volume of the given kind. Every field is checked
/// before anything is derived from it; on a defect out is left alone and the defect returned.
[[nodiscard]] EBootSectorDefect DecodeFATBootSector(CByteSpan sector, EFATKind kind, tagFATBootSector* out);
