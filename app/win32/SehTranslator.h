// Turning structured exceptions into CSEHException on the threads that ask for it.
#pragma once

#include <windows.h>

/// Builds a CSEHException from the code and copies of the record and context, and throws it.
[[noreturn]] void SehTranslator(unsigned int code, EXCEPTION_POINTERS* pointers);

/// Turns the hardware exceptions of the calling thread (access violations, divisions by zero,
/// illegal instructions, in-page errors, floating-point faults) that happen in the program's own
/// code into a CSEHException thrown at the faulting instruction. A stack overflow is never turned
/// into an exception: there is no stack left to handle it on, so it goes to the crash filter. Code
/// that should catch such exceptions is built with -fnon-call-exceptions. False when the
/// translation cannot be installed.
bool InstallSehTranslator();
/// Stops the translation on the calling thread.
void RemoveSehTranslator();

/// The translation for the life of a scope (a worker thread's body).
class CSehTranslatorScope {
public:
    CSehTranslatorScope() : m_Installed(InstallSehTranslator()) {}
    ~CSehTranslatorScope() {
        if (m_Installed)
            RemoveSehTranslator();
    }
    CSehTranslatorScope(const CSehTranslatorScope&) = delete;
    CSehTranslatorScope& operator=(const CSehTranslatorScope&) = delete;

private:
    bool m_Installed;
};
