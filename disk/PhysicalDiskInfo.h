// PhysicalDiskInfo: one physical drive as the disk pages and the lost-partition search see it.
#pragma once

#include "platform/String.h"

#include <cstdint>

/// One drive "\\.\PhysicalDrive<n>": its identify texts and its size in 512-byte sectors. A plain,
/// copyable record, so a worker keeps its own copy while the list may change.
struct PhysicalDiskInfo {
    CString m_Model;
    CString m_SerialNumber;
    CString m_FirmwareRevision;
    int32_t m_MediaKind = 0;     ///< 2 removable, 1 fixed, 0 neither or not reported
    uint64_t m_SectorCount = 0;  ///< in 512-byte sectors
    uint64_t m_SizeBytes = 0;    ///< m_SectorCount x 512
    float m_SizeGB = 0;          ///< (bytes / 0x100000, integer division) / 1024
    int32_t m_DriveNumber = 0;

    /// Sets the sector count and the two sizes derived from it.
    void SetSectorCount(uint64_t sectors) {
        m_SectorCount = sectors;
        m_SizeBytes = sectors * 512;
        m_SizeGB = static_cast<float>(m_SizeBytes / 0x100000) / 1024.0f;
    }
};
