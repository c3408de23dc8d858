// The save dialog: its worker and its result.
#include "ui/win32/SaveResultDlg.h"

CSaveResultDlg::CSaveResultDlg(tagSaveRequest request)
    : CResultFileDlg(u"dlg_saveresult", u"SaveProgress"), m_Request(std::move(request)) {}

// The worker's destructor waits for a save that still runs.
CSaveResultDlg::~CSaveResultDlg() = default;

bool CSaveResultDlg::StartWorker() {
    m_Worker = std::make_unique<CSaveResultWorker>(Owner());
    std::weak_ptr<CWindowScanOwner> owner = Owner();
    return m_Worker->Start(m_Request, [owner](ESaveResult) {
        if (auto dialog = owner.lock())
            (void)dialog->PostOwnerMessage(GetResultFileEndMessage(), 0, 0);
    });
}

void CSaveResultDlg::StopWorker() {
    if (m_Worker)
        m_Worker->Stop();
}

void CSaveResultDlg::OnWorkerEnded() {
    if (!m_Worker)
        return;
    (void)m_Worker->Wait(-1);
    m_Result = m_Worker->GetResult();
}
