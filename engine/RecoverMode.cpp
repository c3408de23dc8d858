// The process-wide recovery mode.
#include "engine/RecoverMode.h"

std::atomic<int> g_RecoverMode{kRecoverModeNone};
