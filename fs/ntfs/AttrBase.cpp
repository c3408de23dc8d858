// CAttrBase: the attribute header's type, flags and name.
#include "fs/ntfs/AttrBase.h"

#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/NTFSVolume.h"

namespace {

constexpr size_t kTypeOffset = 0;        // u32
constexpr size_t kNonResidentOffset = 8; // u8
constexpr size_t kNameLengthOffset = 9;  // u8, UTF-16 units
constexpr size_t kNameOffsetOffset = 10; // u16
constexpr size_t kCommonHeaderSize = 16;

} // namespace

CAttrBase::CAttrBase(CByteSpan header, CFileRecord* record) : m_Header(header), m_Record(record) {
    m_Volume = record ? record->GetVolume() : nullptr;
    if (m_Volume) {
        m_BytesPerSector = m_Volume->GetBytesPerSector();
        m_ClusterSize = m_Volume->GetClusterSize();
        m_IndexBlockSize = m_Volume->GetIndexBlockSize();
        m_StartOffset = m_Volume->GetStartOffset();
    }
    uint8_t nonResident = 0, nameLength = 0;
    uint16_t nameOffset = 0;
    if (header.Size() < kCommonHeaderSize || !header.U32(kTypeOffset, &m_Type) ||
        !header.U8(kNonResidentOffset, &nonResident) || !header.U8(kNameLengthOffset, &nameLength) ||
        !header.U16(kNameOffsetOffset, &nameOffset))
        return;
    m_NonResident = nonResident != 0;
    if (nameLength) {
        const CByteSpan name = header.Sub(nameOffset, size_t{nameLength} * 2);
        if (name.Empty())
            return;
        m_Name.resize(nameLength);
        for (size_t i = 0; i < nameLength; ++i)
            m_Name[i] = static_cast<char16_t>(CByteSpan::LoadU16(name.Data() + 2 * i));
    }
    m_Valid = true;
}

CAttrBase::~CAttrBase() = default;

int CAttrBase::GetAttrName(char16_t* buffer, uint32_t size) const {
    if (m_Name.empty())
        return 0;
    const int length = static_cast<int>(m_Name.size());
    if (!buffer || size <= m_Name.size())
        return -length;
    m_Name.copy(buffer, m_Name.size());
    buffer[m_Name.size()] = 0;
    return length;
}
