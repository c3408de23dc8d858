// CWindowScanOwner: posting the engine's messages to a window.
#include "engine/win32/WindowScanOwner.h"

#include "engine/ScanMessages.h"

static_assert(kWmUserBase == WM_USER, "the custom messages are numbered from WM_USER");

void CWindowScanOwner::Detach() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Window = nullptr;
}

HWND CWindowScanOwner::GetWindow() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Window;
}

EPostResult CWindowScanOwner::Post(uint32_t message, WPARAM wParam, LPARAM lParam) {
    // Held while posting, so that a window detaching itself never sees a post land after Detach.
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Window)
        return EPostResult::kGone;
    if (::PostMessageW(m_Window, message, wParam, lParam))
        return EPostResult::kPosted;
    // A window that still exists has a full queue (ERROR_NOT_ENOUGH_QUOTA); one that does not is gone.
    return ::IsWindow(m_Window) ? EPostResult::kBusy : EPostResult::kGone;
}

EPostResult CWindowScanOwner::PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (MessageHandsOverRecord(message))
        return EPostResult::kRefused;
    return Post(message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

EPostResult CWindowScanOwner::PostScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) {
    if (!record)
        return EPostResult::kRefused;
    const EPostResult result =
        Post(WM_SCAN_PROGRESS, reinterpret_cast<WPARAM>(record.get()), static_cast<LPARAM>(lParam));
    if (result == EPostResult::kPosted)
        (void)record.release(); // the window frees it now
    return result;
}

EPostResult CWindowScanOwner::SendScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) {
    return PostScanProgress(std::move(record), lParam);
}
