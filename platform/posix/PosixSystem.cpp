// Native backend of the process services, libraries and local time.
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Library.h"
#include "platform/System.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <sys/time.h>
#include <unistd.h>

bool IsDebugOutputWanted() {
    static const bool enabled = std::getenv("DRAVOLIN_TRACE") != nullptr;
    return enabled;
}

void DebugOutput(const CString& text) {
    if (IsDebugOutputWanted())
        std::fputs(text.ToUtf8().c_str(), stderr);
}

CString GetProgramPath() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return CString();
    // readlink writes no terminating zero, so the string is built from the returned length.
    return CString::FromUtf8(std::string(buf, static_cast<size_t>(n)));
}

CString GetAppDataFolder() {
    // A variable that is set but empty is treated as unset and falls through to the next choice.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return CString::FromUtf8(x);
    if (const char* h = std::getenv("HOME"); h && *h)
        return CString::FromUtf8(std::string(h) + "/.local/share");
    return CString();
}

CString GetTempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string dir = (t && *t) ? t : "/tmp";
    // dir is never empty here, so back() is valid; callers can append a file name directly.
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
    // Each byte from 0x80 up becomes its own question mark, so a two-byte character can give two.
    for (unsigned char c : text)
        out += c < 0x80 ? static_cast<char16_t>(c) : u'?';
    return CString(std::move(out));
}

// An unset variable and an empty one look the same to the caller.
CString GetEnvironmentText(const char* name) {
    const char* v = std::getenv(name);
    return v ? CString::FromUtf8(v) : CString();
}

tagLocalTime GetLocalTimeNow() {
    timeval tv;
    ::gettimeofday(&tv, nullptr);
    tagLocalTime t;
    UtcToLocal(tv.tv_sec, &t);
    // Must follow UtcToLocal, which sets the milliseconds to 0.
    t.milliseconds = static_cast<int>(tv.tv_usec / 1000);
    return t;
}

namespace {

// The offset of local time from UTC over a quarter of an hour, as localtime_r gave it at both ends
// of that quarter: walks convert the stamps of a whole disk, and localtime_r takes a lock that
// every thread waits on. A quarter whose ends differ holds a change of the offset and is never kept.
struct tagLocalOffset {
    // No time divides down to this quarter, so a new thread's first lookup misses the cache.
    int64_t m_Quarter = INT64_MIN;
    int64_t m_Offset = 0;
};
// One copy per thread, so reading and updating it needs no lock.
thread_local tagLocalOffset t_LocalOffset;
constexpr int64_t kQuarterSeconds = 900;

bool CallLocaltime(int64_t unixSeconds, struct tm* tm) {
    const time_t secs = static_cast<time_t>(unixSeconds);
    return ::localtime_r(&secs, tm) != nullptr;
}

// The seconds of a broken-down time read as UTC (days from the civil date, proleptic Gregorian).
int64_t AsUtcSeconds(const struct tm& tm) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    const int64_t y = static_cast<int64_t>(tm.tm_year) + 1900 - (tm.tm_mon < 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (tm.tm_mon + 10) % 12;
    // The fraction gives the days before month mp, counted from March as 0: April (1) gives 155 /
    // 5 = 31, May (2) gives 308 / 5 = 61.
    const int64_t doy = (153 * mp + 2) / 5 + tm.tm_mday - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days in 400 years, and 719468 the days from 0000-03-01 to 1970-01-01, so the
    // epoch comes out as day 0.
    const int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// The broken-down time of seconds read as UTC, the inverse of AsUtcSeconds.
void FromUtcSeconds(int64_t seconds, struct tm* tm) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division truncates toward zero, so times before 1970 are moved to the previous day: -1
    // becomes day -1 with 86399 seconds, 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    tm->tm_hour = static_cast<int>(rest / 3600);
    tm->tm_min = static_cast<int>(rest / 60 % 60);
    tm->tm_sec = static_cast<int>(rest % 60);
    // Adding 11 keeps the sum positive for negative days and puts day 0 on 4, Thursday.
    tm->tm_wday = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era, 0 to 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    tm->tm_mday = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    tm->tm_mon = static_cast<int>(mp < 10 ? mp + 2 : mp - 10);
    // Needs tm_mon set just above: January and February get back the year that counting from March
    // took off.
    tm->tm_year = static_cast<int>(yoe + era * 400 + (tm->tm_mon <= 1 ? 1 : 0) - 1900);
}

} // namespace

// A hit in the thread's cached quarter costs only arithmetic; a miss asks localtime_r and tries to
// refill the cache. On false, *out is left untouched.
bool UtcToLocal(int64_t unixSeconds, tagLocalTime* out) {
    struct tm tm;
    // Rounds down for negative times as well: -1 and -900 both give quarter -1, and -901 gives -2.
    const int64_t quarter = unixSeconds >= 0 ? unixSeconds / kQuarterSeconds : (unixSeconds - 899) / kQuarterSeconds;
    tagLocalOffset& cached = t_LocalOffset;
    if (cached.m_Quarter == quarter && quarter > INT64_MIN / kQuarterSeconds + 1 &&
        quarter < INT64_MAX / kQuarterSeconds - 1) {
        // This fills only the date, time and weekday fields of tm, which are the ones copied out
        // below.
        FromUtcSeconds(unixSeconds + cached.m_Offset, &tm);
    } else {
        if (!CallLocaltime(unixSeconds, &tm))
            return false;
        struct tm first, last;
        const int64_t start = quarter * kQuarterSeconds;
        // The offset is kept only if both ends of the quarter and the requested time agree on it.
        // Otherwise the old entry stays, and this call still returns what localtime_r gave.
        if (quarter > INT64_MIN / kQuarterSeconds + 1 && quarter < INT64_MAX / kQuarterSeconds - 1 &&
            CallLocaltime(start, &first) && CallLocaltime(start + kQuarterSeconds - 1, &last) &&
            AsUtcSeconds(first) - start == AsUtcSeconds(last) - (start + kQuarterSeconds - 1) &&
            AsUtcSeconds(tm) - unixSeconds == AsUtcSeconds(first) - start) {
            cached.m_Quarter = quarter;
            cached.m_Offset = AsUtcSeconds(first) - start;
        }
    }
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

// The source gives up its handle, so its destructor does not close the library now held here.
CLibrary::CLibrary(CLibrary&& other) noexcept : m_Module(other.m_Module) { other.m_Module = nullptr; }

CLibrary& CLibrary::operator=(CLibrary&& other) noexcept {
    // Without this test, assigning an object to itself would close its own library.
    if (this != &other) {
        Free();
        m_Module = other.m_Module;
        other.m_Module = nullptr;
    }
    return *this;
}

// The library held before is released even if the new one fails to load. Every dlopen failure is
// reported as file not found.
uint32_t CLibrary::Load(const CString& path) {
    Free();
    std::string native = path.ToUtf8();
    for (auto& c : native) {
        if (c == '\\')
            c = '/';
    }
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the library's symbols from serving libraries loaded later.
    m_Module = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_Module ? kErrorSuccess : kErrorFileNotFound;
}

void* CLibrary::Resolve(const char* name) const { return m_Module ? ::dlsym(m_Module, name) : nullptr; }

// Clearing the handle makes repeated calls harmless, as when the destructor follows an explicit
// Free.
void CLibrary::Free() {
    if (m_Module) {
        ::dlclose(m_Module);
        m_Module = nullptr;
    }
}
