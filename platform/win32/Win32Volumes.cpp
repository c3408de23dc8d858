// The volume calls on Windows: drive strings, volume information and the device controls of volumes and drives.
#include "platform/RawFile.h"
#include "platform/VolumeApi.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>

namespace {

// Answers questions about drives, volumes and disks, by root path or by device name. Device
// queries mostly open a CDeviceHandle for that one call, send a control code and decode the raw
// reply with Le32 and Le64 at fixed offsets. Results are written only after the query succeeds;
// otherwise the method returns false. The single object has no fields, so calls share no state.
constexpr DWORD kSmartGetVersion = 0x74080;
constexpr DWORD kSmartRcvDriveData = 0x7C088;

// The handle of one call, closed when the call returns.
class CDeviceHandle {
public:
    // A failed open is not reported here; callers test Ok before Control. Only the two SMART
    // requests ask for write access as well.
    CDeviceHandle(const CString& device, bool readWrite) {
        const CString target = ResolveDevicePath(device);
        const DWORD access = readWrite ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
        m_Handle = ::CreateFileW(target.W(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    }
    ~CDeviceHandle() {
        if (m_Handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_Handle);
    }
    CDeviceHandle(const CDeviceHandle&) = delete;
    CDeviceHandle& operator=(const CDeviceHandle&) = delete;
    bool Ok() const { return m_Handle != INVALID_HANDLE_VALUE; }
    // The call is synchronous. *returned gets the byte count even when the call fails.
    bool Control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned = nullptr) {
        DWORD got = 0;
        const BOOL ok = ::DeviceIoControl(m_Handle, code, const_cast<void*>(in), inSize, out, outSize, &got, nullptr);
        if (returned)
            *returned = got;
        return ok != FALSE;
    }

private:
    HANDLE m_Handle = INVALID_HANDLE_VALUE;
};

// Builds the value byte by byte, so p needs no alignment: 78 56 34 12 gives 0x12345678.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

class CWin32VolumeApi : public IVolumeApi {
public:
    bool QueryDriveStrings(std::vector<CString>* roots) override {
        wchar_t buffer[1024] = {};
        // Success returns the length used, while a larger n is the size needed. The zeroed last
        // element keeps the list terminated.
        const DWORD n = ::GetLogicalDriveStringsW(1023, buffer);
        if (n == 0 || n > 1023)
            return false;
        roots->clear();
        for (const wchar_t* p = buffer; *p; p += wcslen(p) + 1)
            roots->push_back(CString::FromW(p));
        return true;
    }
    uint32_t QueryDriveType(const CString& root) override { return ::GetDriveTypeW(root.W()); }
    bool QueryVolumeInformation(const CString& root, CString* label, CString* fileSystem) override {
        wchar_t name[260] = {};
        wchar_t fs[260] = {};
        if (!::GetVolumeInformationW(root.W(), name, 259, nullptr, nullptr, nullptr, fs, 259))
            return false;
        *label = CString::FromW(name);
        *fileSystem = CString::FromW(fs);
        return true;
    }
    bool QueryFreeSpace(const CString& root, uint32_t* spc, uint32_t* bps, uint32_t* freeClusters,
                          uint32_t* totalClusters) override {
        // The system fills these in the order sectors per cluster, bytes per sector, free
        // clusters, total clusters. With 8, 512 and 1000 free, 4096000 bytes are free.
        DWORD a = 0, b = 0, c = 0, d = 0;
        if (!::GetDiskFreeSpaceW(root.W(), &a, &b, &c, &d))
            return false;
        *spc = a;
        *bps = b;
        *freeClusters = c;
        *totalClusters = d;
        return true;
    }
    // The temporary handle is closed before the result is returned.
    bool CanOpen(const CString& device) override { return CDeviceHandle(device, false).Ok(); }
    bool GetDeviceNumber(const CString& device, tagDeviceNumber* out) override {
        CDeviceHandle h(device, false);
        uint8_t buffer[12] = {};
        if (!h.Ok() || !h.Control(IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, buffer, sizeof buffer))
            return false;
        out->m_DeviceType = Le32(buffer);
        out->m_DeviceNumber = Le32(buffer + 4);
        out->m_PartitionNumber = Le32(buffer + 8);
        return true;
    }
    // Goes through CRawFile to gain the fallbacks of its GetSize, where a plain length query would
    // fail on image files.
    bool GetDeviceLength(const CString& device, uint64_t* bytes) override {
        CRawFile file;
        uint64_t size = 0;
        if (file.Open(device) != 0 || file.GetSize(&size) != 0)
            return false;
        *bytes = size;
        return true;
    }
    bool GetPartitionInfo(const CString& device, tagVolumePartition* out) override {
        CDeviceHandle h(device, false);
        uint8_t buffer[32] = {};
        if (!h.Ok() || !h.Control(IOCTL_DISK_GET_PARTITION_INFO, nullptr, 0, buffer, sizeof buffer))
            return false;
        // PARTITION_INFORMATION: offset, length, hidden sectors, number, type, boot indicator.
        out->m_StartingOffset = Le64(buffer);
        // The first two fields are 64 bits wide, so the 32-bit ones start at 16.
        out->m_Length = Le64(buffer + 8);
        out->m_HiddenSectors = Le32(buffer + 16);
        out->m_PartitionNumber = Le32(buffer + 20);
        out->m_PartitionType = buffer[24];
        out->m_BootIndicator = buffer[25];
        return true;
    }
    bool GetVolumeFirstDisk(const CString& device, uint32_t* disk) override {
        CDeviceHandle h(device, false);
        // VOLUME_DISK_EXTENTS with one extent: count, padding, then disk number, offset, length.
        uint8_t buffer[32] = {};
        DWORD got = 0;
        // The buffer holds 8 bytes of count and padding plus one 24-byte extent. A volume spread
        // over more extents makes the call fail, so false is returned. The disk number ends at
        // byte 12, hence the least size accepted.
        if (!h.Ok() || !h.Control(IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS, nullptr, 0, buffer, sizeof buffer, &got) ||
            got < 12 || Le32(buffer) == 0)
            return false;
        *disk = Le32(buffer + 8);
        return true;
    }
    // The map is the fourth byte of the reply, after version, revision and a reserved byte.
    bool GetSmartDeviceMap(const CString& device, uint8_t* deviceMap) override {
        CDeviceHandle h(device, true);
        uint8_t buffer[24] = {};
        if (!h.Ok() || !h.Control(kSmartGetVersion, nullptr, 0, buffer, sizeof buffer))
            return false;
        *deviceMap = buffer[3];
        return true;
    }
    // Sends the caller's command and hands back the 512-byte data block of the reply.
    bool SendIdentify(const CString& device, uint8_t command, uint8_t driveHead, uint8_t drive,
                      std::vector<uint8_t>* data) override {
        CDeviceHandle h(device, true);
        if (!h.Ok())
            return false;
        // SENDCMDINPARAMS (packed, 32 bytes as sent): buffer size, the IDE registers, drive number.
        uint8_t in[32] = {};
        // The size is little-endian: bytes 00 02 00 00 make 0x200, which is 512.
        in[0] = 0x00;
        in[1] = 0x02; // buffer size 512
        in[4] = 0;    // features
        in[5] = 1;    // sector count
        in[6] = 1;    // sector number
        in[7] = 0;    // cylinder low
        in[8] = 0;    // cylinder high
        in[9] = driveHead;
        in[10] = command;
        in[12] = drive;
        uint8_t out[528] = {};
        if (!h.Control(kSmartRcvDriveData, in, sizeof in, out, sizeof out))
            return false;
        // The reply starts with a 4-byte size and 12 bytes of driver status; the sector follows,
        // from 16 to 528.
        data->assign(out + 16, out + 528);
        return true;
    }
    bool GetDriveGeometry(const CString& device, tagDiskGeometry* out) override {
        CDeviceHandle h(device, false);
        uint8_t buffer[24] = {};
        if (!h.Ok() || !h.Control(IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, buffer, sizeof buffer))
            return false;
        // The cylinder count is 64 bits wide, so the other fields begin at 8. The product of
        // cylinders, tracks, sectors and bytes per sector is the capacity this geometry describes.
        out->m_Cylinders = Le64(buffer);
        out->m_MediaType = Le32(buffer + 8);
        out->m_TracksPerCylinder = Le32(buffer + 12);
        out->m_SectorsPerTrack = Le32(buffer + 16);
        out->m_BytesPerSector = Le32(buffer + 20);
        return true;
    }
};

} // namespace

IVolumeApi& GetSystemVolumeApi() {
    // Built on the first call and shared by later ones; C++ makes this initialisation happen once
    // even when threads race.
    static CWin32VolumeApi api;
    return api;
}
