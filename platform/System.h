// Process-level services of the platform: debugger output, well-known folders, code pages.
#pragma once

#include "platform/String.h"

#include <string>

/// Sends a text to the debugger output (OutputDebugStringW). Natively it goes to standard error
/// only when DRAVOLIN_TRACE is set in the environment, so tests stay quiet.
void DebugOutput(const CString& text);
/// Whether DebugOutput goes anywhere: always on Windows (any listener may read the debugger
/// output); natively only when DRAVOLIN_TRACE is set.
bool IsDebugOutputWanted();
/// Full path of the running program's file.
CString GetProgramPath();
/// The current user's application-data folder, or empty when the system does not give it.
CString GetAppDataFolder();
/// The temporary folder, ending with a path separator.
CString GetTempFolder();
/// The path separator of the system: "\" on Windows, "/" natively.
char16_t PathSeparator();
/// Text in the ANSI code page (Windows) or UTF-8 (natively).
std::string WideToAnsi(const CString& text);
CString AnsiToWide(const std::string& text);
/// Text in a given Windows code page (936, 1252, 65001 ...). Natively 65001 and ASCII only.
CString CodePageToWide(unsigned codePage, const std::string& text);
/// An environment variable, or empty.
CString GetEnvironmentText(const char* name);
