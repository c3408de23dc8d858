// CFatBlockCache: the one block of a file allocation table a volume keeps in memory.
#pragma once

#include "platform/RawFile.h"

#include <cstdint>
#include <vector>

/// Reads a FAT a block of 1024 entries at a time and answers entries from the block last read.
/// A block that cannot be read leaves nothing cached; the last block may be short when the FAT is
/// the last thing on the device, and still serves the entries it holds.
class CFatBlockCache {
public:
    /// Entries of width bytes (2 or 4); the cache starts empty.
    void Reset(uint32_t width);

    /// Entry n of the FAT that begins at byte fatStart of file (an absolute device offset), zero-
    /// extended to 32 bits; false when its block cannot be read or does not hold it.
    [[nodiscard]] bool Read(const CRawFile& file, uint64_t fatStart, uint32_t n, uint32_t* out);

private:
    std::vector<uint8_t> m_Block;
    uint32_t m_Width = 4;
    size_t m_Bytes = 0;                ///< bytes of the cached block that were read
    uint32_t m_Index = UINT32_MAX;     ///< UINT32_MAX: nothing cached
};
