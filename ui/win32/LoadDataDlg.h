// CLoadDataDlg: the modal dialog that reads a scan-result file back into the main window.
#pragma once

#include "engine/resultfile/LoadResultWorker.h"
#include "ui/win32/ResultFileDlg.h"

#include <memory>

/// Laid out by "dlg_loaddata.xml" ("LoadProgress", "Hint", "btnStop", "btnClose"). The found files
/// or hits go to the main window's hand-over; the loaded state (mode, source, its open handle) goes
/// to the main window in a posted GetLoadedResultMessage(), ahead of the load's WM_SCAN_FINISHED.
class CLoadDataDlg : public CResultFileDlg {
public:
    CLoadDataDlg(std::shared_ptr<CWindowScanOwner> mainWindow, const CString& path, int viewMode);
    ~CLoadDataDlg() override;

protected:
    bool StartWorker() override;
    void StopWorker() override;
    void OnWorkerEnded() override;

private:
    std::shared_ptr<CWindowScanOwner> m_MainWindow;
    CString m_Path;
    int m_ViewMode;
    std::unique_ptr<CLoadResultWorker> m_Worker;
};

/// To the main window: wParam a tagLoadedResult the receiver frees (null when the load failed in
/// a way that clears all results), lParam 0. Taken from the block 390-419 of app/win32/ResourceIds.h.
UINT GetLoadedResultMessage();
