// CShellProcessWin32: the hidden cmd.exe under a CAdbShell, in a job object that ends with it.
#pragma once

#include "phone/AdbChannel.h"

#include <windows.h>

/// cmd.exe from the system folder, started hidden with AutoRun off (/D), delayed expansion off
/// (/V:OFF) and the fixed prompt "$P$G", its standard handles on two anonymous pipes whose parent
/// ends it does not inherit. Every process it starts (adb, nc) belongs to its job, and ending the
/// shell ends exactly those.
class CShellProcessWin32 : public IShellProcess {
public:
    CShellProcessWin32() = default;
    ~CShellProcessWin32() override;
    CShellProcessWin32(const CShellProcessWin32&) = delete;
    CShellProcessWin32& operator=(const CShellProcessWin32&) = delete;

    bool Start() override;
    bool Write(const std::string& bytes) override;
    int Read(char* buffer, int size) override;
    bool IsRunning() override;
    void Terminate() override;
    CString DecodeOutput(const std::string& bytes) override;
    bool EncodeInput(const CString& line, std::string* bytes) override;
    uint32_t GetProcessId() override { return m_ProcessId; }

private:
    void CloseAll();

    HANDLE m_Job = nullptr;
    HANDLE m_Process = nullptr;
    HANDLE m_InputWrite = nullptr; ///< parent's end of the child's standard input
    HANDLE m_OutputRead = nullptr; ///< parent's end of the child's standard output and error
    uint32_t m_ProcessId = 0;
};

/// The text in the ANSI code page, when every character has an exact form there (no best fit, no
/// default character); false otherwise.
bool WideToAnsiExact(const CString& text, std::string* bytes);
/// The default time-out of the phone's command shells: 300 s on Windows XP and 2003 (major version
/// 5), whose adb answers slowly, else 60 s.
int32_t DefaultAdbTimeoutSeconds();
