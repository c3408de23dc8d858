// CAttr_VolName: $VOLUME_NAME, the label of the volume.
#pragma once

#include "fs/ntfs/AttrResident.h"
#include "platform/String.h"

#include <string>

/// $VOLUME_NAME of record 3: the label as UTF-16 and in the system's narrow code page.
class CAttr_VolName : public CAttrResident {
public:
    CAttr_VolName(CByteSpan header, CFileRecord* record);
    const CString& GetVolumeName() const { return m_Name; }
    const std::string& GetVolumeNameAnsi() const { return m_Ansi; }
    /// The label's length in UTF-16 units (value length / 2).
    int GetLength() const { return m_Name.GetLength(); }

private:
    CString m_Name;
    std::string m_Ansi;
};
