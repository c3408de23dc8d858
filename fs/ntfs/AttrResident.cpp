// CAttrResident: the value of a resident attribute.
#include "fs/ntfs/AttrResident.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kValueLengthOffset = 16; // u32
constexpr size_t kValueOffsetOffset = 20; // u16
constexpr size_t kResidentHeaderSize = 24;

} // namespace

CAttrResident::CAttrResident(CByteSpan header, CFileRecord* record) : CAttrBase(header, record) {
    uint32_t valueLength = 0;
    uint16_t valueOffset = 0;
    if (!m_Valid || header.Size() < kResidentHeaderSize || !header.U32(kValueLengthOffset, &valueLength) ||
        !header.U16(kValueOffsetOffset, &valueOffset) || !header.Has(valueOffset, valueLength)) {
        m_Valid = false;
        return;
    }
    m_Value = CByteSpan(header.Data() + valueOffset, valueLength);
}

uint64_t CAttrResident::GetDataSize(uint64_t* allocated) const {
    if (allocated)
        *allocated = m_Value.Size();
    return m_Value.Size();
}

bool CAttrResident::ReadData(uint64_t offset, void* buffer, uint32_t length, uint32_t* read) {
    if (length == 0) {
        *read = 0;
        return true;
    }
    if (!buffer || offset >= m_Value.Size())
        return false;
    const size_t n = std::min<size_t>(length, m_Value.Size() - static_cast<size_t>(offset));
    std::memcpy(buffer, m_Value.Data() + offset, n);
    *read = static_cast<uint32_t>(n);
    return true;
}
