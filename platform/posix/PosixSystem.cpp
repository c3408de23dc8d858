// Native backend of the process services, libraries and local time.
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Library.h"
#include "platform/System.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <sys/time.h>
#include <unistd.h>

void DebugOutput(const CString& text) {
    static const bool enabled = std::getenv("DRAVOLIN_TRACE") != nullptr;
    if (enabled)
        std::fputs(text.ToUtf8().c_str(), stderr);
}

CString GetProgramPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return CString();
    return CString::FromUtf8(std::string(buf, static_cast<size_t>(n)));
}

CString GetAppDataFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return CString::FromUtf8(x);
    if (const char* h = std::getenv("HOME"); h && *h)
        return CString::FromUtf8(std::string(h) + "/.local/share");
    return CString();
}

CString GetTempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string dir = (t && *t) ? t : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return CString::FromUtf8(dir);
}

char16_t PathSeparator() { return u'/'; }

std::string WideToAnsi(const CString& text) { return text.ToUtf8(); }

CString AnsiToWide(const std::string& text) { return CString::FromUtf8(text); }

CString CodePageToWide(unsigned codePage, const std::string& text) {
    if (codePage == 65001)
        return CString::FromUtf8(text);
    if (codePage == 1252 || codePage == 28591)
        return CString::FromLatin1(text);
    // Without the system's tables only the ASCII part of other code pages is known.
    std::u16string out;
    for (unsigned char c : text)
        out += c < 0x80 ? static_cast<char16_t>(c) : u'?';
    return CString(std::move(out));
}

CString GetEnvironmentText(const char* name) {
    const char* v = std::getenv(name);
    return v ? CString::FromUtf8(v) : CString();
}

tagLocalTime GetLocalTimeNow() {
    timeval tv;
    ::gettimeofday(&tv, nullptr);
    tagLocalTime t;
    UtcToLocal(tv.tv_sec, &t);
    t.milliseconds = static_cast<int>(tv.tv_usec / 1000);
    return t;
}

bool UtcToLocal(int64_t unixSeconds, tagLocalTime* out) {
    const time_t secs = static_cast<time_t>(unixSeconds);
    struct tm tm;
    if (!::localtime_r(&secs, &tm))
        return false;
    out->year = tm.tm_year + 1900;
    out->month = tm.tm_mon + 1;
    out->day = tm.tm_mday;
    out->hour = tm.tm_hour;
    out->minute = tm.tm_min;
    out->second = tm.tm_sec;
    out->milliseconds = 0;
    out->dayOfWeek = tm.tm_wday;
    return true;
}

CLibrary::~CLibrary() { Free(); }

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
    Free();
    std::string native = path.ToUtf8();
    for (auto& c : native) {
        if (c == '\\')
            c = '/';
    }
    m_Module = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_Module ? kErrorSuccess : kErrorFileNotFound;
}

void* CLibrary::Resolve(const char* name) const { return m_Module ? ::dlsym(m_Module, name) : nullptr; }

void CLibrary::Free() {
    if (m_Module) {
        ::dlclose(m_Module);
        m_Module = nullptr;
    }
}
