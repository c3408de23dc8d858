// CAttr_VolInfo: $VOLUME_INFORMATION, the NTFS version of the volume.
#pragma once

#include "fs/ntfs/AttrResident.h"

#include <cstdint>

/// $VOLUME_INFORMATION of record 3.
class CAttr_VolInfo : public CAttrResident {
public:
    CAttr_VolInfo(CByteSpan header, CFileRecord* record) : CAttrResident(header, record) {
        // The major version is the value's byte 8, the minor byte 9.
        if (m_Valid && m_Value.Size() < 10)
            m_Valid = false;
    }
    /// Major * 256 + minor (0x301 for NTFS 3.1).
    uint16_t GetVersion() const {
        uint8_t major = 0, minor = 0;
        if (!m_Value.U8(8, &major) || !m_Value.U8(9, &minor))
            return 0;
        return static_cast<uint16_t>(major * 256 + minor);
    }
};
