// CDownloadJob: what a dialog's download worker shares with its dialog. The worker never touches the
// dialog: it posts the progress and the end to the dialog's window while the dialog is attached, and
// the dialog detaches before it goes, so a worker that outlives its dialog posts nowhere.
#pragma once

#include "app/WindowMessages.h"
#include "online/DownLoadCallBack.h"

#include <windows.h>

#include <atomic>
#include <mutex>

class CDownloadJob : public IDownLoadCallBack {
public:
    explicit CDownloadJob(HWND window) : m_Window(window) {}

    // Called on the user-interface thread.
    void Detach();
    void Cancel() { m_Cancelled = true; }

    // Called on the worker.
    bool IsCancelled() const { return m_Cancelled; }
    void Post(UINT message, WPARAM wParam);
    int OnStatus(int) override { return 0; }
    int OnStart(const CString&, uint64_t) override { return 0; }
    /// 1 once cancelled; otherwise posts the percent done when it changed.
    int OnProgress(int failed, int reserved, uint64_t done, uint64_t total) override;
    int OnFinish() override { return 0; }

private:
    std::mutex m_Lock;
    HWND m_Window;
    std::atomic<bool> m_Cancelled{false};
    int m_LastPercent = -1;
};

/// The percent of done in total, computed in single precision, 0 to 100.
int DownloadPercent(uint64_t done, uint64_t total);
