// Windows-only shared helpers: version texts, a wait that keeps windows alive, the browser, the
// sibling products, child processes and the media framework's error texts.
#pragma once

#include "platform/String.h"

#include <windows.h>

/// The version "%d.%d.%d.%d" of the file's version resource (the high and low words of the file
/// version's most significant part, then of its least significant part); empty without one.
CString GetFileVersionText(const CString& path);
/// The version of the program's own file; empty when it has no version resource.
CString GetOwnFileVersion();
/// The running version the update service is told; the same text as GetOwnFileVersion.
CString GetAppVersion();

/// Waits for handle under the wait cursor. Without pumping it waits once. With pumping it also
/// dispatches the thread's messages while it waits, within one deadline that input does not move;
/// a WM_QUIT ends the wait and is posted again for the caller's loop. True when the handle was
/// signalled; false for a null handle, the time-out, a failed wait or a quit.
bool WaitWithMessagePump(HANDLE handle, DWORD timeoutMs, bool pump);

/// The language text "ErrMsgHint" followed by the media framework's text of hr (at most 160
/// characters), or by the language text "UnknowCode" when the framework has none.
CString GetDirectShowErrorText(HRESULT hr);

/// Opens address with the shell verb "open", maximised; when that fails, "iexplore.exe" with the
/// address as its parameter.
void OpenUrlInBrowser(const CString& address, HWND owner);

/// The installed sibling product's program (kind 1 the Android product, 2 the iPhone product) when
/// its registered folder holds it; empty otherwise, also for another kind.
CString GetSiblingProductPath(int kind);

/// Starts the program with the command line (no inherited handles, default environment and
/// folder), waits without limit for it to end and returns whether it started.
BOOL RunProcessAndWait(const CString& programPath, const CString& commandLine);
