// CWindowScanOwner: posting the engine's messages to a window.
#include "engine/win32/WindowScanOwner.h"

#include "app/WindowMessages.h"

// Forwards the engine's messages to m_Poster, keeping progress records apart from plain messages
// because a record has an owner.
static_assert(kWmUserBase == WM_USER, "the custom messages are numbered from WM_USER");

EPostResult CWindowScanOwner::PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Refused because a bare wParam has no owner to free the record if the post fails;
    // PostScanProgress carries it in a unique_ptr.
    if (MessageHandsOverRecord(message))
        return EPostResult::kRefused;
    return m_Poster.Post(message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

EPostResult CWindowScanOwner::PostScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) {
    return m_Poster.PostProgress(WM_SCAN_PROGRESS, std::move(record), static_cast<LPARAM>(lParam));
}

EPostResult CWindowScanOwner::SendScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) {
    return PostScanProgress(std::move(record), lParam);
}
