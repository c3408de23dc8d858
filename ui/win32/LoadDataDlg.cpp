// The load dialog: its worker and the hand-over of the loaded state to the main window.
#include "ui/win32/LoadDataDlg.h"

#include "app/WindowMessages.h"

UINT GetLoadedResultMessage() {
    return WM_LOADED_RESULT;
}

CLoadDataDlg::CLoadDataDlg(std::shared_ptr<CWindowScanOwner> mainWindow, const CString& path, int viewMode)
    : CResultFileDlg(u"dlg_loaddata", u"LoadProgress"), m_MainWindow(std::move(mainWindow)), m_Path(path),
      m_ViewMode(viewMode) {}

// The worker's destructor waits for a load that still runs.
CLoadDataDlg::~CLoadDataDlg() = default;

bool CLoadDataDlg::StartWorker() {
    m_Worker = std::make_unique<CLoadResultWorker>(Owner(), m_MainWindow);
    std::weak_ptr<CWindowScanOwner> dialog = Owner();
    std::shared_ptr<CWindowScanOwner> main = m_MainWindow;
    return m_Worker->Start(m_Path, m_ViewMode,
                           [dialog, main](ELoadResult result, std::unique_ptr<tagLoadedResult> loaded) {
                               // Posted before the worker's own end messages to the main window,
                               // so the window applies the state before it finishes the page.
                               if (result == ELoadResult::kLoaded && loaded) {
                                   if (HWND window = main->GetWindow();
                                       window && ::PostMessageW(window, GetLoadedResultMessage(),
                                                                reinterpret_cast<WPARAM>(loaded.get()), 0))
                                       (void)loaded.release(); // the window frees it now
                               } else if (LoadResultClearsResults(result)) {
                                   if (HWND window = main->GetWindow())
                                       ::PostMessageW(window, GetLoadedResultMessage(), 0, 0);
                               }
                               if (auto d = dialog.lock())
                                   (void)d->PostOwnerMessage(GetResultFileEndMessage(), 0, 0);
                           });
}

void CLoadDataDlg::StopWorker() {
    if (m_Worker)
        m_Worker->Stop();
}

void CLoadDataDlg::OnWorkerEnded() {
    if (m_Worker)
        (void)m_Worker->Wait(-1);
}
