// tagNTFSBootSector and its decoder: the geometry an NTFS volume gives in its first sector.
#pragma once

#include "platform/ByteSpan.h"

#include <cstdint>

/// The fields of an NTFS boot sector that the reader uses, validated.
struct tagNTFSBootSector {
    uint16_t bytesPerSector = 0;
    uint32_t clusterSize = 0;    ///< bytes; up to 2 MiB
    uint32_t fileRecordSize = 0; ///< bytes; a multiple of 512
    uint32_t indexBlockSize = 0; ///< bytes; a multiple of 512
    uint64_t totalSectors = 0;
    uint64_t clusterCount = 0; ///< whole clusters of the volume
    uint64_t mftLcn = 0;
    uint64_t mftOffset = 0; ///< bytes from the volume start
    uint16_t sectorsPerTrack = 0; ///< the disk geometry the formatter recorded
    uint16_t heads = 0;
    uint32_t hiddenSectors = 0; ///< sectors before the volume, as the formatter counted them
};

/// Why a boot sector was refused; each reason is its own value so that tests and traces can tell.
enum class NTFSBootCheck {
    kOk,
    kTooShort,
    kNotNtfs,
    kBadSectorSize,
    kBadClusterSize,
    kBadRecordSize,
    kBadIndexBlockSize,
    kBadVolumeSize,
    kMftOutsideVolume,
};

/// The byte count of a clusters-per-record or clusters-per-index-block field: a value v > 0 means
/// v clusters, v <= 0 means 2 to the power -v bytes. False when the result is not a usable size.
[[nodiscard]] bool DecodeNTFSSizeField(int8_t value, uint32_t clusterSize, uint32_t* bytes);

/// Decodes and validates the first sector of an NTFS volume; out is written only on kOk.
[[nodiscard]] NTFSBootCheck DecodeNTFSBootSector(CByteSpan bytes, tagNTFSBootSector* out);
