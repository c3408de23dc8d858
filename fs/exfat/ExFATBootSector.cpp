// The exFAT boot sector.
#include "fs/exfat/ExFATBootSector.h"

namespace {

constexpr size_t kBootSize = 512;
constexpr size_t kNameOffset = 3;        // "EXFAT   "
constexpr size_t kMustBeZeroOffset = 11; // 53 bytes where FAT keeps its parameter block
constexpr size_t kMustBeZeroLength = 53;
constexpr size_t kPartitionOffsetOffset = 64; // u64, sectors
constexpr size_t kVolumeLengthOffset = 72; // u64, sectors
constexpr size_t kFatOffsetOffset = 80;    // u32, sectors
constexpr size_t kFatLengthOffset = 84;    // u32, sectors
constexpr size_t kHeapOffsetOffset = 88;   // u32, sectors
constexpr size_t kClusterCountOffset = 92; // u32
constexpr size_t kRootClusterOffset = 96;  // u32
constexpr size_t kBytesPerSectorShiftOffset = 108;
constexpr size_t kSectorsPerClusterShiftOffset = 109;
constexpr size_t kFatCountOffset = 110;
constexpr size_t kSignatureOffset = 510; // u16 0xAA55

// The main and backup boot regions take 12 sectors each before the FAT may start.
constexpr uint32_t kBootRegionSectors = 24;
// Clusters are at most 32 MiB; cluster numbers from 0xFFFFFFF7 on are marks.
constexpr unsigned kMaxClusterShift = 25;
constexpr uint32_t kMaxClusters = 0xFFFFFFF5;

} // namespace

EBootSectorDefect DecodeExFATBootSector(CByteSpan sector, tagExFATBootSector* out) {
    if (sector.Size() < kBootSize)
        return kBootTooShort;
    const CByteSpan s = sector.Sub(0, kBootSize);
    uint16_t signature = 0;
    if (!s.U16(kSignatureOffset, &signature) || signature != 0xAA55)
        return kBootNoSignature;
    if (!s.Equals(kNameOffset, "EXFAT   ", 8))
        return kBootWrongType;
    for (size_t i = 0; i < kMustBeZeroLength; ++i) {
        if (s.Data()[kMustBeZeroOffset + i] != 0)
            return kBootBadMustBeZero;
    }
    tagExFATBootSector b;
    if (!s.U64(kPartitionOffsetOffset, &b.partitionOffset) || !s.U64(kVolumeLengthOffset, &b.volumeLength) ||
        !s.U32(kFatOffsetOffset, &b.fatOffsetSectors) ||
        !s.U32(kFatLengthOffset, &b.fatLengthSectors) || !s.U32(kHeapOffsetOffset, &b.heapOffsetSectors) ||
        !s.U32(kClusterCountOffset, &b.clusterCount) || !s.U32(kRootClusterOffset, &b.rootCluster) ||
        !s.U8(kBytesPerSectorShiftOffset, &b.bytesPerSectorShift) ||
        !s.U8(kSectorsPerClusterShiftOffset, &b.sectorsPerClusterShift) ||
        !s.U8(kFatCountOffset, &b.fatCount))
        return kBootTooShort;
    if (b.bytesPerSectorShift < 9 || b.bytesPerSectorShift > 12)
        return kBootBadBytesPerSector;
    if (b.sectorsPerClusterShift > kMaxClusterShift - b.bytesPerSectorShift)
        return kBootBadSectorsPerCluster;
    b.bytesPerSector = 1u << b.bytesPerSectorShift;
    b.clusterSize = b.bytesPerSector << b.sectorsPerClusterShift;
    // Only a volume with one FAT is read; the second FAT of a transaction-safe volume may be the
    // current one, which this reader would not know.
    if (b.fatCount != 1)
        return kBootBadFatCount;
    if (b.volumeLength == 0)
        return kBootBadTotalSectors;
    if (b.fatOffsetSectors < kBootRegionSectors)
        return kBootBadFatOffset;
    if (b.fatLengthSectors == 0)
        return kBootBadFatSize;
    const uint64_t fatEnd = static_cast<uint64_t>(b.fatOffsetSectors) + b.fatLengthSectors;
    if (b.heapOffsetSectors < fatEnd)
        return kBootBadHeapOffset;
    if (b.clusterCount == 0)
        return kBootTooFewClusters;
    if (b.clusterCount > kMaxClusters)
        return kBootTooManyClusters;
    // 32-bit counts shifted by at most 25 bits, or multiplied by at most 4096, fit 64 bits.
    const uint64_t heapEnd =
        b.heapOffsetSectors + (static_cast<uint64_t>(b.clusterCount) << b.sectorsPerClusterShift);
    if (heapEnd > b.volumeLength)
        return kBootAreasPastEnd;
    const uint64_t fatEntries = static_cast<uint64_t>(b.fatLengthSectors) * b.bytesPerSector / 4;
    if (fatEntries < static_cast<uint64_t>(b.clusterCount) + 2)
        return kBootFatTooSmall;
    if (b.rootCluster < 2 || b.rootCluster > b.LastCluster())
        return kBootBadRootCluster;
    b.fatOffset = static_cast<uint64_t>(b.fatOffsetSectors) * b.bytesPerSector;
    b.heapOffset = static_cast<uint64_t>(b.heapOffsetSectors) * b.bytesPerSector;
    *out = b;
    return kBootAccepted;
}
