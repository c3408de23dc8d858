// The Windows configuration of the phone engine.
#include "phone/win32/PhoneEngineWin32.h"

#include "phone/AdbShell.h"
#include "phone/win32/ShellProcessWin32.h"
#include "platform/System.h"

#include <windows.h>

// Fills one settings object whose callbacks tie the engine to Windows: a shell factory and two
// volume questions. The factory may run after this function has returned, so it captures folder
// and time-out by value, and each call builds a new shell over its own process object. The volume
// questions cut a folder down to its root and, on failure, return false without touching the
// output.
tagPhoneEngineConfig MakeWindowsPhoneEngineConfig(const CString& programFolder) {
    tagPhoneEngineConfig config;
    config.m_ProgramFolder = programFolder;
    // The copies hold the user's messages: they go to the user's own folder, not the program's.
    config.m_WorkFolder = GetAppDataFolder() + u"\\Dravolin\\Phone";
    const int32_t timeout = DefaultAdbTimeoutSeconds();
    config.m_MakeShell = [programFolder, timeout]() -> std::shared_ptr<IAdbChannel> {
        return std::make_shared<CAdbShell>(std::make_unique<CShellProcessWin32>(), programFolder, timeout);
    };
    config.m_VolumeFileSystem = [](const CString& folder, CString* fileSystem) {
        const int backslash = folder.Find(u'\\');
        if (backslash < 0)
            return false;
        // The backslash is kept because the system call wants a root that ends in one: "C:\Data\x"
        // gives "C:\".
        const CString root = folder.Left(backslash + 1);
        wchar_t name[MAX_PATH + 1] = {};
        if (!::GetVolumeInformationW(root.W(), nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1))
            return false;
        *fileSystem = CString::FromW(name);
        return true;
    };
    config.m_FreeBytes = [](const CString& folder, uint64_t* freeBytes) {
        const int colon = folder.Find(u':');
        if (colon < 0)
            return false;
        const CString drive = folder.Left(colon + 1) + u"\\";
        // Receives the bytes available to the calling user, which a disk quota can make smaller
        // than the volume's free space.
        ULARGE_INTEGER available = {};
        if (!::GetDiskFreeSpaceExW(drive.W(), &available, nullptr, nullptr))
            return false;
        *freeBytes = available.QuadPart;
        return true;
    };
    config.m_Builder = CAdbCommandBuilder(WideToAnsiExact);
    return config;
}
