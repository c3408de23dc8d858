// The save and load dialogs' shared frame: starting, stopping and ending their worker.
#include "ui/win32/ResultFileDlg.h"

#include "app/LangFile.h"
#include "app/WindowMessages.h"
#include "app/win32/LangMessage.h"
#include "dui/controls/progress/ProgressUI.h"

using namespace DuiLib;

namespace {

// The progress bars' range.
constexpr int kProgressRange = 1000;

} // namespace

UINT GetResultFileEndMessage() {
    return WM_RESULT_FILE_END;
}

CResultFileDlg::CResultFileDlg(const char16_t* layout, const char16_t* progressName)
    : CSkinDialog(layout), m_ProgressName(progressName) {}

// A derived dialog's members, its worker among them, are destroyed before this body runs, so the
// owner is detached only after the worker object has gone. m_Owner is null when "windowinit" never
// arrived.
CResultFileDlg::~CResultFileDlg() {
    if (m_Owner)
        m_Owner->Detach();
}

void CResultFileDlg::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kWindowInit) {
        Start();
        return;
    }
    if (msg.type != notify::kClick || !msg.sender)
        return;
    const CString& name = msg.sender->GetName();
    if (name == u"btnStop")
        Stop();
    else if (name == u"btnClose")
        Close();
}

void CResultFileDlg::Start() {
    if (auto* progress = dynamic_cast<CProgressUI*>(FindControl(m_ProgressName))) {
        progress->SetMinValue(0);
        progress->SetMaxValue(kProgressRange);
        progress->SetValue(0);
    }
    // The owner needs the window handle, so it is made here and not in the constructor, and before
    // StartWorker, whose overrides hand Owner() to their worker.
    m_Owner = std::make_shared<CWindowScanOwner>(m_hWnd);
    m_Running = StartWorker();
    if (!m_Running)
        Finish();
}

// Only asks the worker to stop. m_Running stays true until the end message arrives, and m_Stopped
// turns repeated requests into no-ops.
void CResultFileDlg::Stop() {
    if (!m_Running || m_Stopped)
        return;
    m_Stopped = true;
    StopWorker();
    SetDlgItemTextW(u"Hint", GetLangText(u"StopRecover"));
    EnableWindow(u"btnStop", false);
}

void CResultFileDlg::Finish() {
    // Cleared before anything else: OnClose destroys the window only when this is false, so the
    // Close at the end would otherwise just ask for another stop.
    m_Running = false;
    OnWorkerEnded();
    if (m_Owner)
        for (const tagOwnerMessageBox& box : m_Owner->TakeMessageBoxes())
            if (!box.m_Key.IsEmpty())
                ShowLangMessage(box.m_Key, m_hWnd, box.m_Icon, false);
    Close();
}

LRESULT CResultFileDlg::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_Running) {
        // The window stays until the worker has ended; its end closes it.
        handled = TRUE;
        Stop();
        return 0;
    }
    return DestroyOnClose(handled);
}

LRESULT CResultFileDlg::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (message == GetResultFileEndMessage()) {
        handled = TRUE;
        // Once Finish has run, a further end message is swallowed without effect.
        if (m_Running)
            Finish();
        return 0;
    }
    if (message == WM_RECOVER_PROGRESS) {
        handled = TRUE;
        // A total of 0 is skipped, as it would divide by zero. 512 of 2048 gives 250; the product
        // is formed in double so that a large count times 1000 cannot overflow a 32-bit WPARAM.
        if (auto* progress = dynamic_cast<CProgressUI*>(FindControl(m_ProgressName)); progress && lParam > 0)
            progress->SetValue(
                static_cast<int>(static_cast<double>(wParam) * kProgressRange / static_cast<double>(lParam)));
        return 0;
    }
    if (message == WM_RECOVER_STOP) {
        handled = TRUE;
        Stop();
        return 0;
    }
    return WindowImplBase::HandleCustomMessage(message, wParam, lParam, handled);
}
