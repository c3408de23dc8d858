// CRecoverProcessDlg: the modal dialog in which checked results are written to the chosen destination.
#pragma once

#include "ui/win32/SkinDialog.h"
#include "engine/deepscan/DeepScanHit.h"
#include "engine/deepscan/HitCarver.h"
#include "engine/recovery/RecoverProgressState.h"
#include "engine/recovery/RecoverWorker.h"
#include "engine/win32/WindowScanOwner.h"
#include "platform/RawFile.h"

#include <atomic>
#include <memory>
#include <vector>

/// What one recovery writes: found files through the recovery worker (modes 1 to 5), or deep-scan
/// hits carved from the scanned source (mode 6). Items are borrowed from the main window's lists,
/// which stay untouched until the dialog has gone (its destructor waits for the worker).
struct tagRecoverDialogJob {
    tagRecoverRequest m_Request;               ///< modes 1 to 5 (its destination serves mode 6 too)
    bool m_DeepScan = false;
    std::vector<const tagDeepScanHit*> m_Hits; ///< mode 6, in list order
    std::unique_ptr<CRawFile> m_HitSource;     ///< mode 6: the scanned source, opened read-only
    bool m_PerExtension = false;               ///< mode 6: one sub-folder per extension
};

/// How a run of the dialog ended, read by the main window after the modal run.
struct tagRecoverDialogResult {
    uint32_t m_Written = 0;   ///< files written completely
    bool m_SourceGone = false; ///< the scanned source could not be read any more
};

/// Laid out by "dlg_recovering": "recoverProgress" (per mille of the file in progress), "FileCount",
/// "FileName", "btnStop" and the caption's "btnClose". "windowinit" starts one worker. Every way of
/// closing (Stop, the close button, Esc, Alt+F4, the system menu) asks the worker to stop; the
/// window goes only once the worker has ended, so the borrowed lists are never read after it.
class CRecoverProcessDlg : public CSkinDialog<> {
public:
    explicit CRecoverProcessDlg(tagRecoverDialogJob job);
    /// Stops and joins a worker still running (a window that failed to open).
    ~CRecoverProcessDlg() override;

    const tagRecoverDialogResult& GetResult() const { return m_Result; }

    void Notify(DuiLib::tagNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;

protected:
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    class COwner;

    void StartRecover();
    /// The user's stop (or a recoverer's WM_RECOVER_STOP): the copy in progress ends at its next
    /// chunk and deletes its output, the run ends at the next item.
    void StopRecover();
    /// Shows the worker's latest progress, when it changed since the last look.
    void ShowLatestProgress();
    void OnWorkerEnded();
    void ShowRequestedBoxes();
    void RunCarve();
    void WriteTestDump();

    tagRecoverDialogJob m_Job;
    std::shared_ptr<COwner> m_Owner;
    uint64_t m_ShownItems = 0; ///< items started as the texts last showed
    std::unique_ptr<CRecoverWorker> m_Worker;
    /// Mode 6: the carve's thread, its stop flag and its written count.
    std::unique_ptr<CThread> m_CarveThread;
    std::atomic<int> m_CarveStop{0};
    tagCarveStats m_CarveStats;
    tagRecoverDialogResult m_Result;
    bool m_Started = false;
    bool m_Stopping = false;
    bool m_WorkerEnded = false;
    bool m_InBox = false;
    bool m_CloseAfterBox = false;
};
