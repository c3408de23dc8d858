// The recovery dialog: its worker, its progress texts and the way every close becomes a stop.
#include "ui/win32/RecoverProcessDlg.h"

#include "app/FileNames.h"
#include "app/LangFile.h"
#include "app/WindowMessages.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/LangMessage.h"
#include "app/win32/TestHooks.h"
#include "dui/controls/progress/ProgressUI.h"
#include "engine/deepscan/CarveNames.h"
#include "platform/FileOps.h"

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

using namespace DuiLib;

namespace {

/// The timer that shows the worker's latest progress, and its period: well under the 200 ms after
/// which a dialog that does not move looks stuck.
constexpr UINT_PTR kProgressTimer = 0x2A65;
constexpr UINT kProgressTimerMs = 100;

CString HitText(const char* field, size_t size) {
    return CString::FromLatin1(std::string_view(field, strnlen(field, size)));
}

} // namespace

/// The dialog as its worker sees it: posts to the window, and a message-box request is followed by
/// a post, so the window shows it while the worker goes on.
class CRecoverProcessDlg::COwner : public CWindowScanOwner {
public:
    // The tests' hooks may slow the copy down, so that a stop arrives while a file is written.
    explicit COwner(HWND window)
        : CWindowScanOwner(window), m_ChunkDelayMs(GetTestHooks().GetRecoverChunkDelayMs()) {}
    EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == WM_RECOVER_PROGRESS && lParam == 0 && m_ChunkDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_ChunkDelayMs));
        // Progress is not queued: the dialog's timer reads the latest (see CRecoverProgressState).
        if (message == WM_RECOVER_PROGRESS) {
            m_Progress.Report(wParam, lParam);
            return EPostResult::kPosted;
        }
        return CWindowScanOwner::PostOwnerMessage(message, wParam, lParam);
    }
    CRecoverProgressState& Progress() { return m_Progress; }
    void RequestMessageBox(const tagOwnerMessageBox& box) override {
        CWindowScanOwner::RequestMessageBox(box);
        if (HWND window = GetWindow())
            ::PostMessageW(window, WM_RECOVER_BOXES, 0, 0);
    }

private:
    uint32_t m_ChunkDelayMs;
    CRecoverProgressState m_Progress;
};

CRecoverProcessDlg::CRecoverProcessDlg(tagRecoverDialogJob job) : CSkinDialog(u"dlg_recovering"), m_Job(std::move(job)) {}

CRecoverProcessDlg::~CRecoverProcessDlg() {
    if (m_Worker) {
        m_Worker->Stop();
        (void)m_Worker->Wait(-1);
    }
    if (m_CarveThread) {
        m_CarveStop.store(1);
        (void)m_CarveThread->Wait(-1);
    }
    if (m_Owner)
        m_Owner->Detach();
}

void CRecoverProcessDlg::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kWindowInit) {
        StartRecover();
    } else if (msg.type == notify::kClick && msg.sender) {
        const CString& name = msg.sender->GetName();
        // The caption's close button stops like Stop does; the window goes when the worker has.
        if (name == u"btnStop" || name == u"btnClose")
            StopRecover();
    }
}

LRESULT CRecoverProcessDlg::ResponseDefaultKeyEvent(WPARAM key) {
    if (key == VK_ESCAPE) {
        StopRecover();
        return TRUE;
    }
    return FALSE;
}

LRESULT CRecoverProcessDlg::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Alt+F4 and the system menu arrive here too: while the worker runs they only stop it.
    if (!m_WorkerEnded) {
        handled = TRUE;
        StopRecover();
        return 0;
    }
    return DestroyOnClose(handled);
}

void CRecoverProcessDlg::StartRecover() {
    if (m_Started)
        return;
    m_Started = true;
    if (CControlUI* title = FindControl(u"caption"))
        title->SetText(GetLangText(u"RecoverDlgTitle"));
    if (CControlUI* stop = FindControl(u"btnStop"))
        stop->SetText(GetLangText(u"RecoverDlgStop"));
    if (auto* progress = dynamic_cast<CProgressUI*>(FindControl(u"recoverProgress")))
        progress->SetValue(0);
    m_Owner = std::make_shared<COwner>(m_hWnd);
    ::SetTimer(m_hWnd, kProgressTimer, kProgressTimerMs, nullptr);
    bool started = false;
    if (m_Job.m_DeepScan) {
        m_CarveThread = std::make_unique<CThread>();
        started = m_CarveThread->Start([this] {
            RunCarve();
            ::PostMessageW(m_hWnd, WM_RECOVER_ENDED, 0, 0);
        });
    } else {
        m_Worker = std::make_unique<CRecoverWorker>(m_Owner);
        std::shared_ptr<COwner> owner = m_Owner;
        started = m_Worker->Start(m_Job.m_Request, {}, [owner](const tagRecoverRunResult&) {
            (void)owner->PostOwnerMessage(WM_RECOVER_ENDED, 0, 0);
        });
    }
    if (!started) {
        m_WorkerEnded = true;
        Close(IDCANCEL);
    }
}

void CRecoverProcessDlg::RunCarve() {
    CHitCarver carver(m_Job.m_HitSource.get(), &m_CarveStop);
    // The tests' hooks may carve in small chunks, so that a hit of the fixtures takes several.
    if (const uint32_t chunk = GetTestHooks().GetCarveChunkBytes(); chunk > 0)
        carver.SetChunkSize(chunk);
    tagCarveRequest request;
    request.m_Destination = m_Job.m_Request.m_Destination;
    request.m_DestinationIsFile = m_Job.m_Request.m_DestinationIsFile;
    request.m_PerExtension = m_Job.m_PerExtension;
    request.m_Hits = m_Job.m_Hits;
    m_CarveStats = CRecoverWorker::RunCarve(carver, request, *m_Owner);
}

