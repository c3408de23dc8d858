// The close request between two instances.
#include "app/win32/CloseRequest.h"

UINT GetCloseRequestMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"DravolinCloseRequest");
    return message;
}

bool RequestInstanceClose(HWND window, DWORD timeoutMs) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    HANDLE process = processId ? ::OpenProcess(SYNCHRONIZE, FALSE, processId) : nullptr;
    if (!::PostMessageW(window, GetCloseRequestMessage(), 0, 0)) {
        if (process)
            ::CloseHandle(process);
        return !::IsWindow(window);
    }
    bool ended = false;
    if (process) {
        ended = ::WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
        ::CloseHandle(process);
    } else {
        // Without a handle on the process, the window going away is the best sign there is.
        const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
        while (::IsWindow(window) && ::GetTickCount64() < deadline)
            ::Sleep(50);
        ended = !::IsWindow(window);
    }
    return ended;
}
