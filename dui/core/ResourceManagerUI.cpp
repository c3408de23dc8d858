// The skin resources: the folder, the archive read once and shared, plain files beside it.
#include "dui/core/ResourceManagerUI.h"

#include "dui/core/ZipArchive.h"
#include "platform/FileOps.h"
#include "platform/Mutex.h"
#include "platform/System.h"

#include <map>
#include <memory>

namespace DuiLib {

namespace {

// One instance holds what the static calls share. Each of them takes lock before touching the
// other fields, and getters return copies. Archives are keyed by full path, so switching folder or
// zip name adds an entry and leaves earlier ones cached.
struct tagResourceState {
    CMutex lock;
    void* instance = nullptr;
    CString path;
    CString zip;
    std::map<CString, std::shared_ptr<CZipArchive>> archives;
};

// Constructed on first call, so code running during static initialisation can already use it.
tagResourceState& Resources() {
    static tagResourceState state;
    return state;
}

// Skin files are read whole; nothing in a skin is near this size.
constexpr uint64_t kMaxResourceFile = 64u << 20;

// Where the separator is '/', "skin\a.xml" becomes "skin/a.xml"; where it is a backslash, the path
// passes unchanged.
CString NativePath(const CString& path) {
    CString p = path;
    if (PathSeparator() != u'\\')
        p.Replace(u'\\', PathSeparator());
    return p;
}

} // namespace

void CResourceManagerUI::SetInstance(void* instance) {
    CMutexLock hold(Resources().lock);
    Resources().instance = instance;
}

void* CResourceManagerUI::GetInstance() {
    CMutexLock hold(Resources().lock);
    return Resources().instance;
}

void CResourceManagerUI::SetResourcePath(const CString& folder) {
    CMutexLock hold(Resources().lock);
    CString path = folder;
    // An empty folder stays empty: a lone separator would turn relative names into paths from the
    // root.
    if (!path.IsEmpty() && !path.EndsWith(u"\\") && !path.EndsWith(u"/"))
        path += PathSeparator();
    Resources().path = path;
}

CString CResourceManagerUI::GetResourcePath() {
    CMutexLock hold(Resources().lock);
    return Resources().path;
}

void CResourceManagerUI::SetResourceZip(const CString& zipName) {
    CMutexLock hold(Resources().lock);
    Resources().zip = zipName;
}

CString CResourceManagerUI::GetResourceZip() {
    CMutexLock hold(Resources().lock);
    return Resources().zip;
}

void CResourceManagerUI::ResetCache() {
    CMutexLock hold(Resources().lock);
    // A LoadFile already past its locked block holds its own shared_ptr, so its archive outlives
    // this clear.
    Resources().archives.clear();
}

// With a zip name set, a failure is final: the plain folder is not tried.
bool CResourceManagerUI::LoadFile(const CString& name, std::vector<uint8_t>* out) {
    std::shared_ptr<CZipArchive> archive;
    CString folder;
    {
        // Opening happens under the lock, so concurrent first calls read the archive once;
        // extraction runs after release.
        CMutexLock hold(Resources().lock);
        tagResourceState& r = Resources();
        folder = r.path;
        if (!r.zip.IsEmpty()) {
            const CString zipPath = NativePath(r.path + r.zip);
            CString key = zipPath;
            key.MakeLower();
            auto it = r.archives.find(key);
            if (it == r.archives.end()) {
                std::vector<uint8_t> bytes;
                auto opened = std::make_shared<CZipArchive>();
                // Only an opened archive is cached, so a failed one is tried again on the next
                // call.
                if (ReadWholeFile(zipPath, &bytes, kMaxResourceFile) != 0 || !opened->Open(std::move(bytes)))
                    return false;
                it = r.archives.emplace(key, opened).first;
            }
            archive = it->second;
        }
    }
    if (archive)
        return archive->ReadFile(name, out);
    std::vector<uint8_t> bytes;
    // Reading into a local leaves *out untouched on failure.
    if (ReadWholeFile(NativePath(folder + name), &bytes, kMaxResourceFile) != 0)
        return false;
    *out = std::move(bytes);
    return true;
}

} // namespace DuiLib
