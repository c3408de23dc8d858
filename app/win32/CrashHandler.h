// The crash path: the process-wide filter that writes the minidump "Tmp.dll" and tells the user.
#pragma once

#include <windows.h>

/// The code the crash box shows for a C++ exception that no handler caught.
constexpr DWORD kUncaughtCppExceptionCode = 0xE0435058;

/// The unhandled-exception filter. The first crashing thread writes the dump "Tmp.dll" beside the
/// program from a helper thread (the crashing thread's stack may be gone), then shows the box
/// "程序发生异常崩溃( code:%x address:%x )" with the caption "except"; a thread that crashes
/// meanwhile waits. Returns 1: the process ends without the system's report.
LONG WINAPI CrashExceptionFilter(EXCEPTION_POINTERS* pointers);

/// Installs CrashExceptionFilter for the process, and routes a C++ exception that no handler
/// catches (std::terminate) into the same path. Call once, first thing.
void InstallCrashHandler();

/// Writes a normal minidump of the process with the given thread's exception to path; false when
/// the file cannot be created or written.
bool WriteCrashDump(const wchar_t* path, EXCEPTION_POINTERS* pointers, DWORD threadId);

/// The dump's path: the program's folder and "Tmp.dll".
const wchar_t* GetCrashDumpPath();
