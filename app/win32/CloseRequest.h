// Asking a running instance of the program to close, as "/uninstall" does before the uninstaller runs.
#pragma once

#include <windows.h>

/// The registered message a running main window takes as "close the way the user would": it closes
/// unless a modal window of its own is open (a recovery, a scan result being saved), in which case
/// it comes to the front and stays.
UINT GetCloseRequestMessage();

/// Sends the request to the instance's main window and waits up to timeoutMs for its process to
/// end; true when it ended.
bool RequestInstanceClose(HWND window, DWORD timeoutMs);
