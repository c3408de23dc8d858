// CRecoverProgressState: the latest progress of a recovery, kept for the dialog to read at its own pace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

/// What the recovery dialog shows: the item in progress, the item count and the bar.
struct tagRecoverProgressView {
    size_t m_Index = 0;   ///< of the item in progress, from 0
    size_t m_Count = 0;   ///< 0 until the first item starts
    int m_PerMille = 0;   ///< of the item in progress, 0 to 1000
    uint64_t m_Items = 0; ///< how many items have started so far (tells a new item from the same one)
};

/// The bar of a run: the items before the one in progress and that item's share, in per mille of the
/// run. A run of one item shows that item's own bar; a run of 50,000 small files, whose own bars
/// never stay long enough to be seen, still fills.
int RunBarValue(const tagRecoverProgressView& view);

/// A worker posting one message per file and per chunk floods the dialog's queue on a large run:
/// the queue's posted messages go before input and painting, so the dialog stops drawing and Stop
/// waits behind thousands of them. The worker's reports land here instead, and the dialog's timer
/// takes the latest one; every report but the latest may be lost, which is all a display needs.
class CRecoverProgressState {
public:
    // Called on the worker.
    /// A WM_RECOVER_PROGRESS report: a count (lParam) other than 0 starts item wParam of it, with the
    /// bar at 0; a count of 0 sets the bar of the item in progress to wParam per mille (cut to 1000).
    void Report(uintptr_t wParam, intptr_t lParam);

    // Called on the user-interface thread.
    /// The latest state; false (out untouched) when nothing was reported since the last call.
    [[nodiscard]] bool TakeChanged(tagRecoverProgressView* out);

private:
    std::mutex m_Lock;
    tagRecoverProgressView m_View;
    bool m_Changed = false;
};
