// IResultsPageHost: what the results page asks of the main window that owns it.
#pragma once

#include "engine/scan/ScanHandOver.h"
#include "ui/results/FilterKeys.h"
#include "ui/results/ResultRows.h"

#include <cstdint>

/// The main window's side of the results page: its timer, its messages to itself, the busy picture,
/// the three tree windows, the result list, the running scan and its message boxes. Every call is on
/// the user-interface thread.
class IResultsPageHost {
public:
    virtual ~IResultsPageHost() = default;

    // The window.
    /// Starts (every 1000 ms) or kills the fill timer, id 350.
    virtual void SetFillTimer(bool running) = 0;
    virtual void PostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    /// The window's outer size, for a layout asked with no size.
    virtual void GetWindowSize(int* width, int* height) = 0;
    /// No dialog stands over the main window (it is its own last active pop-up).
    virtual bool IsFrontmost() = 0;
    /// The information box of a "Message" key.
    virtual void ShowInfoMessage(const char16_t* key) = 0;
    /// The thumbnail worker and the delayed check are told to stop and waited for, pumping messages.
    virtual void WaitForHelperThreads() = 0;
    /// The deep scan's opened source is closed.
    virtual void CloseSource() = 0;
    virtual void SetWaitCursor(bool wait) = 0;
    /// The clock of the status line's throttle, in milliseconds.
    virtual uint64_t GetTickMs() = 0;

    // The busy picture over the empty page of "ScanTab".
    virtual bool IsBusyVisible() = 0;
    virtual void ShowBusy(bool show) = 0;
    /// Starts (Draw) or stops the picture's animation.
    virtual void AnimateBusy(bool run) = 0;

    // The tree windows, by kind (type, folder, date).
    virtual void ShowTree(EFilterKind kind, bool show) = 0;
    virtual bool IsTreeVisible(EFilterKind kind) = 0;
    virtual void MoveTree(EFilterKind kind, int x, int y, int width, int height) = 0;
    /// The model of a tree learns the view's caret (keyboard moves included).
    virtual void SyncTreeCaret(EFilterKind kind) = 0;

    // The result list "listFile".
    virtual IResultRows* GetRows() = 0;
    virtual IResultListSink* GetSink() = 0;
    virtual void RemoveAllRows() = 0;

    // The running scan: the lost-partition scanner in mode 5, the scan engine otherwise.
    /// Where the workers hand their items over.
    virtual CScanHandOver* GetHandOver() = 0;
    virtual void PauseScan() = 0;
    virtual void ResumeScan() = 0;
    /// The user's stop (bounded wait); the end arrives as WM_SCAN_FINISHED.
    virtual void StopScan() = 0;
    /// Sets the scan engine's stop flag (the deep scan's pause button ends it).
    virtual void SetScanStopFlag() = 0;
    /// After WM_SCAN_FINISHED: joins the worker (bounded). True when it has ended, so that nothing
    /// more will be handed over.
    virtual bool JoinScan() = 0;
    /// Whether a worker is still running (one that outlived the join's bound).
    virtual bool IsScanRunning() = 0;
};
