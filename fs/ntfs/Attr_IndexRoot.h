// CAttr_IndexRoot: $INDEX_ROOT, the top node of a directory index, kept in the record.
#pragma once

#include "fs/ntfs/AttrResident.h"
#include "fs/ntfs/IndexEntry.h"
#include "fs/ntfs/SList.h"

#include <cstdint>

/// $INDEX_ROOT with the view entries of its node, decoded when it indexes $FILE_NAME.
class CAttr_IndexRoot : public CAttrResident, public CSList<CIndexEntry> {
public:
    CAttr_IndexRoot(CByteSpan header, CFileRecord* record);
    /// The attribute type the index sorts by (0x30 for a directory).
    uint32_t GetIndexedType() const { return m_IndexedType; }
    bool IsFileNameIndex() const;

private:
    uint32_t m_IndexedType = 0;
};
