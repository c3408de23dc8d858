// The phone engine's settings on Windows: its shells, the volume questions and the working folder.
#pragma once

#include "phone/PhoneEngine.h"

/// The engine's configuration for the program folder: shells over the hidden cmd.exe, the volume
/// information and free space of the system, and working copies under the user's application data.
tagPhoneEngineConfig MakeWindowsPhoneEngineConfig(const CString& programFolder);
