// IVolumeApi: the system calls behind the volume and physical-drive lists, so their rules run on tables.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <vector>

/// Drive types as GetDriveTypeW reports them.
constexpr uint32_t kDriveUnknown = 0;
constexpr uint32_t kDriveNoRootDir = 1;
constexpr uint32_t kDriveRemovable = 2;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kDriveRemote = 4;
constexpr uint32_t kDriveCdRom = 5;
constexpr uint32_t kDriveRamDisk = 6;

/// STORAGE_DEVICE_NUMBER.
struct tagDeviceNumber {
    uint32_t m_DeviceType = 0;
    uint32_t m_DeviceNumber = 0; ///< the physical drive number
    uint32_t m_PartitionNumber = 0;
};

/// What PARTITION_INFORMATION tells of a volume's partition.
struct tagVolumePartition {
    uint64_t m_StartingOffset = 0; ///< bytes
    uint64_t m_Length = 0;         ///< bytes
    uint32_t m_HiddenSectors = 0;
    uint32_t m_PartitionNumber = 0;
    uint8_t m_PartitionType = 0;
    uint8_t m_BootIndicator = 0;
};

/// DISK_GEOMETRY.
struct tagDiskGeometry {
    uint64_t m_Cylinders = 0;
    uint32_t m_MediaType = 0;
    uint32_t m_TracksPerCylinder = 0;
    uint32_t m_SectorsPerTrack = 0;
    uint32_t m_BytesPerSector = 0;
};

/// The calls themselves. Devices ("\\.\E:", "\\.\PhysicalDrive0") are opened for each call and
/// closed before it returns; every open reads only (the SMART requests need write access to the
/// handle, but nothing is written).
class IVolumeApi {
public:
    virtual ~IVolumeApi() = default;
    /// GetLogicalDriveStringsW: the roots ("C:\") in the system's order; false when it fails.
    [[nodiscard]] virtual bool QueryDriveStrings(std::vector<CString>* roots) = 0;
    virtual uint32_t QueryDriveType(const CString& root) = 0;
    /// GetVolumeInformationW: label and file-system name.
    [[nodiscard]] virtual bool QueryVolumeInformation(const CString& root, CString* label, CString* fileSystem) = 0;
    /// GetDiskFreeSpaceW.
    [[nodiscard]] virtual bool QueryFreeSpace(const CString& root, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector,
                                                uint32_t* freeClusters, uint32_t* totalClusters) = 0;
    /// Whether the device opens (read access, sharing read and write).
    virtual bool CanOpen(const CString& device) = 0;
    /// IOCTL_STORAGE_GET_DEVICE_NUMBER.
    [[nodiscard]] virtual bool GetDeviceNumber(const CString& device, tagDeviceNumber* out) = 0;
    /// IOCTL_DISK_GET_LENGTH_INFO.
    [[nodiscard]] virtual bool GetDeviceLength(const CString& device, uint64_t* bytes) = 0;
    /// IOCTL_DISK_GET_PARTITION_INFO.
    [[nodiscard]] virtual bool GetPartitionInfo(const CString& device, tagVolumePartition* out) = 0;
    /// IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS: the disk number of the first extent.
    [[nodiscard]] virtual bool GetVolumeFirstDisk(const CString& device, uint32_t* disk) = 0;
    /// SMART_GET_VERSION: the IDE device map (byte 3 of GETVERSIONINPARAMS).
    [[nodiscard]] virtual bool GetSmartDeviceMap(const CString& device, uint8_t* deviceMap) = 0;
    /// SMART_RCV_DRIVE_DATA with the given command, drive/head byte and drive number: the 512
    /// bytes of identify data.
    [[nodiscard]] virtual bool SendIdentify(const CString& device, uint8_t command, uint8_t driveHead, uint8_t drive,
                                            std::vector<uint8_t>* data) = 0;
    /// IOCTL_DISK_GET_DRIVE_GEOMETRY.
    [[nodiscard]] virtual bool GetDriveGeometry(const CString& device, tagDiskGeometry* out) = 0;
};

/// The system's calls: Win32 on Windows; natively no drive letters, and devices only as the test
/// device map points them at images (their length from the image).
IVolumeApi& GetSystemVolumeApi();
