// CResourceManagerUI: the process-wide skin resources: the module, the skin folder, its archive.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <vector>

namespace DuiLib {

/// Where every window of the run reads its layouts and pictures. The skin archive is read once per
/// archive file and kept; any thread may read from it.
class CResourceManagerUI {
public:
    /// The module whose resources the windows use (an HINSTANCE on Windows).
    static void SetInstance(void* instance);
    static void* GetInstance();
    /// The folder of the skin; a separator is added when it has none at its end.
    static void SetResourcePath(const CString& folder);
    static CString GetResourcePath();
    /// The skin archive's file name inside the resource folder; empty means plain files.
    static void SetResourceZip(const CString& zipName);
    static CString GetResourceZip();
    /// The bytes of a skin file: from the archive when one is set, else from the resource folder.
    [[nodiscard]] static bool LoadFile(const CString& name, std::vector<uint8_t>* out);
    /// Forgets the archives read so far, so that the next read opens them again.
    static void ResetCache();
};

} // namespace DuiLib
