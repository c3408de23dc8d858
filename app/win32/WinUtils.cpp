// Windows-only shared helpers.
#include "app/win32/WinUtils.h"

#include "app/LangFile.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/Library.h"

#include <shellapi.h>

#include <vector>

namespace {

/// The media framework's error texts are at most this long, terminator included.
constexpr DWORD kMediaErrorTextLength = 160;
/// Registry values of the folders hold at most this many characters.
constexpr DWORD kRegistryPathLength = 260;

using AMGetErrorTextWFn = DWORD(WINAPI*)(HRESULT, LPWSTR, DWORD);

CString SystemFolderFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return CString();
    return CString::FromW(folder) + u"\\" + CString::FromW(name);
}

} // namespace

CString GetFileVersionText(const CString& path) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.W(), &ignored);
    if (size == 0)
        return CString();
    std::vector<uint8_t> data(size);
    if (!::GetFileVersionInfoW(path.W(), 0, size, data.data()))
        return CString();
    void* block = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(data.data(), L"\\", &block, &length) || !block || length < sizeof(VS_FIXEDFILEINFO))
        return CString();
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    return FormatText(u"%d.%d.%d.%d", static_cast<int>(HIWORD(info->dwFileVersionMS)),
                      static_cast<int>(LOWORD(info->dwFileVersionMS)),
                      static_cast<int>(HIWORD(info->dwFileVersionLS)),
                      static_cast<int>(LOWORD(info->dwFileVersionLS)));
}

CString GetOwnFileVersion() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return CString();
    return GetFileVersionText(CString::FromW(path));
}

CString GetAppVersion() {
    return GetOwnFileVersion();
}

bool WaitWithMessagePump(HANDLE handle, DWORD timeoutMs, bool pump) {
    const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    bool signalled = false;
    if (handle && !pump) {
        signalled = ::WaitForSingleObject(handle, timeoutMs) == WAIT_OBJECT_0;
    } else if (handle) {
        // One deadline for the whole wait: steady input must not keep the wait alive for ever.
        const ULONGLONG start = ::GetTickCount64();
        for (;;) {
            DWORD remaining = INFINITE;
            if (timeoutMs != INFINITE) {
                const ULONGLONG elapsed = ::GetTickCount64() - start;
                if (elapsed >= timeoutMs)
                    break;
                remaining = static_cast<DWORD>(timeoutMs - elapsed);
            }
            // Messages already queued count as input too, not only those that arrive later.
            const DWORD r =
                ::MsgWaitForMultipleObjectsEx(1, &handle, remaining, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            if (r == WAIT_OBJECT_0) {
                signalled = true;
                break;
            }
            if (r != WAIT_OBJECT_0 + 1)
                break;
            bool quit = false;
            MSG msg;
            // The deadline is checked between messages too: a flood that refills the queue as fast as
            // it is drained would otherwise keep this loop from ever seeing it.
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    // The quit belongs to the caller's message loop: hand it back.
                    ::PostQuitMessage(static_cast<int>(msg.wParam));
                    quit = true;
                    break;
                }
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
                if (timeoutMs != INFINITE && ::GetTickCount64() - start >= timeoutMs)
                    break;
            }
            if (quit)
                break;
        }
    }
    ::SetCursor(previous);
    return signalled;
}

CString GetDirectShowErrorText(HRESULT hr) {
    CString text = GetLangText(u"ErrMsgHint");
    wchar_t buffer[kMediaErrorTextLength] = {};
    DWORD n = 0;
    CLibrary quartz;
    const CString quartzPath = SystemFolderFile(L"quartz.dll");
    if (!quartzPath.IsEmpty() && quartz.Load(quartzPath) == 0) {
        if (auto getText = quartz.ResolveAs<AMGetErrorTextWFn>("AMGetErrorTextW"))
            n = getText(hr, buffer, kMediaErrorTextLength);
    }
    if (n > 0 && n < kMediaErrorTextLength)
        text += CString::FromW(buffer);
    else
        text += GetLangText(u"UnknowCode");
    return text;
}

void OpenUrlInBrowser(const CString& address, HWND owner) {
    const HINSTANCE r = ::ShellExecuteW(owner, L"open", address.W(), nullptr, nullptr, SW_SHOWMAXIMIZED);
    if (reinterpret_cast<INT_PTR>(r) <= 32)
        ::ShellExecuteW(owner, L"open", L"iexplore.exe", address.W(), nullptr, SW_SHOWMAXIMIZED);
}

CString GetSiblingProductPath(int kind) {
    const wchar_t* key = nullptr;
    const char16_t* program = nullptr;
    if (kind == 1) {
        key = L"SOFTWARE\\OrkuPelmoranda";
        program = u"\\pelmoranda.exe";
    } else if (kind == 2) {
        key = L"SOFTWARE\\OrkuOstrevine";
        program = u"\\Ostrevine.exe";
    } else {
        return CString();
    }
    wchar_t folder[kRegistryPathLength] = {};
    DWORD bytes = sizeof(folder);
    // RRF_RT_REG_SZ makes the system check the type and terminate the text.
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, L"Path", RRF_RT_REG_SZ, nullptr, folder, &bytes) !=
        ERROR_SUCCESS)
        return CString();
    const CString path = CString::FromW(folder) + program;
    return FileExists(path) ? path : CString();
}

BOOL RunProcessAndWait(const CString& programPath, const CString& commandLine) {
    // The command line must be writable: the system may change it in place.
    std::vector<wchar_t> line(commandLine.W(), commandLine.W() + commandLine.GetLength() + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const BOOL started = ::CreateProcessW(programPath.W(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                          nullptr, &startup, &process);
    if (!started)
        return FALSE;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return started;
}
