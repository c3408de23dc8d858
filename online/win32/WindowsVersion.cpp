// RtlGetVersion tells the true version even to a program without a compatibility manifest entry.
#include "online/win32/WindowsVersion.h"

#include <windows.h>

// Asks ntdll for the system's version and looks up its name by major and minor number, leaving
// name empty whenever it returns false.
bool GetWindowsVersionName(CString* name) {
    name->Empty();
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    auto get = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                           reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                     : nullptr;
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!get || get(&info) != 0)
        return false;
    const struct {
        DWORD major, minor;
        const char16_t* name;
    } names[] = {{5, 0, u"Windows2000"}, {5, 1, u"WindowsXP"}, {5, 2, u"Windows2003"}, {6, 0, u"Vista"},
                 {6, 1, u"Windows7"},    {6, 2, u"Windows8"},  {10, 0, u"windows10"}};
    // Both numbers must match exactly: 6.1 gives "Windows7", while 6.3 has no entry and ends in
    // false. The build number is ignored, so each system reporting 10.0 gets "windows10".
    for (const auto& n : names)
        if (n.major == info.dwMajorVersion && n.minor == info.dwMinorVersion) {
            *name = n.name;
            return true;
        }
    return false;
}
