// Trace and log.
#include "app/Trace.h"

#include "app/AppGlobals.h"
#include "platform/OutputFile.h"
#include "platform/System.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"

#include <cstdio>

namespace {

constexpr size_t kLogLineBytes = 528; // the line buffer, terminator included
CMutex* LogLock() {
    static CMutex lock;
    return &lock;
}

} // namespace

void TraceDebugText(const char16_t* text) { DebugOutput(CString(text)); }

CString GetLogFilePath() { return MakeDataPath(u"ftlog.log"); }

std::string BuildLogLine(int hour, int minute, int second, const std::string& ansiText) {
    char stamp[16];
    std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d-", hour % 100, minute % 100, second % 100);
    std::string line = stamp;
    const size_t room = kLogLineBytes - line.size() - 3; // CR LF and the terminator
    size_t take = 0;
    // Step over whole characters: a double-byte lead (or a UTF-8 sequence natively) is never split.
    while (take < ansiText.size()) {
        const unsigned char c = static_cast<unsigned char>(ansiText[take]);
        size_t len = 1;
#ifdef _WIN32
        if (c >= 0x81 && c <= 0xFE && take + 1 < ansiText.size())
            len = 2;
#else
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
#endif
        if (take + len > ansiText.size() || take + len > room)
            break;
        take += len;
    }
    line.append(ansiText, 0, take);
    line += "\r\n";
    return line;
}

void AppendLogText(const char16_t* text) {
    if (!g_DebugMode || g_DataDir.IsEmpty())
        return;
    const tagLocalTime now = GetLocalTimeNow();
    const std::string line = BuildLogLine(now.hour, now.minute, now.second, WideToAnsi(CString(text)));
    // One lock, so two threads logging at once keep both lines.
    CMutexLock hold(*LogLock());
    COutputFile file;
    if (file.Create(GetLogFilePath(), COutputFile::Mode::kAppend) != 0)
        return;
    (void)file.Write(line.data(), static_cast<uint32_t>(line.size()));
    file.Close();
}
