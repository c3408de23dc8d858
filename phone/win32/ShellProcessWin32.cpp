// The hidden command interpreter of the adb shell on Windows.
#include "phone/win32/ShellProcessWin32.h"

#include <string>
#include <vector>

namespace {

/// The current environment with PROMPT replaced by the fixed prompt the replies are matched with.
std::vector<wchar_t> MakeEnvironment() {
    std::vector<wchar_t> block;
    if (wchar_t* env = ::GetEnvironmentStringsW()) {
        // The block is a run of zero-terminated strings ended by an empty one, so each step skips
        // a string and its zero.
        for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
            // Windows ignores case in variable names, so "Prompt=$G" is dropped as well.
            if (_wcsnicmp(p, L"PROMPT=", 7) == 0)
                continue;
            block.insert(block.end(), p, p + wcslen(p) + 1);
        }
        ::FreeEnvironmentStringsW(env);
    }
    const wchar_t prompt[] = L"PROMPT=$P$G";
    block.insert(block.end(), prompt, prompt + wcslen(prompt) + 1);
    // The second zero in a row ends the whole block.
    block.push_back(0);
    return block;
}

// Setting the handle to null makes a repeated close harmless; Terminate and CloseAll both close
// the input end.
void CloseHandleIf(HANDLE* h) {
    if (*h) {
        ::CloseHandle(*h);
        *h = nullptr;
    }
}

} // namespace

CShellProcessWin32::~CShellProcessWin32() {
    // Must come before CloseAll, since it needs the job and process handles that CloseAll gives
    // up.
    Terminate();
    CloseAll();
}

void CShellProcessWin32::CloseAll() {
    CloseHandleIf(&m_InputWrite);
    CloseHandleIf(&m_OutputRead);
    CloseHandleIf(&m_Process);
    CloseHandleIf(&m_Job);
}

bool CShellProcessWin32::Start() {
    // Terminate keeps the process handle, so an object that has run one shell refuses to start
    // another.
    if (m_Process)
        return false;
    // Makes the pipe ends inheritable, as the child needs; the parent's own two ends lose the flag
    // again below.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr, errWrite = nullptr;
    // Standard error gets a duplicate of the output end, so both streams arrive through the one
    // pipe that Read drains.
    bool ok = ::CreatePipe(&inRead, &inWrite, &inherit, 0) && ::CreatePipe(&outRead, &outWrite, &inherit, 0) &&
              ::DuplicateHandle(::GetCurrentProcess(), outWrite, ::GetCurrentProcess(), &errWrite, 0, TRUE,
                                DUPLICATE_SAME_ACCESS);
    // The parent's ends stay with the parent: a child that inherited them would keep the pipes open.
    ok = ok && ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0) &&
         ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE job = ok ? ::CreateJobObjectW(nullptr, nullptr) : nullptr;
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        // Closing the last handle to the job ends every process still in it, even when this
        // program dies without calling Terminate.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }
    PROCESS_INFORMATION pi = {};
    if (ok && job) {
        wchar_t system[MAX_PATH] = {};
        const UINT n = ::GetSystemDirectoryW(system, MAX_PATH);
        // The full path keeps a cmd.exe elsewhere on the search path from being started.
        // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too
        // short; both leave cmd empty, and no process is created.
        std::wstring cmd = (n > 0 && n < MAX_PATH) ? std::wstring(system) + L"\\cmd.exe" : std::wstring();
        std::wstring line = L"\"" + cmd + L"\" /D /V:OFF";
        // CreateProcessW may write into its command line, so it gets a modifiable, zero-terminated
        // copy.
        std::vector<wchar_t> mutableLine(line.begin(), line.end());
        mutableLine.push_back(0);
        std::vector<wchar_t> env = MakeEnvironment();
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
        si.hStdInput = inRead;
        si.hStdOutput = outWrite;
        si.hStdError = errWrite;
        // Starting suspended lets the job assignment come before the shell can launch anything of
        // its own. Handle inheritance must be on for the pipe ends to reach the child, and the
        // Unicode flag matches the wchar_t environment block.
        ok = !cmd.empty() &&
             ::CreateProcessW(cmd.c_str(), mutableLine.data(), nullptr, nullptr, TRUE,
                              CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr,
                              &si, &pi);
        if (ok) {
            ::AssignProcessToJobObject(job, pi.hProcess);
            ::ResumeThread(pi.hThread);
            ::CloseHandle(pi.hThread);
        }
    }
    // The child has its ends now (or there is no child): the parent keeps only its own.
    CloseHandleIf(&inRead);
    // If the parent kept a write end open, ReadFile would go on waiting after the child has exited
    // instead of reporting the end.
    CloseHandleIf(&outWrite);
    CloseHandleIf(&errWrite);
    if (!ok) {
        CloseHandleIf(&inWrite);
        CloseHandleIf(&outRead);
        CloseHandleIf(&job);
        return false;
    }
    m_Job = job;
    m_Process = pi.hProcess;
    m_ProcessId = pi.dwProcessId;
    m_InputWrite = inWrite;
    m_OutputRead = outRead;
    return true;
}

