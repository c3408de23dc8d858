// The volume calls natively: no drive letters; devices open only through the test device map.
#include "platform/RawFile.h"
#include "platform/VolumeApi.h"

namespace {

// Answers the volume queries for a system without drive letters. Drive, partition and disk queries
// report nothing or fail, leaving their output arguments unwritten; only CanOpen and
// GetDeviceLength do real work, each through a CRawFile of its own, so no state is shared between
// calls.
class CPosixVolumeApi : public IVolumeApi {
public:
    bool QueryDriveStrings(std::vector<CString>* roots) override {
        // Having no drives is a successful answer, so the list is emptied and true returned.
        roots->clear();
        return true;
    }
    uint32_t QueryDriveType(const CString&) override { return kDriveNoRootDir; }
    bool QueryVolumeInformation(const CString&, CString*, CString*) override { return false; }
    bool QueryFreeSpace(const CString&, uint32_t*, uint32_t*, uint32_t*, uint32_t*) override { return false; }
    bool CanOpen(const CString& device) override {
        CRawFile file;
        return file.Open(device) == 0;
    }
    bool GetDeviceNumber(const CString&, tagDeviceNumber*) override { return false; }
    // *bytes is written only when both the open and the size query succeed.
    bool GetDeviceLength(const CString& device, uint64_t* bytes) override {
        CRawFile file;
        uint64_t size = 0;
        if (file.Open(device) != 0 || file.GetSize(&size) != 0)
            return false;
        *bytes = size;
        return true;
    }
    bool GetPartitionInfo(const CString&, tagVolumePartition*) override { return false; }
    bool GetVolumeFirstDisk(const CString&, uint32_t*) override { return false; }
    bool GetSmartDeviceMap(const CString&, uint8_t*) override { return false; }
    bool SendIdentify(const CString&, uint8_t, uint8_t, uint8_t, std::vector<uint8_t>*) override { return false; }
    bool GetDriveGeometry(const CString&, tagDiskGeometry*) override { return false; }
};

} // namespace

IVolumeApi& GetSystemVolumeApi() {
    // Built on the first call and shared by all callers, so the returned reference stays valid
    // until the program exits.
    static CPosixVolumeApi api;
    return api;
}
