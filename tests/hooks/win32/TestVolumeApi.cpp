// The test build's volume calls.
#include "tests/hooks/win32/TestVolumeApi.h"

#include "platform/RawFile.h"

#include <windows.h>

namespace {

CString EnvText(const wchar_t* name) {
    // When the buffer is too small, the call returns the size it needs: a value of 300 characters
    // gives 301, which is not below MAX_PATH. Unset, empty and overlong values thus all come back
    // as an empty string.
    wchar_t value[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? CString::FromW(value) : CString();
}

class CTestVolumeApi : public IVolumeApi {
public:
    CTestVolumeApi() : m_System(GetSystemVolumeApi()) {
        m_Image = EnvText(L"DRAVOLIN_TEST_DISK0");
        const CString letter = EnvText(L"DRAVOLIN_TEST_DISK0_VOLUME");
        if (!m_Image.IsEmpty()) {
            // The mapping is made once, on construction, so that opening the drive's name reaches
            // the image.
            SetDeviceMapping(kDisk, m_Image);
            // Only the first character counts: "M" and "M:\" both give "\\.\M:". Without an image
            // m_Volume stays empty, and the letter is ignored.
            if (!letter.IsEmpty())
                m_Volume = CString(u"\\\\.\\") + letter.Left(1) + u":";
        }
    }

    bool QueryDriveStrings(std::vector<CString>* roots) override { return m_System.QueryDriveStrings(roots); }
    uint32_t QueryDriveType(const CString& root) override { return m_System.QueryDriveType(root); }
    bool QueryVolumeInformation(const CString& root, CString* label, CString* fileSystem) override {
        return m_System.QueryVolumeInformation(root, label, fileSystem);
    }
    bool QueryFreeSpace(const CString& root, uint32_t* spc, uint32_t* bps, uint32_t* freeClusters,
                        uint32_t* totalClusters) override {
        return m_System.QueryFreeSpace(root, spc, bps, freeClusters, totalClusters);
    }
    bool CanOpen(const CString& device) override { return m_System.CanOpen(device); }
    bool GetDeviceNumber(const CString& device, tagDeviceNumber* out) override {
        // Device number 0 ties the volume to PhysicalDrive0, in agreement with GetVolumeFirstDisk.
        if (IsVolume(device)) {
            out->m_DeviceType = 7; // FILE_DEVICE_DISK
            out->m_DeviceNumber = 0;
            out->m_PartitionNumber = 1;
            return true;
        }
        return m_System.GetDeviceNumber(device, out);
    }
    bool GetDeviceLength(const CString& device, uint64_t* bytes) override {
        if (IsDisk(device)) {
            CRawFile file;
            // A failed open ends the call here, so the length of a real drive 0 is never reported
            // for the image.
            if (file.Open(m_Image) != 0)
                return false;
            return file.GetSize(bytes) == 0;
        }
        return m_System.GetDeviceLength(device, bytes);
    }
    bool GetPartitionInfo(const CString& device, tagVolumePartition* out) override {
        return !IsVolume(device) && m_System.GetPartitionInfo(device, out);
    }
    bool GetVolumeFirstDisk(const CString& device, uint32_t* disk) override {
        if (IsVolume(device)) {
            *disk = 0;
            return true;
        }
        return m_System.GetVolumeFirstDisk(device, disk);
    }
    bool GetSmartDeviceMap(const CString& device, uint8_t* deviceMap) override {
        return !IsDisk(device) && m_System.GetSmartDeviceMap(device, deviceMap);
    }
    bool SendIdentify(const CString& device, uint8_t command, uint8_t driveHead, uint8_t drive,
                      std::vector<uint8_t>* data) override {
        return !IsDisk(device) && m_System.SendIdentify(device, command, driveHead, drive, data);
    }
    bool GetDriveGeometry(const CString& device, tagDiskGeometry* out) override {
        return !IsDisk(device) && m_System.GetDriveGeometry(device, out);
    }

private:
    static constexpr const char16_t* kDisk = u"\\\\.\\PhysicalDrive0";
    bool IsDisk(const CString& device) const {
        // With no image set this is false, and a real drive 0 is handled by the system.
        return !m_Image.IsEmpty() && device.CompareNoCase(kDisk) == 0;
    }
    bool IsVolume(const CString& device) const {
        CString d = device;
        // Callers may pass the name with or without its trailing backslash.
        d.TrimRight(u'\\');
        return !m_Volume.IsEmpty() && d.CompareNoCase(m_Volume) == 0;
    }

    IVolumeApi& m_System;
    CString m_Image;
    CString m_Volume;
};

} // namespace

IVolumeApi& GetTestVolumeApi() {
    // Built on the first call, so the drive is not mapped before then.
    static CTestVolumeApi api;
    return api;
}
