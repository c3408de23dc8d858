// g_RecoverMode: the recovery mode the user chose, which selects the scan and the pages.
#pragma once

#include <atomic>

constexpr int kRecoverModeNone = 0;
constexpr int kRecoverModeDeleted = 1;
constexpr int kRecoverModeFormatted = 2;
constexpr int kRecoverModeRemovable = 3;
constexpr int kRecoverModeRecycleBin = 4;
constexpr int kRecoverModeLostPartition = 5;
constexpr int kRecoverModeDeepScan = 6;

/// Set by the mode buttons and the scan-result loader on the user-interface thread; 0 until the
/// first mode is chosen. Scans copy it when they start.
extern std::atomic<int> g_RecoverMode;
