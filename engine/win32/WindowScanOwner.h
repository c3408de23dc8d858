// CWindowScanOwner: the scan owner that is a window; messages are posted to it.
#pragma once

#include "engine/scan/ScanHandOver.h"
#include "engine/win32/WindowPoster.h"

#include <windows.h>


/// Posts the engine's messages to a window with PostMessageW; found files, hits and message-box
/// requests wait in the hand-over lists that the window's thread drains. The engine holds the owner
/// by shared ownership, so a worker that outlives the window still has something to post to:
/// after Detach every post fails and its record is freed at once.
class CWindowScanOwner : public CScanHandOver {
public:
    explicit CWindowScanOwner(HWND window) : m_Poster(window) {}

    /// The window is going away; later posts fail with kGone.
    void Detach() { m_Poster.Detach(); }
    HWND GetWindow() const { return m_Poster.GetWindow(); }

    // Called on the workers.
    EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    EPostResult PostScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) override;
    /// Posted as well: a worker that sent to a window whose thread is waiting for it would stall
    /// until that wait gives up, and a post keeps the order of everything else the worker posts.
    EPostResult SendScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) override;

private:
    CWindowPoster m_Poster;
};

/// The receiver's side of WM_SCAN_PROGRESS: takes the record the message carries, to be freed
/// whether the window shows the report or drops it.
inline std::unique_ptr<tagScanProgress> TakeScanProgress(WPARAM wParam) {
    return std::unique_ptr<tagScanProgress>(reinterpret_cast<tagScanProgress*>(wParam));
}
