// The shared state of a dialog's download.
#include "online/win32/DownloadJob.h"

// The worker's posts and the dialog's Detach take the same lock, so once Detach returns no later
// post can use the window handle.
void CDownloadJob::Detach() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Window = nullptr;
}

void CDownloadJob::Post(UINT message, WPARAM wParam) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Window)
        ::PostMessageW(m_Window, message, wParam, 0);
}

int CDownloadJob::OnProgress(int, int, uint64_t done, uint64_t total) {
    if (m_Cancelled)
        return 1;
    const int percent = DownloadPercent(done, total);
    if (percent != m_LastPercent) {
        m_LastPercent = percent;
        Post(WM_DOWNLOAD_PROGRESS, static_cast<WPARAM>(percent));
    }
    return 0;
}

int DownloadPercent(uint64_t done, uint64_t total) {
    // Avoids dividing by zero; an empty total counts as complete.
    if (total == 0)
        return 100;
    const float percent = static_cast<float>(done) / static_cast<float>(total) * 100.0f;
    return percent >= 100.0f ? 100 : percent <= 0.0f ? 0 : static_cast<int>(percent);
}
