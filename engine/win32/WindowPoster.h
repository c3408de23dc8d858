// CWindowPoster: posts messages from worker threads to a window that may detach itself first.
#pragma once

#include "engine/FileItem.h"
#include "engine/ScanOwner.h"

#include <windows.h>

#include <memory>
#include <mutex>

/// The one way workers post to a window. The lock is held while posting, so that once Detach has
/// returned no post lands on the window any more. Every call is safe from any thread.
class CWindowPoster {
public:
    explicit CWindowPoster(HWND window) : m_Window(window) {}

    /// The window is going away; later posts fail with kGone.
    void Detach();
    HWND GetWindow() const;

    /// kPosted; kBusy when the window's queue is full; kGone after Detach or once the window is gone.
    EPostResult Post(UINT message, WPARAM wParam, LPARAM lParam);
    /// Posts a progress record as the message's wParam: the window owns it once it is posted, and
    /// it is freed here on any other result. A null record is refused.
    EPostResult PostProgress(UINT message, std::unique_ptr<tagScanProgress> record, LPARAM lParam);

private:
    mutable std::mutex m_Lock;
    HWND m_Window;
};
