// Trace and log: formatted lines to the debugger output, and time-stamped lines to the debug log.
#pragma once

#include "platform/Format.h"

#include <string>

/// Sends a finished text to the debugger output.
void TraceDebugText(const char16_t* text);
/// Appends a finished text as one log line (see AppendLogLine).
void AppendLogText(const char16_t* text);

/// Sends one formatted text (at most 511 characters) to the debugger output. No newline is added.
template <class... A> void TraceDebug(const char16_t* format, const A&... args) {
    char16_t buffer[512];
    FormatTextTo(buffer, 512, format, args...);
    TraceDebugText(buffer);
}

/// Appends "hh:mm:ss-text" with CR LF to the log file of the data folder. Only with "/debug": the
/// program writes no file of its own that the user did not ask for, least of all on a volume that
/// may hold the files being recovered.
template <class... A> void AppendLogLine(const char16_t* format, const A&... args) {
    char16_t buffer[512];
    FormatTextTo(buffer, 512, format, args...);
    AppendLogText(buffer);
}

/// The log file's path: "ftlog.log" in the data folder.
CString GetLogFilePath();
/// The bytes of one log line for a text, cut so that the line with CR LF and terminator fits 528
/// bytes, never inside a double-byte character; shared with the tests.
std::string BuildLogLine(int hour, int minute, int second, const std::string& ansiText);
