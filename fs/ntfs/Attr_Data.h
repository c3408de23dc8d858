// CAttr_Data: $DATA, a stream of a file (the unnamed one holds the file's contents).
#pragma once

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/AttrResident.h"

/// $DATA over a resident or a non-resident base.
template <class TBase> class CAttr_Data : public TBase {
public:
    CAttr_Data(CByteSpan header, CFileRecord* record) : TBase(header, record) {}
};
