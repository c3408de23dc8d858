// Trace and log.
#include "app/Trace.h"

#include "app/AppGlobals.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"
#include "platform/OutputFile.h"
#include "platform/System.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr size_t kLogLineBytes = 528; // the line buffer, terminator included

std::atomic<void (*)(const char16_t*)> g_TraceListener{nullptr};

CMutex* LogLock() {
    static CMutex lock;
    return &lock;
}

} // namespace

void TraceDebugText(const char16_t* text) {
    if (auto* listener = g_TraceListener.load(std::memory_order_acquire))
        listener(text);
    else
        DebugOutput(CString(text));
}

bool IsTraceWanted() {
    return g_TraceListener.load(std::memory_order_acquire) != nullptr || IsDebugOutputWanted();
}

void SetTraceListener(void (*listener)(const char16_t* text)) {
    g_TraceListener.store(listener, std::memory_order_release);
}

CString GetLogFilePath() {
    return MakeDataPath(u"ftlog.log");
}

std::string BuildLogLine(int hour, int minute, int second, const CString& text) {
    char stamp[16];
    std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d-", hour % 100, minute % 100, second % 100);
    std::string line = stamp;
    const size_t room = kLogLineBytes - line.size() - 3; // CR LF and the terminator
    std::string ansi = WideToAnsi(text);
    if (ansi.size() > room) {
        // Too long: take whole characters while they fit, each converted on its own, so that a cut
        // never splits a double-byte character whatever the code page.
        ansi.clear();
        const std::u16string_view units = text.View();
        for (size_t i = 0; i < units.size();) {
            size_t n = 1;
            if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                units[i + 1] <= 0xDFFF)
                n = 2;
            const std::string one = WideToAnsi(CString(units.substr(i, n)));
            if (one.size() > room - ansi.size())
                break;
            ansi += one;
            i += n;
        }
    }
    line += ansi;
    line += "\r\n";
    return line;
}

void AppendLogText(const char16_t* text) {
    if (!g_DebugMode || g_DataDir.IsEmpty())
        return;
    const tagLocalTime now = GetLocalTimeNow();
    const std::string line = BuildLogLine(now.hour, now.minute, now.second, CString(text));
    // One lock, so two threads logging at once keep both lines.
    CMutexLock hold(*LogLock());
    COutputFile file;
    if (file.Create(GetLogFilePath(), COutputFile::Mode::kAppend) != 0)
        return;
    (void)file.Write(line.data(), static_cast<uint32_t>(line.size()));
    file.Close();
}
