// CTableVolumeApi: the system's volume and drive calls answered from a table, for the page tests.
#pragma once

#include "platform/VolumeApi.h"

#include <map>
#include <string>
#include <vector>

struct tagFakeVolume {
    uint32_t m_Type = kDriveFixed;
    bool m_Readable = true;
    std::u16string m_FileSystem = u"NTFS";
    /// The physical drive the volume lies on; -1 when the system does not tell.
    int m_Disk = -1;
};

class CTableVolumeApi : public IVolumeApi {
public:
    std::map<std::u16string, tagFakeVolume> m_Volumes; // by root "C:\"
    std::map<int, uint64_t> m_Drives;                  // drive number -> length in bytes

    bool QueryDriveStrings(std::vector<CString>* roots) override {
        roots->clear();
        for (const auto& v : m_Volumes)
            roots->push_back(CString(v.first));
        return true;
    }
    uint32_t QueryDriveType(const CString& root) override {
        const auto it = m_Volumes.find(root.Str());
        return it == m_Volumes.end() ? kDriveNoRootDir : it->second.m_Type;
    }
    bool QueryVolumeInformation(const CString& root, CString* label, CString* fs) override {
        const auto it = m_Volumes.find(root.Str());
        if (it == m_Volumes.end() || !it->second.m_Readable)
            return false;
        *label = u"Label";
        *fs = CString(it->second.m_FileSystem);
        return true;
    }
    bool QueryFreeSpace(const CString&, uint32_t* spc, uint32_t* bps, uint32_t* f, uint32_t* t) override {
        *spc = 8;
        *bps = 512;
        *f = 25;
        *t = 100;
        return true;
    }
    int DriveOf(const CString& device) const {
        const std::string d = device.ToUtf8();
        const std::string prefix = "\\\\.\\PhysicalDrive";
        if (d.compare(0, prefix.size(), prefix) != 0)
            return -1;
        const int drive = std::stoi(d.substr(prefix.size()));
        return m_Drives.count(drive) ? drive : -1;
    }
    bool CanOpen(const CString& device) override { return DriveOf(device) >= 0; }
    bool GetDeviceNumber(const CString& device, tagDeviceNumber* out) override {
        // "\\.\C:" names the volume "C:\".
        if (device.GetLength() != 6)
            return false;
        const auto it = m_Volumes.find(std::u16string{device.GetAt(4), u':', u'\\'});
        if (it == m_Volumes.end() || it->second.m_Disk < 0)
            return false;
        out->m_DeviceNumber = static_cast<uint32_t>(it->second.m_Disk);
        return true;
    }
    bool GetDeviceLength(const CString& device, uint64_t* bytes) override {
        // "\\.\F:" names a volume: an unreadable one still has its length.
        if (device.GetLength() == 6) {
            *bytes = 1u << 20;
            return true;
        }
        const int drive = DriveOf(device);
        if (drive < 0)
            return false;
        *bytes = m_Drives.at(drive);
        return true;
    }
    bool GetPartitionInfo(const CString&, tagVolumePartition*) override { return false; }
    bool GetVolumeFirstDisk(const CString&, uint32_t*) override { return false; }
    bool GetSmartDeviceMap(const CString&, uint8_t*) override { return false; }
    bool SendIdentify(const CString&, uint8_t, uint8_t, uint8_t, std::vector<uint8_t>*) override {
        return false;
    }
    bool GetDriveGeometry(const CString&, tagDiskGeometry*) override { return false; }
};
