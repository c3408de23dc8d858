// The FAT16 and FAT32 boot sector.
#include "fs/fat/FATBootSector.h"

namespace {

constexpr size_t kBytesPerSectorOffset = 11;    // u16
constexpr size_t kSectorsPerClusterOffset = 13; // u8
constexpr size_t kReservedSectorsOffset = 14;   // u16
constexpr size_t kFatCountOffset = 16;          // u8
constexpr size_t kRootEntriesOffset = 17;       // u16
constexpr size_t kTotalSectors16Offset = 19;    // u16
constexpr size_t kSectorsPerFat16Offset = 22;   // u16
constexpr size_t kSectorsPerTrackOffset = 24;   // u16
constexpr size_t kHeadsOffset = 26;             // u16
constexpr size_t kHiddenSectorsOffset = 28;     // u32
constexpr size_t kTotalSectors32Offset = 32;    // u32
constexpr size_t kSectorsPerFat32Offset = 36;   // u32
constexpr size_t kFat16LabelOffset = 43;        // 11 bytes
constexpr size_t kRootClusterOffset = 44;       // u32
constexpr size_t kBackupBootOffset = 50;        // u16, FAT32
constexpr size_t kFat32LabelOffset = 71;        // 11 bytes
constexpr size_t kFat16TypeOffset = 54;         // "FAT16"
constexpr size_t kFat32TypeOffset = 82;         // "FAT32"
constexpr size_t kSignatureOffset = 510;        // u16 0xAA55

// Cluster counts that decide the FAT width: below 4085 the table is 12-bit, from 65525 on 32-bit.
constexpr uint32_t kMinFat16Clusters = 4085;
constexpr uint32_t kMaxFat16Clusters = 65524;
// FAT32 numbers clusters up to 0x0FFFFFF6; the values above are marks.
constexpr uint32_t kMaxFat32Clusters = 0x0FFFFFF5;
constexpr uint32_t kMaxClusterSize = 256 * 1024;
constexpr uint8_t kMaxFatCount = 4;

bool IsPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace

EBootSectorDefect DecodeFATBootSector(CByteSpan sector, EFATKind kind, tagFATBootSector* out) {
    if (sector.Size() < kBootSectorSize)
        return kBootTooShort;
    const CByteSpan s = sector.Sub(0, kBootSectorSize);
    uint16_t signature = 0;
    if (!s.U16(kSignatureOffset, &signature) || signature != 0xAA55)
        return kBootNoSignature;
    const bool fat32 = kind == EFATKind::kFAT32;
    if (fat32 ? !s.Equals(kFat32TypeOffset, "FAT32", 5) : !s.Equals(kFat16TypeOffset, "FAT16", 5))
        return kBootWrongType;

    tagFATBootSector b;
    b.kind = kind;
    uint16_t ts16 = 0, spf16 = 0;
    uint32_t ts32 = 0, spf32 = 0;
    if (!s.U16(kBytesPerSectorOffset, &b.bytesPerSector) ||
        !s.U8(kSectorsPerClusterOffset, &b.sectorsPerCluster) ||
        !s.U16(kReservedSectorsOffset, &b.reservedSectors) || !s.U8(kFatCountOffset, &b.fatCount) ||
        !s.U16(kRootEntriesOffset, &b.rootEntries) || !s.U16(kTotalSectors16Offset, &ts16) ||
        !s.U16(kSectorsPerFat16Offset, &spf16) || !s.U32(kTotalSectors32Offset, &ts32) ||
        !s.U32(kSectorsPerFat32Offset, &spf32) || !s.U32(kRootClusterOffset, &b.rootCluster) ||
        !s.U16(kSectorsPerTrackOffset, &b.sectorsPerTrack) || !s.U16(kHeadsOffset, &b.heads) ||
        !s.U32(kHiddenSectorsOffset, &b.hiddenSectors) ||
        !s.Copy(fat32 ? kFat32LabelOffset : kFat16LabelOffset, b.volumeLabel, sizeof b.volumeLabel))
        return kBootTooShort;
    if (fat32 && !s.U16(kBackupBootOffset, &b.backupBootSector))
        return kBootTooShort;

    const uint32_t bps = b.bytesPerSector;
    if (bps != 512 && bps != 1024 && bps != 2048 && bps != 4096)
        return kBootBadBytesPerSector;
    if (!IsPowerOfTwo(b.sectorsPerCluster) || b.sectorsPerCluster > 128)
        return kBootBadSectorsPerCluster;
    // Both factors are capped above, so the product fits.
    b.clusterSize = bps * b.sectorsPerCluster;
    if (b.clusterSize > kMaxClusterSize)
        return kBootBadClusterSize;
    if (b.reservedSectors == 0)
        return kBootBadReservedSectors;
    if (b.fatCount == 0 || b.fatCount > kMaxFatCount)
        return kBootBadFatCount;
    b.sectorsPerFat = fat32 ? spf32 : spf16;
    if (b.sectorsPerFat == 0)
        return kBootBadFatSize;
    if (!fat32 && b.rootEntries == 0)
        return kBootBadRootEntries;
    b.totalSectors = ts16 != 0 ? ts16 : ts32;
    if (b.totalSectors == 0)
        return kBootBadTotalSectors;

    // Sector counts are at most 32 bits and the sector size at most 4096, so these sums of capped
    // products stay far below 2^64.
    const uint64_t fatSectors = static_cast<uint64_t>(b.sectorsPerFat) * b.fatCount;
    const uint64_t rootSectors = fat32 ? 0 : (static_cast<uint64_t>(b.rootEntries) * 32 + bps - 1) / bps;
    const uint64_t dataSector = b.reservedSectors + fatSectors + rootSectors;
    if (dataSector >= b.totalSectors)
        return kBootAreasPastEnd;
    const uint64_t clusters = (b.totalSectors - dataSector) / b.sectorsPerCluster;
    if (clusters == 0 || (!fat32 && clusters < kMinFat16Clusters))
        return kBootTooFewClusters;
    if (clusters > (fat32 ? kMaxFat32Clusters : kMaxFat16Clusters))
        return kBootTooManyClusters;
    b.clusterCount = static_cast<uint32_t>(clusters);
    // The table holds an entry for clusters 0 and 1 as well.
    const uint64_t fatEntries = static_cast<uint64_t>(b.sectorsPerFat) * bps / (fat32 ? 4 : 2);
    if (fatEntries < clusters + 2)
        return kBootFatTooSmall;
    if (fat32 && (b.rootCluster < 2 || b.rootCluster > b.LastCluster()))
        return kBootBadRootCluster;
    if (!fat32)
        b.rootCluster = 0;

    b.firstFatOffset = static_cast<uint64_t>(b.reservedSectors) * bps;
    b.secondFatOffset = b.firstFatOffset + static_cast<uint64_t>(b.sectorsPerFat) * bps;
    b.rootDirOffset = b.firstFatOffset + fatSectors * bps;
    b.rootDirBytes = fat32 ? 0 : static_cast<uint32_t>(b.rootEntries) * 32;
    b.dataOffset = dataSector * bps;
    *out = b;
    return kBootAccepted;
}
