// VolumeInfo: one mounted volume, with its sizes, its file system and the drive it lies on.
#pragma once

#include "platform/String.h"
#include "platform/VolumeApi.h"

#include <cstdint>

/// One volume ("C:\"). A plain, copyable record: workers take a copy when they start, so a refresh
/// of the list never frees what they use.
struct VolumeInfo {
    CString m_Root;       ///< "C:\" as the system lists it
    CString m_Label;      ///< an empty label is replaced by the "LocalDiskVolumeName" text
    CString m_FileSystem; ///< "NTFS", "FAT32", "FAT", "exFAT"; "RAW" for an unreadable volume
    uint32_t m_SectorsPerCluster = 0;
    uint32_t m_BytesPerSector = 0;
    uint32_t m_FreeClusters = 0;
    uint32_t m_TotalClusters = 0;
    uint64_t m_Length = 0; ///< bytes, from the device length
    uint32_t m_DriveType = 0;
    tagDeviceNumber m_Device;
    /// Whether m_Device came from the system; without it the volume lies on no known drive.
    bool m_HasDeviceNumber = false;

    /// "\\.\" and the first two characters of the root ("\\.\E:").
    CString DevicePath() const;
    /// Fills the device number and the length from the volume's device.
    void QueryDeviceInfo(IVolumeApi& api);
    /// The partition the volume occupies; false when the root is empty or the query fails.
    [[nodiscard]] bool GetPartitionInfo(IVolumeApi& api, tagVolumePartition* out) const;
    /// "%dM" below a gigabyte, else "%.02fG": the total and the free space.
    CString FormatTotalSize() const;
    CString FormatFreeSize() const;
    /// Whether the volume lies on that physical drive (never when its drive is unknown).
    bool IsOnDisk(int disk) const { return m_HasDeviceNumber && disk >= 0 && m_Device.m_DeviceNumber == static_cast<uint32_t>(disk); }
};
