// CAttrResident: an attribute whose value lies inside the MFT record.
#pragma once

#include "fs/ntfs/AttrBase.h"

/// A resident attribute: its value is a view into the record, checked to lie inside the attribute.
class CAttrResident : public CAttrBase {
public:
    CAttrResident(CByteSpan header, CFileRecord* record);

    int IsDataUsable() const override { return 1; }
    uint64_t GetDataSize(uint64_t* allocated) const override;
    [[nodiscard]] bool ReadData(uint64_t offset, void* buffer, uint32_t length, uint32_t* read) override;

    /// The value's bytes.
    CByteSpan GetValue() const { return m_Value; }

protected:
    CByteSpan m_Value;
};
