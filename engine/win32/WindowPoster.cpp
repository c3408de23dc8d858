// CWindowPoster: posting to a window that may detach itself.
#include "engine/win32/WindowPoster.h"

void CWindowPoster::Detach() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Window = nullptr;
}

HWND CWindowPoster::GetWindow() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Window;
}

EPostResult CWindowPoster::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Window)
        return EPostResult::kGone;
    if (::PostMessageW(m_Window, message, wParam, lParam))
        return EPostResult::kPosted;
    // A window that still exists has a full queue (ERROR_NOT_ENOUGH_QUOTA); one that does not is gone.
    return ::IsWindow(m_Window) ? EPostResult::kBusy : EPostResult::kGone;
}

EPostResult CWindowPoster::PostProgress(UINT message, std::unique_ptr<tagScanProgress> record, LPARAM lParam) {
    if (!record)
        return EPostResult::kRefused;
    const EPostResult result = Post(message, reinterpret_cast<WPARAM>(record.get()), lParam);
    if (result == EPostResult::kPosted)
        (void)record.release(); // the window frees it now
    return result;
}
