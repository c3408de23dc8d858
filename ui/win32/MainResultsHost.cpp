// CMainResultsHost: the main window's side of the results page.
#include "ui/win32/MainResultsHost.h"

#include "app/win32/LangMessage.h"
#include "engine/RecoverMode.h"
#include "app/win32/TestHooks.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "ui/results/ResultsPage.h"

namespace {

// Control ids of the trees.
constexpr UINT kPathTreeId = 101;
constexpr UINT kTimeTreeId = 102;
constexpr UINT kTypeTreeId = 103;

} // namespace

// The trees start with an empty rectangle and get their place later through MoveTree. The struct
// is copied, but the window, the engines and the busy picture behind its pointers are borrowed, so
// they must stay valid for as long as calls come in here.
CMainResultsHost::CMainResultsHost(const tagParts& parts) : m_Parts(parts) {
    const RECT none = {0, 0, 0, 0};
    m_PathTree.Create(parts.m_Window, none, kPathTreeId);
    m_TimeTree.Create(parts.m_Window, none, kTimeTreeId);
    m_TypeTree.Create(parts.m_Window, none, kTypeTreeId);
    m_Rows.SetList(parts.m_ListFile);
}

// The date filter maps to the time tree. A name filter has no tree and gives null, so the callers
// below test the result: showing, moving or syncing then does nothing, and IsTreeVisible answers
// false.
CCheckTreeCtrl* CMainResultsHost::TreeOf(EFilterKind kind) {
    switch (kind) {
    case EFilterKind::kType:
        return &m_TypeTree;
    case EFilterKind::kFolder:
        return &m_PathTree;
    case EFilterKind::kDate:
        return &m_TimeTree;
    case EFilterKind::kName:
        return nullptr;
    }
    return nullptr;
}

void CMainResultsHost::SetFillTimer(bool running) {
    // The tests' build may run the fill faster.
    const uint32_t testPeriod = GetTestHooks().GetFillPeriodMs();
    const UINT periodMs = testPeriod ? testPeriod : CResultsPage::kFillTimerMs;
    if (running)
        ::SetTimer(m_Parts.m_Window, CResultsPage::kFillTimerId, periodMs, nullptr);
    else
        ::KillTimer(m_Parts.m_Window, CResultsPage::kFillTimerId);
}

void CMainResultsHost::PostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    ::PostMessageW(m_Parts.m_Window, message, wParam, lParam);
}

// Measures the whole window with its frame, not the client area. The rectangle is preset to zeros,
// so a failed query reports 0 by 0.
void CMainResultsHost::GetWindowSize(int* width, int* height) {
    RECT rect = {};
    ::GetWindowRect(m_Parts.m_Window, &rect);
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
}

// The system returns the window itself unless a pop-up it owns was active last, so an open message
// box or dialog of this window makes the answer false.
bool CMainResultsHost::IsFrontmost() { return ::GetLastActivePopup(m_Parts.m_Window) == m_Parts.m_Window; }

void CMainResultsHost::ShowInfoMessage(const char16_t* key) {
    ShowLangMessage(key, m_Parts.m_Window, MB_ICONINFORMATION, false);
}

void CMainResultsHost::WaitForHelperThreads() {
    if (m_Parts.m_WaitForHelpers)
        m_Parts.m_WaitForHelpers();
}

void CMainResultsHost::CloseSource() {
    if (m_Parts.m_CloseSource)
        m_Parts.m_CloseSource();
}

void CMainResultsHost::SetWaitCursor(bool wait) {
    // SetCursor hands back the cursor it replaces, which is kept for the later call with false; if
    // there was none, the arrow is set.
    if (wait)
        m_SavedCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    else
        ::SetCursor(m_SavedCursor ? m_SavedCursor : ::LoadCursorW(nullptr, IDC_ARROW));
}

uint64_t CMainResultsHost::GetTickMs() { return GetTickCountMs(); }

bool CMainResultsHost::IsBusyVisible() {
    HWND busy = m_Parts.m_Busy ? m_Parts.m_Busy->GetHWND() : nullptr;
    return busy && ::IsWindowVisible(busy);
}

void CMainResultsHost::ShowBusy(bool show) {
    // SW_SHOWNA shows the picture without activating it, so the keyboard focus stays where it is.
    if (HWND busy = m_Parts.m_Busy ? m_Parts.m_Busy->GetHWND() : nullptr)
        ::ShowWindow(busy, show ? SW_SHOWNA : SW_HIDE);
}

void CMainResultsHost::AnimateBusy(bool run) {
    if (!m_Parts.m_Busy || !m_Parts.m_Busy->GetHWND())
        return;
    if (run)
        m_Parts.m_Busy->Draw();
    else
        m_Parts.m_Busy->Stop();
}

