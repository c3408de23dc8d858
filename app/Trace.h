// Trace and log: formatted lines to the debugger output, and time-stamped lines to the debug log.
#pragma once

#include "platform/Format.h"

#include <string>

/// Sends a finished text to the debugger output, or to the listener when one is set.
void TraceDebugText(const char16_t* text);
/// Sends traces to listener in place of the debugger output (the headless driver prints them, tests
/// read them); null restores the debugger output. Set it before any worker starts.
void SetTraceListener(void (*listener)(const char16_t* text));
/// Appends a finished text as one log line (see AppendLogLine).
void AppendLogText(const char16_t* text);

/// Whether a trace goes anywhere (a listener, or a debugger output that is read).
bool IsTraceWanted();

/// Sends one formatted text (at most 511 characters) to the debugger output. No newline is added.
/// Nothing is formatted when no one reads it: the window reader traces every move.
template <class... A> void TraceDebug(const char16_t* format, const A&... args) {
    if (!IsTraceWanted())
        return;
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
/// The bytes of one log line: "hh:mm:ss-", the text in the ANSI code page and CR LF, the text cut
/// (never inside a character) so that the line with its terminator fits 528 bytes.
std::string BuildLogLine(int hour, int minute, int second, const CString& text);
