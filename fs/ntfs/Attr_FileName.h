// CAttr_FileName: $FILE_NAME, a name of the record and its parent folder.
#pragma once

#include "fs/ntfs/AttrResident.h"
#include "fs/ntfs/FileName.h"

/// $FILE_NAME: a resident attribute whose value is a FILE_NAME body.
class CAttr_FileName : public CAttrResident, public CFileName {
public:
    CAttr_FileName(CByteSpan header, CFileRecord* record) : CAttrResident(header, record) {
        if (m_Valid && !SetFileName(m_Value))
            m_Valid = false;
    }
};