void CMainResultsHost::ShowTree(EFilterKind kind, bool show) {
    if (CCheckTreeCtrl* tree = TreeOf(kind))
        tree->Show(show);
}

bool CMainResultsHost::IsTreeVisible(EFilterKind kind) {
    CCheckTreeCtrl* tree = TreeOf(kind);
    return tree && tree->IsWindowVisible();
}

void CMainResultsHost::MoveTree(EFilterKind kind, int x, int y, int width, int height) {
    if (CCheckTreeCtrl* tree = TreeOf(kind))
        tree->Move(x, y, width, height);
}

// Copies the caret from the tree's window into its model, so it needs a created window.
void CMainResultsHost::SyncTreeCaret(EFilterKind kind) {
    if (CCheckTreeCtrl* tree = TreeOf(kind); tree && tree->GetHWND())
        tree->Model().SetCaret(tree->GetCaretNode());
}

// The mode is read afresh on each call and picks the engine for pause, resume, stop and join. A
// pause and its resume therefore reach the same engine only while the mode stays unchanged between
// them.
bool CMainResultsHost::IsPartitionListing() const { return g_RecoverMode.load() == kRecoverModeLostPartition; }

void CMainResultsHost::PauseScan() {
    if (IsPartitionListing()) {
        if (m_Parts.m_PartitionScanner)
            m_Parts.m_PartitionScanner->Pause();
    } else if (m_Parts.m_ScanEngine) {
        m_Parts.m_ScanEngine->Pause();
    }
}

void CMainResultsHost::ResumeScan() {
    if (IsPartitionListing()) {
        if (m_Parts.m_PartitionScanner)
            m_Parts.m_PartitionScanner->Resume();
    } else if (m_Parts.m_ScanEngine) {
        m_Parts.m_ScanEngine->Resume();
    }
}

void CMainResultsHost::StopScan() {
    if (IsPartitionListing()) {
        if (m_Parts.m_PartitionScanner)
            m_Parts.m_PartitionScanner->Stop();
    } else if (m_Parts.m_ScanEngine && m_Parts.m_ScanEngine->IsWorkerRunning()) {
        m_Parts.m_ScanEngine->Stop();
    }
}

// Unlike StopScan, this looks neither at the mode nor at whether the worker runs: the flag goes to
// the scan engine whenever there is one.
void CMainResultsHost::SetScanStopFlag() {
    if (m_Parts.m_ScanEngine)
        m_Parts.m_ScanEngine->SetStopFlag(1);
}

// True means that no scan is left to wait for, so a missing engine counts as joined.
bool CMainResultsHost::JoinScan() {
    if (IsPartitionListing()) {
        if (!m_Parts.m_PartitionScanner)
            return true;
        m_Parts.m_PartitionScanner->Reset(true);
        // The outcome of the reset is read back from the scanner: if it still runs, the join has
        // failed.
        return !m_Parts.m_PartitionScanner->IsRunning();
    }
    return !m_Parts.m_ScanEngine || m_Parts.m_ScanEngine->WaitThreadEnd();
}

bool CMainResultsHost::IsScanRunning() {
    if (IsPartitionListing())
        return m_Parts.m_PartitionScanner && m_Parts.m_PartitionScanner->IsRunning();
    return m_Parts.m_ScanEngine && m_Parts.m_ScanEngine->IsWorkerRunning();
}

void CMainResultsHost::AppendTreeDump(std::vector<CString>* lines) {
    // The shown tree's nodes: kind, label rectangle, check state, box point, label.
    for (EFilterKind kind : {EFilterKind::kType, EFilterKind::kFolder, EFilterKind::kDate}) {
        CCheckTreeCtrl* tree = TreeOf(kind);
        std::vector<const CTreeCacheNode*> pending = {&tree->Model().GetRootNode()};
        while (!pending.empty()) {
            const CTreeCacheNode* node = pending.back();
            pending.pop_back();
            for (auto& child : node->Children())
                pending.push_back(child.second.get());
            POINT box;
            RECT label;
            if (node != &tree->Model().GetRootNode() && tree->GetNodeScreenPlaces(node, &box, &label))
                lines->push_back(FormatText(
                    u"#node\t%d\t%d,%d,%d,%d\t%d\t%d,%d\t%s\t%s", static_cast<int>(kind),
                    static_cast<int>(label.left), static_cast<int>(label.top), static_cast<int>(label.right),
                    static_cast<int>(label.bottom), node->m_Checked ? 1 : 0, static_cast<int>(box.x),
                    static_cast<int>(box.y), node->GetLabel(), node->m_Key));
        }
    }
}
