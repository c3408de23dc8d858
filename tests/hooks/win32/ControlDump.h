// The test build's control dump: one line per control of a window, for the end-to-end tests.
#pragma once

#include "dui/core/PaintManagerUI.h"

#include <windows.h>

#include <vector>

/// The registered message a test sends to a window to have it write its dump.
UINT GetControlDumpMessage();

/// Writes, to the file the environment variable DRAVOLIN_CONTROL_DUMP names, the extra lines and
/// then one line per control: name, class, screen rectangle, visible, enabled, text, tab-separated.
void WriteControlDump(DuiLib::CPaintManagerUI& manager, HWND window, const std::vector<CString>& extra);
