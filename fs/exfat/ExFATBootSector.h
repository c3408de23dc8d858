// The exFAT boot sector: its fields, the layout derived from them, and their checks.
#pragma once

#include "fs/BootSectorDefect.h"
#include "platform/ByteSpan.h"

#include <cstdint>

/// The fields of an exFAT boot sector and the byte offsets derived from them (relative to the
/// volume start). Clusters 2 to LastCluster() exist; cluster n lies at heapOffset + (n - 2) x clusterSize.
struct tagExFATBootSector {
    uint64_t partitionOffset = 0; ///< sectors before the volume on its disk, as the formatter counted them
    uint64_t volumeLength = 0; ///< sectors
    uint32_t fatOffsetSectors = 0;
    uint32_t fatLengthSectors = 0;
    uint32_t heapOffsetSectors = 0;
    uint32_t clusterCount = 0;
    uint32_t rootCluster = 0;
    uint8_t bytesPerSectorShift = 0;
    uint8_t sectorsPerClusterShift = 0;
    uint8_t fatCount = 0;
    uint32_t bytesPerSector = 0;
    uint32_t clusterSize = 0;
    uint64_t fatOffset = 0;  ///< bytes
    uint64_t heapOffset = 0; ///< bytes

    uint32_t LastCluster() const { return clusterCount + 1; }
};

/// Decodes and checks the first 512 bytes of an exFAT volume. Every field is checked before
/// anything is derived from it; on a defect out is left alone and the defect returned.
[[nodiscard]] EBootSectorDefect DecodeExFATBootSector(CByteSpan sector, tagExFATBootSector* out);
