// CFatBlockCache: the one block of a file allocation table a volume keeps in memory.
#include "fs/fat/FatBlockCache.h"

#include "platform/ByteSpan.h"

#include <algorithm>

namespace {
constexpr uint32_t kBlockEntries = 1024;
}

void CFatBlockCache::Reset(uint32_t width) {
    m_Width = width == 2 ? 2 : 4;
    m_Block.assign(static_cast<size_t>(kBlockEntries) * m_Width, 0);
    m_Bytes = 0;
    m_Index = UINT32_MAX;
}

bool CFatBlockCache::Read(const CRawFile& file, uint64_t fatStart, uint32_t n, uint32_t* out) {
    if (m_Block.empty())
        Reset(m_Width);
    const uint32_t block = n / kBlockEntries;
    const size_t index = n % kBlockEntries;
    if (block != m_Index) {
        m_Index = UINT32_MAX;
        m_Bytes = 0;
        std::fill(m_Block.begin(), m_Block.end(), 0);
        uint64_t at = 0;
        uint32_t done = 0;
        if (!CheckedAdd(fatStart, static_cast<uint64_t>(block) * kBlockEntries * m_Width, &at) ||
            file.ReadAt(at, m_Block.data(), static_cast<uint32_t>(m_Block.size()), &done) != 0 || done == 0)
            return false;
        m_Index = block;
        m_Bytes = done;
    }
    const CByteSpan cache(m_Block.data(), m_Bytes);
    if (m_Width == 4)
        return cache.U32(index * 4, out);
    uint16_t v = 0;
    if (!cache.U16(index * 2, &v))
        return false;
    *out = v;
    return true;
}
