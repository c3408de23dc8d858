// Decoding of the NTFS boot sector.
#include "fs/ntfs/NTFSBootSector.h"

#include "fs/ntfs/NTFSConstants.h"

namespace {

constexpr size_t kBootSectorSize = 512;
constexpr size_t kOemNameOffset = 3;                // 8 bytes, "NTFS    "
constexpr size_t kBytesPerSectorOffset = 11;        // u16
constexpr size_t kSectorsPerClusterOffset = 13;     // u8; above 0x80 a negative power of two
constexpr size_t kSectorsPerTrackOffset = 24;       // u16
constexpr size_t kHeadsOffset = 26;                 // u16
constexpr size_t kHiddenSectorsOffset = 28;         // u32
constexpr size_t kTotalSectorsOffset = 40;          // u64
constexpr size_t kMftLcnOffset = 48;                // u64
constexpr size_t kClustersPerRecordOffset = 64;     // i8
constexpr size_t kClustersPerIndexBlockOffset = 68; // i8

// Windows formats clusters of up to 2 MiB; anything larger is a damaged field.
constexpr uint32_t kMaxClusterSize = 2u << 20;
// Records and index blocks are 1 KiB and 4 KiB in practice; 64 KiB leaves room without letting a
// damaged field ask for huge buffers.
constexpr uint32_t kMaxStructureSize = 64u << 10;

bool IsPowerOfTwo(uint64_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace

bool DecodeNTFSSizeField(int8_t value, uint32_t clusterSize, uint32_t* bytes) {
    uint64_t size = 0;
    if (value > 0) {
        size = static_cast<uint64_t>(value) * clusterSize;
    } else {
        const int shift = -static_cast<int>(value);
        if (shift >= 32)
            return false;
        size = uint64_t{1} << shift;
    }
    if (size < kFixupStride || size > kMaxStructureSize || size % kFixupStride != 0)
        return false;
    *bytes = static_cast<uint32_t>(size);
    return true;
}

NTFSBootCheck DecodeNTFSBootSector(CByteSpan bytes, tagNTFSBootSector* out) {
    if (bytes.Size() < kBootSectorSize)
        return NTFSBootCheck::kTooShort;
    if (!bytes.Equals(kOemNameOffset, "NTFS    ", 8))
        return NTFSBootCheck::kNotNtfs;

    tagNTFSBootSector boot;
    uint8_t sectorsCode = 0;
    int8_t recordCode = 0, indexCode = 0;
    uint8_t raw = 0;
    if (!bytes.U16(kBytesPerSectorOffset, &boot.bytesPerSector) ||
        !bytes.U8(kSectorsPerClusterOffset, &sectorsCode) ||
        !bytes.U64(kTotalSectorsOffset, &boot.totalSectors) || !bytes.U64(kMftLcnOffset, &boot.mftLcn) ||
        !bytes.U16(kSectorsPerTrackOffset, &boot.sectorsPerTrack) || !bytes.U16(kHeadsOffset, &boot.heads) ||
        !bytes.U32(kHiddenSectorsOffset, &boot.hiddenSectors))
        return NTFSBootCheck::kTooShort;
    if (!bytes.U8(kClustersPerRecordOffset, &raw))
        return NTFSBootCheck::kTooShort;
    recordCode = static_cast<int8_t>(raw);
    if (!bytes.U8(kClustersPerIndexBlockOffset, &raw))
        return NTFSBootCheck::kTooShort;
    indexCode = static_cast<int8_t>(raw);

    if (!IsPowerOfTwo(boot.bytesPerSector) || boot.bytesPerSector < 256 || boot.bytesPerSector > 4096)
        return NTFSBootCheck::kBadSectorSize;

    // Up to 128 sectors the byte is the count; above, Windows writes 256 minus the power of two, so
    // clusters of more than 64 KiB can be described on 512-byte sectors.
    uint64_t sectorsPerCluster = 0;
    if (sectorsCode == 0)
        return NTFSBootCheck::kBadClusterSize;
    if (sectorsCode <= 0x80) {
        if (!IsPowerOfTwo(sectorsCode))
            return NTFSBootCheck::kBadClusterSize;
        sectorsPerCluster = sectorsCode;
    } else {
        const unsigned shift = 256u - sectorsCode;
        if (shift > 21)
            return NTFSBootCheck::kBadClusterSize;
        sectorsPerCluster = uint64_t{1} << shift;
    }
    const uint64_t clusterSize = sectorsPerCluster * boot.bytesPerSector;
    if (clusterSize > kMaxClusterSize)
        return NTFSBootCheck::kBadClusterSize;
    boot.clusterSize = static_cast<uint32_t>(clusterSize);

    if (!DecodeNTFSSizeField(recordCode, boot.clusterSize, &boot.fileRecordSize))
        return NTFSBootCheck::kBadRecordSize;
    if (!DecodeNTFSSizeField(indexCode, boot.clusterSize, &boot.indexBlockSize))
        return NTFSBootCheck::kBadIndexBlockSize;

    uint64_t volumeBytes = 0;
    boot.clusterCount = boot.totalSectors / sectorsPerCluster;
    if (boot.clusterCount == 0 || !CheckedMul(boot.totalSectors, boot.bytesPerSector, &volumeBytes))
        return NTFSBootCheck::kBadVolumeSize;
    if (boot.mftLcn >= boot.clusterCount)
        return NTFSBootCheck::kMftOutsideVolume;
    boot.mftOffset = boot.mftLcn * boot.clusterSize; // below clusterCount * clusterSize <= volumeBytes
    *out = boot;
    return NTFSBootCheck::kOk;
}
