// Windows backend of the profile files: the system's own profile functions.
#include "platform/Profile.h"

#include <windows.h>

#include <vector>

// Reads and writes INI values through the system's profile functions, which take the file's path
// on each call, so nothing is kept open here.
CString ReadProfileText(const CString& section, const CString& key, const CString& defaultText,
                        uint32_t capacity, const CString& path) {
    if (capacity == 0)
        return CString();
    std::vector<wchar_t> buffer(capacity, L'\0');
    const DWORD n =
        ::GetPrivateProfileStringW(section.W(), key.W(), defaultText.W(), buffer.data(), capacity, path.W());
    // n excludes the terminator; the system truncates longer text, so a capacity of 10 yields at
    // most 9 characters.
    return CString(reinterpret_cast<const char16_t*>(buffer.data()), n < capacity ? n : capacity - 1);
}

int ReadProfileInt(const CString& section, const CString& key, int defaultValue, const CString& path) {
    // The system returns an unsigned value; the cast restores negative numbers.
    return static_cast<int>(::GetPrivateProfileIntW(section.W(), key.W(), defaultValue, path.W()));
}

bool WriteProfileText(const CString& section, const CString& key, const CString& value, const CString& path) {
    return ::WritePrivateProfileStringW(section.W(), key.W(), value.W(), path.W()) != FALSE;
}