// A partial write counts as failure, so true means that the pipe took all the bytes.
bool CShellProcessWin32::Write(const std::string& bytes) {
    if (!m_InputWrite)
        return false;
    DWORD written = 0;
    return ::WriteFile(m_InputWrite, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// Blocks until output arrives; -1 means no pipe or a failed read, as happens once all write ends
// are closed.
int CShellProcessWin32::Read(char* buffer, int size) {
    if (!m_OutputRead)
        return -1;
    DWORD read = 0;
    if (!::ReadFile(m_OutputRead, buffer, static_cast<DWORD>(size), &read, nullptr))
        return -1;
    return static_cast<int>(read);
}

bool CShellProcessWin32::IsRunning() {
    DWORD code = 0;
    return m_Process && ::GetExitCodeProcess(m_Process, &code) && code == STILL_ACTIVE;
}

void CShellProcessWin32::Terminate() {
    // Ending the job also ends what the shell started, while TerminateProcess reaches only cmd.exe
    // itself.
    if (m_Job)
        ::TerminateJobObject(m_Job, 0);
    else if (m_Process)
        ::TerminateProcess(m_Process, 0);
    if (m_Process)
        ::WaitForSingleObject(m_Process, 5000);
    // Nothing writes to the pipe any more; closing our input end lets a blocked read end too.
    CloseHandleIf(&m_InputWrite);
}

CString CShellProcessWin32::DecodeOutput(const std::string& bytes) {
    if (bytes.empty())
        return CString();
    // The first call only measures; the second fills a string of exactly n characters.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0)
        return CString();
    std::wstring text(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return CString::FromW(text.c_str());
}

bool CShellProcessWin32::EncodeInput(const CString& line, std::string* bytes) { return WideToAnsiExact(line, bytes); }

bool WideToAnsiExact(const CString& text, std::string* bytes) {
    // Cleared first, so a false result leaves no earlier bytes behind.
    bytes->clear();
    // Empty text counts as exact; it needs its own case because the conversion call fails for a
    // length of 0.
    if (text.IsEmpty())
        return true;
    BOOL usedDefault = FALSE;
    const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.W(), text.GetLength(), nullptr, 0, nullptr,
                                        &usedDefault);
    if (n <= 0 || usedDefault)
        return false;
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.W(), text.GetLength(), &out[0], n, nullptr, &usedDefault);
    if (usedDefault)
        return false;
    // Code pages without a default character still map some characters by best fit: only a text
    // that converts back to itself is exact.
    const int back = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out.data(), n, nullptr, 0);
    // A failed back conversion gives an empty string here and false below. Otherwise the text must
    // match in full: if "ā" had become "a", the way back would give "a" and the text would be
    // refused.
    std::wstring round(static_cast<size_t>(back > 0 ? back : 0), L'\0');
    if (back <= 0 || ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out.data(), n, &round[0], back) != back ||
        round != std::wstring(text.W(), static_cast<size_t>(text.GetLength())))
        return false;
    *bytes = std::move(out);
    return true;
}

int32_t DefaultAdbTimeoutSeconds() {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL ok = ::GetVersionExW(&info);
#pragma GCC diagnostic pop
    // Version 5.1 gives 300 and 6.1 gives 60; a failed version query also gives 60.
    return ok && info.dwMajorVersion == 5 ? 300 : 60;
}
