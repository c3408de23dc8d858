// The resource helpers and the skin archive.
#include "app/win32/SkinResource.h"

#include "app/FileInstall.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/ResourceIds.h"
#include "platform/FileOps.h"
#include "platform/OutputFile.h"

// Finds resources in a module's image and puts their bytes on disk. LoadResourceData gives a
// pointer into the loaded module, with nothing to free, and both writers use it.
// WriteResourceToFile overwrites its target directly, while ExtractSkinZip leaves comparing and
// replacing to InstallFileIfDifferent.
const void* LoadResourceData(HMODULE module, UINT resourceId, const wchar_t* resourceType, DWORD* size) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), resourceType);
    if (!info)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(module, info);
    if (!loaded)
        return nullptr;
    const void* data = ::LockResource(loaded);
    if (!data)
        return nullptr;
    *size = ::SizeofResource(module, info);
    return data;
}

int WriteResourceToFile(HMODULE module, UINT resourceId, const CString& path, const wchar_t* resourceType) {
    DWORD size = 0;
    const void* data = LoadResourceData(module, resourceId, resourceType, &size);
    if (!data || size == 0)
        return 0;
    COutputFile out;
    if (out.Create(path, COutputFile::Mode::kCreateAlways) != 0)
        return 0;
    const bool written = out.Write(data, size) == 0;
    // Close is evaluated first, so the file is closed even after a failed write, and an error that
    // shows up only on closing also gives 0.
    return out.Close() == 0 && written ? 1 : 0;
}

bool ExtractSkinZip() {
    // The result of creating the folder is ignored; the install below decides whether the archive
    // is in place.
    const CString folder = GetSkinFolderPath();
    (void)CreateFolders(folder);
    DWORD size = 0;
    const void* data = LoadResourceData(::GetModuleHandleW(nullptr), IDR_SKIN_ARCHIVE, L"DATA", &size);
    if (!data || size == 0)
        return false;
    return InstallFileIfDifferent(folder + kSkinArchiveName, static_cast<const uint8_t*>(data), size) !=
           EFileInstall::kFailed;
}
