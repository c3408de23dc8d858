// The crash path. Everything a crash needs is prepared when the handler is installed: at crash time
// the heap may be damaged, so the filter neither allocates nor formats with the program's texts.
#include "app/win32/CrashHandler.h"

#include "app/win32/SEHException.h"

#include <dbghelp.h>

#include <exception>

namespace {

wchar_t g_DumpPath[MAX_PATH + 16];
volatile LONG g_Crashing = 0;

struct tagCrashJob {
    EXCEPTION_POINTERS* pointers;
    DWORD threadId;
};

DWORD WINAPI WriteDumpAndTell(void* parameter) {
    const auto* job = static_cast<const tagCrashJob*>(parameter);
    WriteCrashDump(g_DumpPath, job->pointers, job->threadId);
    const EXCEPTION_RECORD* record = job->pointers ? job->pointers->ExceptionRecord : nullptr;
    wchar_t text[128];
    ::wsprintfW(text, L"程序发生异常崩溃( code:%x address:%x )", record ? record->ExceptionCode : 0,
                record ? reinterpret_cast<UINT_PTR>(record->ExceptionAddress) : 0);
    ::MessageBoxW(nullptr, text, L"except", MB_OK);
    return 0;
}

[[noreturn]] void EndCrashed(EXCEPTION_POINTERS* pointers) {
    CrashExceptionFilter(pointers);
    ::TerminateProcess(::GetCurrentProcess(), pointers->ExceptionRecord->ExceptionCode);
    for (;;)
        ::Sleep(INFINITE);
}

[[noreturn]] void OnTerminate() {
    // A translated fault that nobody caught crashes as the fault it was, with its own context.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const CSEHException& fault) {
            EXCEPTION_RECORD record = fault.GetRecord();
            CONTEXT context = fault.GetContext();
            EXCEPTION_POINTERS pointers = {&record, &context};
            EndCrashed(&pointers);
        } catch (...) {
        }
    }
    // Any other C++ exception no handler caught: the same path, with the caller's place. The
    // system's context capture is not used: on i686 it walks a frame pointer the code may not keep.
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    context.Eip = static_cast<DWORD>(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
    context.Ebp = static_cast<DWORD>(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    context.Esp = context.Ebp;
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = kUncaughtCppExceptionCode;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    record.ExceptionAddress = __builtin_return_address(0);
    EXCEPTION_POINTERS pointers = {&record, &context};
    EndCrashed(&pointers);
}

} // namespace

const wchar_t* GetCrashDumpPath() {
    return g_DumpPath;
}

bool WriteCrashDump(const wchar_t* path, EXCEPTION_POINTERS* pointers, DWORD threadId) {
    HANDLE file =
        ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = threadId;
    info.ExceptionPointers = pointers;
    info.ClientPointers = FALSE;
    const BOOL written = ::MiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file,
                                             MiniDumpNormal, pointers ? &info : nullptr, nullptr, nullptr);
    ::CloseHandle(file);
    return written != FALSE;
}

LONG WINAPI CrashExceptionFilter(EXCEPTION_POINTERS* pointers) {
    if (::InterlockedCompareExchange(&g_Crashing, 1, 0) != 0) {
        // Another thread is already writing the dump and telling the user; the process ends then.
        for (;;)
            ::Sleep(INFINITE);
    }
    tagCrashJob job = {pointers, ::GetCurrentThreadId()};
    HANDLE helper = ::CreateThread(nullptr, 256 * 1024, &WriteDumpAndTell, &job, 0, nullptr);
    if (helper) {
        ::WaitForSingleObject(helper, INFINITE);
        ::CloseHandle(helper);
    } else {
        // No thread to be had: the crashing thread does it itself, as well as it can.
        WriteDumpAndTell(&job);
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

void InstallCrashHandler() {
    // The dump goes beside the program, whose folder is known before anything else is set up.
    const DWORD n = ::GetModuleFileNameW(nullptr, g_DumpPath, MAX_PATH);
    DWORD cut = 0;
    for (DWORD i = 0; i < n; ++i)
        if (g_DumpPath[i] == L'\\')
            cut = i;
    ::lstrcpyW(g_DumpPath + cut, L"\\Tmp.dll");
    ::SetUnhandledExceptionFilter(&CrashExceptionFilter);
    std::set_terminate(&OnTerminate);
}