void CRecoverProcessDlg::StopRecover() {
    if (m_WorkerEnded || m_Stopping)
        return;
    m_Stopping = true;
    if (m_Worker)
        m_Worker->Stop();
    m_CarveStop.store(1);
    SetDlgItemTextW(u"FileCount", CString());
    SetDlgItemTextW(u"FileName", GetLangText(u"StopRecover"));
    EnableWindow(u"btnStop", false);
}

LRESULT CRecoverProcessDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam != kProgressTimer) {
        handled = FALSE;
        return 0;
    }
    handled = TRUE;
    ShowLatestProgress();
    return 0;
}

void CRecoverProcessDlg::ShowLatestProgress() {
    tagRecoverProgressView view;
    if (!m_Owner || !m_Owner->Progress().TakeChanged(&view))
        return;
    if (auto* progress = dynamic_cast<CProgressUI*>(FindControl(u"recoverProgress")))
        progress->SetValue(RunBarValue(view));
    if (m_Stopping || view.m_Count == 0 || view.m_Items == m_ShownItems)
        return;
    m_ShownItems = view.m_Items;
    // The item in progress: its number and name. The items are the window's, unchanged while the
    // dialog runs.
    const size_t index = view.m_Index;
    SetDlgItemTextW(u"FileCount", FormatLangText(GetLangText(u"RecoveredCount"), static_cast<int32_t>(index + 1),
                                                 static_cast<int32_t>(view.m_Count)));
    CString name;
    if (m_Job.m_DeepScan) {
        if (m_Job.m_Request.m_DestinationIsFile) {
            const CString& path = m_Job.m_Request.m_Destination;
            name = path.Mid(path.ReverseFind(u'\\') + 1);
        } else if (index < m_Job.m_Hits.size() && m_Job.m_Hits[index]) {
            name = HitText(m_Job.m_Hits[index]->m_Name, sizeof(m_Job.m_Hits[index]->m_Name));
        }
    } else if (index < m_Job.m_Request.m_Files.size() && m_Job.m_Request.m_Files[index]) {
        name = m_Job.m_Request.m_Files[index]->GetName();
    }
    SetDlgItemTextW(u"FileName", FormatLangText(GetLangText(u"InRecovering"), name));
}

void CRecoverProcessDlg::ShowRequestedBoxes() {
    if (!m_Owner || m_InBox)
        return;
    m_InBox = true;
    for (const tagOwnerMessageBox& box : m_Owner->TakeMessageBoxes()) {
        if (box.m_Key.IsEmpty())
            FormatLastError(m_hWnd, box.m_Operation, box.m_ErrorCode);
        else if (box.m_ErrorCode != 0)
            ShowLangMessageFmt(box.m_Key, static_cast<int32_t>(box.m_ErrorCode), m_hWnd, box.m_Icon, false);
        else
            ShowLangMessage(box.m_Key, m_hWnd, box.m_Icon, false);
    }
    m_InBox = false;
    if (m_CloseAfterBox) {
        m_CloseAfterBox = false;
        OnWorkerEnded();
    }
}

void CRecoverProcessDlg::OnWorkerEnded() {
    // A box still open finishes first; the worker's last requests are shown before the window goes.
    if (m_InBox) {
        m_CloseAfterBox = true;
        return;
    }
    if (m_Worker) {
        (void)m_Worker->Wait(-1);
        const tagRecoverRunResult run = m_Worker->GetResult();
        m_Result.m_Written = run.m_Recovered;
        m_Result.m_SourceGone = false;
    }
    if (m_CarveThread) {
        (void)m_CarveThread->Wait(-1);
        m_Result.m_Written = m_CarveStats.m_Written;
        m_Result.m_SourceGone = m_CarveStats.m_SourceGone;
    }
    ShowRequestedBoxes();
    if (m_InBox)
        return;
    ShowLatestProgress();
    ::KillTimer(m_hWnd, kProgressTimer);
    m_WorkerEnded = true;
    Close(IDOK);
}

LRESULT CRecoverProcessDlg::HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled) {
    if (GetTestHooks().IsDumpMessage(message)) {
        handled = TRUE;
        WriteTestDump();
        return 1;
    }
    handled = TRUE;
    switch (message) {
    case WM_RECOVER_STOP:
        // A recoverer found its volume unusable: the run ends as after Stop.
        StopRecover();
        return 0;
    case WM_RECOVER_BOXES:
        ShowRequestedBoxes();
        return 0;
    case WM_RECOVER_ENDED:
        OnWorkerEnded();
        return 0;
    default:
        break;
    }
    handled = FALSE;
    return 0;
}

void CRecoverProcessDlg::WriteTestDump() {
    std::vector<CString> extra;
    const auto* progress = dynamic_cast<CProgressUI*>(FindControl(u"recoverProgress"));
    extra.push_back(FormatText(u"#state recovering=%d stopping=%d progress=%d", m_WorkerEnded ? 0 : 1, m_Stopping ? 1 : 0,
                               progress ? progress->GetValue() : -1));
    GetTestHooks().WriteDump(m_PaintManager, m_hWnd, extra);
}
