// CAttr_AttrList: $ATTRIBUTE_LIST, which names the extension records holding a record's attributes.
#pragma once

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/AttrResident.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/SList.h"

/// $ATTRIBUTE_LIST over a resident or non-resident base. It owns the extension records that its
/// record loaded through it (CFileRecord::ParseAttrs); the attributes moved from them into the
/// record borrow their buffers, which live as long as this object.
template <class TBase> class CAttr_AttrList : public TBase {
public:
    CAttr_AttrList(CByteSpan header, CFileRecord* record) : TBase(header, record) {}
    CSList<CFileRecord>& GetExtensionRecords() { return m_Records; }

private:
    CSList<CFileRecord> m_Records;
};
