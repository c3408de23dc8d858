// The test-only map from device paths to image files.
#include "platform/Mutex.h"
#include "platform/RawFile.h"

#include <map>

namespace {

// Keeps one shared table from device path to image path, with this lock held around each store,
// clear and lookup. A path without an entry resolves to itself.
CMutex g_DeviceMapLock;

std::map<CString, CString>& DeviceMap() {
    static std::map<CString, CString> map;
    return map;
}

CString DeviceKey(const CString& path) {
    CString key = path;
    key.MakeLower();
    key.TrimRight(u'\\');
    return key;
}

} // namespace

void SetDeviceMapping(const CString& devicePath, const CString& imagePath) {
    CMutexLock hold(g_DeviceMapLock);
    DeviceMap()[DeviceKey(devicePath)] = imagePath;
}

void ClearDeviceMappings() {
    CMutexLock hold(g_DeviceMapLock);
    DeviceMap().clear();
}

CString ResolveDevicePath(const CString& path) {
    CMutexLock hold(g_DeviceMapLock);
    const auto& map = DeviceMap();
    if (map.empty())
        return path;
    const auto it = map.find(DeviceKey(path));
    return it == map.end() ? path : it->second;
}
