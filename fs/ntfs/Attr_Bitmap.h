// CAttr_Bitmap: $BITMAP, the in-use bits of index blocks or of MFT records.
#pragma once

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/AttrResident.h"

#include <cstdint>
#include <vector>

/// $BITMAP over a resident or non-resident base. Bits are read a cluster at a time and the last
/// cluster read is kept.
template <class TBase> class CAttr_Bitmap : public TBase {
public:
    CAttr_Bitmap(CByteSpan header, CFileRecord* record) : TBase(header, record) {
        m_BitmapSize = this->GetDataSize(nullptr);
    }
    /// The bitmap's size in bytes.
    uint64_t GetBitmapSize() const { return m_BitmapSize; }
    /// Whether bit is set; false when it lies past the bitmap or cannot be read.
    [[nodiscard]] bool IsBitSet(uint64_t bit, bool* set) {
        const uint64_t byte = bit / 8;
        const uint32_t blockSize = this->m_ClusterSize;
        if (!this->m_Valid || blockSize == 0 || byte >= m_BitmapSize)
            return false;
        const uint64_t block = byte / blockSize;
        if (block != m_CachedBlock) {
            m_Buffer.resize(blockSize);
            uint32_t got = 0;
            if (!this->ReadData(block * blockSize, m_Buffer.data(), blockSize, &got)) {
                m_CachedBlock = kNoBlock;
                return false;
            }
            m_Buffer.resize(got);
            m_CachedBlock = block;
        }
        const uint64_t at = byte - block * blockSize;
        if (at >= m_Buffer.size())
            return false;
        *set = ((m_Buffer[static_cast<size_t>(at)] >> (bit % 8)) & 1) != 0;
        return true;
    }

private:
    static constexpr uint64_t kNoBlock = ~uint64_t{0};
    uint64_t m_BitmapSize = 0;
    std::vector<uint8_t> m_Buffer;
    uint64_t m_CachedBlock = kNoBlock;
};
