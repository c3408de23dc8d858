// Reads of a volume that lies at a byte offset of its device: its boot sector and its byte ranges.
#pragma once

#include "platform/RawFile.h"
#include "platform/String.h"

#include <cstdint>

/// Opens devicePath read-only into file and reads the whole sector at start into sector (length
/// bytes). Returns 0, or the error (a short read is kErrorHandleEof) with file closed again.
[[nodiscard]] uint32_t OpenVolumeDevice(CRawFile* file, const CString& devicePath, uint64_t start, uint8_t* sector,
                                        uint32_t length);

/// Reads exactly length bytes at offset of a volume that begins at byte start of file.
[[nodiscard]] bool ReadVolumeRange(const CRawFile& file, uint64_t start, uint64_t offset, void* buffer,
                                   uint32_t length);

/// How many clusters of clusterSize bytes hold size bytes.
inline uint64_t ClustersHolding(uint64_t size, uint32_t clusterSize) {
    return clusterSize == 0 ? 0 : size / clusterSize + (size % clusterSize != 0 ? 1 : 0);
}
