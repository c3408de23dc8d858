// Fails on purpose after installing the program's crash handling as its entry does, for the tests
// of the crash path. Modes: "caught" (a fault inside a catch-all handler, which goes on), "fault"
// (an access violation nobody catches), "overflow" (a stack overflow), "throw" (a C++ exception
// nobody catches), "thread" (a fault on a thread without the translation).
#include "app/win32/CrashHandler.h"
#include "app/win32/SEHException.h"
#include "app/win32/SehTranslator.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

volatile int* g_Nowhere = nullptr;

__attribute__((noinline)) void WriteNowhere() {
    *g_Nowhere = 1;
}

__attribute__((noinline)) int Recurse(volatile int depth) {
    // Never true: depth only grows. It keeps the compiler from calling the recursion endless.
    if (depth < 0)
        return 0;
    volatile char pad[4096];
    pad[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + pad[0];
}

DWORD WINAPI FaultOnThread(void*) {
    WriteNowhere();
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    InstallSehTranslator();
    InstallCrashHandler();
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"caught") {
        try {
            WriteNowhere();
        } catch (const CSEHException& e) {
            std::printf("caught %x\n", e.GetCode());
        } catch (...) {
            std::printf("caught something else\n");
        }
        // The thread goes on after the handler, and a second fault is caught the same way.
        try {
            WriteNowhere();
        } catch (...) {
            std::printf("caught again\n");
        }
        std::fflush(stdout);
        return 0;
    }
    if (mode == L"fault")
        WriteNowhere();
    else if (mode == L"overflow") {
        // Even inside a catch-all handler a stack overflow is no exception: it crashes.
        try {
            std::printf("%d\n", Recurse(0));
        } catch (...) {
            std::printf("translated\n");
            return 4;
        }
    } else if (mode == L"throw")
        throw std::runtime_error("nobody catches this");
    else if (mode == L"thread")
        ::WaitForSingleObject(::CreateThread(nullptr, 0, &FaultOnThread, nullptr, 0, nullptr), INFINITE);
    return 2;
}
