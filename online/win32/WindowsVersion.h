// The Windows name the installation ping reports.
#pragma once

#include "platform/String.h"

/// The name of the system's true version (RtlGetVersion): "Windows2000", "WindowsXP", "Windows2003",
/// "Vista", "Windows7", "Windows8", "windows10"; false and empty for any other.
bool GetWindowsVersionName(CString* name);
