// Windows backend of the process services, libraries and local time.
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Library.h"
#include "platform/System.h"

#include <windows.h>
#include <shlobj.h>

// Supplies process paths, text conversion, environment values, local time and library loading from
// the Win32 calls. The free functions keep no state between calls, and those that return text give
// an empty string on most failures. CLibrary is the one owner here: it holds a module from Load
// until Free, a move or destruction.
void DebugOutput(const CString& text) { ::OutputDebugStringW(text.W()); }

bool IsDebugOutputWanted() { return true; }

CString GetProgramPath() {
    wchar_t buf[MAX_PATH + 1] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
    return n ? CString::FromW(buf) : CString();
}

CString GetAppDataFolder() {
    wchar_t buf[MAX_PATH + 1] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buf)))
        return CString();
    return CString::FromW(buf);
}

CString GetTempFolder() {
    wchar_t buf[MAX_PATH + 1] = {};
    const DWORD n = ::GetTempPathW(MAX_PATH, buf);
    // If the system names no folder, the root of C: stands in, and a trailing backslash is ensured
    // either way.
    CString dir = n ? CString::FromW(buf) : CString(u"C:\\");
    if (!dir.EndsWith(u"\\"))
        dir += u'\\';
    return dir;
}

char16_t PathSeparator() { return u'\\'; }

// The first call measures and the second converts. The explicit length keeps the terminator out of
// the count, and a failed measurement gives an empty string.
std::string WideToAnsi(const CString& text) {
    if (text.IsEmpty())
        return std::string();
    const int n = ::WideCharToMultiByte(CP_ACP, 0, text.W(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_ACP, 0, text.W(), text.GetLength(), &out[0], n, nullptr, nullptr);
    return out;
}

// Same two passes as WideToAnsi, in the other direction. Flag 0 lets invalid bytes be replaced or
// dropped instead of failing the conversion.
CString CodePageToWide(unsigned codePage, const std::string& text) {
    if (text.empty())
        return CString();
    const int n = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return CString();
    std::u16string out(static_cast<size_t>(n), u'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<wchar_t*>(&out[0]),
                          n);
    return CString(std::move(out));
}

CString AnsiToWide(const std::string& text) { return CodePageToWide(CP_ACP, text); }

CString GetEnvironmentText(const char* name) {
    const CString wide = CString::FromLatin1(name);
    wchar_t buf[4096];
    // On success n excludes the terminator; if the buffer is too small, n is the size needed.
    // Hence 4096 or more means nothing usable was copied.
    const DWORD n = ::GetEnvironmentVariableW(wide.W(), buf, 4096);
    if (n == 0 || n >= 4096)
        return CString();
    return CString::FromW(buf);
}

tagLocalTime GetLocalTimeNow() {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    tagLocalTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.milliseconds = st.wMilliseconds;
    t.dayOfWeek = st.wDayOfWeek;
    return t;
}

bool UtcToLocal(int64_t unixSeconds, tagLocalTime* out) {
    // FILETIME counts 100 ns units from 1601; 11644473600 s lie between 1601 and 1970.
    const int64_t ticks = (unixSeconds + 11644473600LL) * 10000000LL;
    if (unixSeconds < -11644473600LL)
        return false;
    FILETIME utc, local;
    // FILETIME holds the count in two 32-bit halves. For unixSeconds 0 the count is
    // 116444736000000000.
    utc.dwLowDateTime = static_cast<DWORD>(ticks);
    utc.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    SYSTEMTIME st;
    // FileTimeToLocalFileTime applies the offset in force now, not the one on that date, so a
    // summer time seen in winter can differ by an hour.
    if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &st))
        return false;
    out->year = st.wYear;
    out->month = st.wMonth;
    out->day = st.wDay;
    out->hour = st.wHour;
    out->minute = st.wMinute;
    out->second = st.wSecond;
    out->milliseconds = st.wMilliseconds;
    out->dayOfWeek = st.wDayOfWeek;
    return true;
}

CLibrary::~CLibrary() { Free(); }

// Clearing the source keeps two objects from freeing the same module.
CLibrary::CLibrary(CLibrary&& other) noexcept : m_Module(other.m_Module) { other.m_Module = nullptr; }

CLibrary& CLibrary::operator=(CLibrary&& other) noexcept {
    if (this != &other) {
        Free();
        m_Module = other.m_Module;
        other.m_Module = nullptr;
    }
    return *this;
}

uint32_t CLibrary::Load(const CString& path) {
    // The previous module goes first, so a failed load leaves none loaded.
    Free();
    // With an absolute path, this flag makes the library's own dependencies be searched for in its
    // folder.
    HMODULE h = ::LoadLibraryExW(path.W(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!h)
        return ::GetLastError();
    m_Module = reinterpret_cast<void*>(h);
    return kErrorSuccess;
}

// Null when nothing is loaded or the name is not exported. The address is valid only while the
// module stays loaded.
void* CLibrary::Resolve(const char* name) const {
    if (!m_Module)
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(m_Module), name));
}

void CLibrary::Free() {
    if (m_Module) {
        ::FreeLibrary(static_cast<HMODULE>(m_Module));
        m_Module = nullptr;
    }
}
