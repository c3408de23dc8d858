// CAttr_IndexRoot: decoding the root node of an index.
#include "fs/ntfs/Attr_IndexRoot.h"

#include "fs/ntfs/NTFSConstants.h"

namespace {

constexpr size_t kIndexedTypeOffset = 0; // u32
constexpr size_t kNodeHeaderOffset = 16; // entries offset u32 and index length u32 follow, relative to it
constexpr size_t kMinValueSize = kNodeHeaderOffset + 16;

} // namespace

CAttr_IndexRoot::CAttr_IndexRoot(CByteSpan header, CFileRecord* record) : CAttrResident(header, record) {
    uint32_t entriesOffset = 0, indexLength = 0;
    if (!m_Valid || m_Value.Size() < kMinValueSize || !m_Value.U32(kIndexedTypeOffset, &m_IndexedType) ||
        !m_Value.U32(kNodeHeaderOffset, &entriesOffset) ||
        !m_Value.U32(kNodeHeaderOffset + 4, &indexLength)) {
        m_Valid = false;
        return;
    }
    if (m_IndexedType != kAttrFileName)
        return;
    const CByteSpan node = m_Value.From(kNodeHeaderOffset);
    if (entriesOffset > indexLength || entriesOffset > node.Size())
        return;
    const size_t end = indexLength < node.Size() ? indexLength : node.Size();
    CIndexEntry::DecodeEntries(node.Sub(entriesOffset, end - entriesOffset), this);
}

bool CAttr_IndexRoot::IsFileNameIndex() const {
    return m_IndexedType == kAttrFileName;
}
