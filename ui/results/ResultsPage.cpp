// CResultsPage: the results page's progress band, fill, filters, checks and status line.
#include "ui/results/ResultsPage.h"

#include "app/Trace.h"
#include "app/WindowMessages.h"
#include "dui/controls/button/CheckBoxUI.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/controls/progress/ProgressUI.h"
#include "dui/layout/TabLayoutUI.h"
#include "engine/RecoverMode.h"

using namespace DuiLib;

namespace {

// The fixed geometry of the trees when "filterCtl" has not been laid out yet: the band above the
// page and the bottom band take this much of the window.
constexpr int kTreeTop = 140;
// Taken off the window height to get the tree height. A window 700 high leaves 470, which becomes
// 440 from top 177 with the progress band visible, and 477 from top 140 without it.
constexpr int kTreeHeightMargin = 230;
constexpr int kProgressBandShift = 37;
constexpr int kProgressBandShrink = 30;
constexpr int kNoProgressBandGrowth = 7;
constexpr int kDefaultTreeWidth = 220;
constexpr uint32_t kWmSize = 0x0005;

/// Clears the wait cursor when the scope ends.
class CWaitCursorScope {
public:
    // Setting the cursor here and clearing it in the destructor covers every early return of the
    // caller, such as those in OnTextChanged.
    explicit CWaitCursorScope(IResultsPageHost& host) : m_Host(host) { m_Host.SetWaitCursor(true); }
    ~CWaitCursorScope() { m_Host.SetWaitCursor(false); }

private:
    IResultsPageHost& m_Host;
};

} // namespace

// The page and the model are given the same trees, so the keys read here and the nodes the model
// works with belong to one set.
CResultsPage::CResultsPage(IResultsPageHost& host, tagResultTrees trees)
    : m_Host(host), m_Trees(trees), m_Model(trees), m_Texts(tagResultPageTexts::Load()) {}

// Null until Attach has given the manager, which turns each helper below into a no-op. Controls
// are looked up on each call, so no pointer is kept that a rebuilt layout could leave dangling.
CControlUI* CResultsPage::Find(const char16_t* name) const {
    return m_Manager ? m_Manager->FindControl(name) : nullptr;
}

void CResultsPage::SetVisible(const char16_t* name, bool visible) const {
    if (CControlUI* control = Find(name))
        control->SetVisible(visible);
}

void CResultsPage::SetEnabled(const char16_t* name, bool enabled) const {
    if (CControlUI* control = Find(name))
        control->SetEnabled(enabled);
}

// The class name is tested first because the static_cast checks nothing; a control of another
// class is left alone.
void CResultsPage::SelectOption(const char16_t* name) const {
    CControlUI* control = Find(name);
    if (control && (control->GetClass() == u"Option" || control->GetClass() == u"CheckBox"))
        static_cast<COptionUI*>(control)->Selected(true, false);
}

// A missing control, or one of another class, reads as unchecked.
bool CResultsPage::IsChecked(const char16_t* name) const {
    CControlUI* control = Find(name);
    return control && (control->GetClass() == u"Option" || control->GetClass() == u"CheckBox") &&
           static_cast<COptionUI*>(control)->IsSelected();
}

void CResultsPage::SetChecked(const char16_t* name, bool checked) const {
    CControlUI* control = Find(name);
    if (control && (control->GetClass() == u"Option" || control->GetClass() == u"CheckBox"))
        static_cast<COptionUI*>(control)->Selected(checked, false);
}

// The name filter has no tree, so callers must handle null; OnTreeCheck takes it as the sign to
// use the name filter's key.
CCheckTreeModel* CResultsPage::Tree(EFilterKind kind) const {
    switch (kind) {
    case EFilterKind::kType:
        return m_Trees.m_Type;
    case EFilterKind::kFolder:
        return m_Trees.m_Path;
    case EFilterKind::kDate:
        return m_Trees.m_Time;
    case EFilterKind::kName:
        return nullptr;
    }
    return nullptr;
}

// The mode is held twice: in full here for the buttons and the page to return to, and as a
// deep-scan flag in the model. Changing one without the other would make the buttons and the list
// disagree.
void CResultsPage::SetMode(int mode) {
    m_Mode = mode;
    m_Model.SetDeepScan(mode == kRecoverModeDeepScan);
}

// --- entering and leaving --------------------------------------------------------------------

void CResultsPage::EnterResultsPage(int mode, int viewMode) {
    SetMode(mode);
    m_Host.PostToWindow(WM_SET_VIEW_MODE, static_cast<uintptr_t>(viewMode), 0);
    SetScanButtons(false);
    m_Model.SetProducerEnded(false);
    m_ScanFinished = false;
    m_UserStopped = false;
    m_Loaded = false;
    m_FirstItemsShown = false;
    m_ProgressThrottle.Reset();
    m_StatusThrottle.Reset();
    m_Host.SetFillTimer(true);
    m_Filling = true;
    m_Host.ShowBusy(true);
    m_Host.AnimateBusy(true);
    LayoutTrees(0, 0);
    ShowFilterTree(mode == kRecoverModeDeepScan ? 0 : 1);
    if (CControlUI* tab = Find(u"ScanTab"); tab && tab->GetClass() == u"TabLayout")
        static_cast<CTabLayoutUI*>(tab)->SelectItem(0);
}

void CResultsPage::ShowResultsPage(int mode) {
    SetMode(mode);
    ShowFilterTree(mode == kRecoverModeDeepScan ? 0 : 1);
    SetEnabled(u"btnRestoreFiles", true);
    // A loaded result: the loader handed everything over before it asked for the page.
    m_Model.SetProducerEnded(true);
    m_ScanFinished = true;
    m_Loaded = true;
    m_Host.SetFillTimer(true);
    m_Filling = true;
}

int CResultsPage::LeaveResultsPage() {
    CWaitCursorScope wait(m_Host);
    // The timer goes first: ClearResults waits for the helper threads while messages are pumped,
    // and a tick arriving then would fill the list that is being emptied.
    m_Host.SetFillTimer(false);
    m_Filling = false;
    if (!m_Model.IsProducerEnded()) {
        // A scan still running is stopped first: its records are about to be freed.
        m_Host.StopScan();
        if (m_Host.JoinScan())
            m_Model.SetProducerEnded(true);
    }
    SetChecked(u"checkSelectAll", false);
    if (CControlUI* edit = Find(u"NameFilter"))
        edit->SetText(CString());
    if (CControlUI* status = Find(u"BottomStatus"))
        status->SetText(CString());
    ClearResults();
    SetEnabled(u"btnReview", false);
    SetEnabled(u"btnRestoreFiles", false);
    SetVisible(u"scanProgressCtl", true);
    // The result is the page the caller shows next. Two modes map to pages 2 and 0; for the others
    // the mode number is itself the page number.
    switch (m_Mode) {
    case kRecoverModeFormatted:
        return 2;
    case kRecoverModeRecycleBin:
        return 0;
    default:
        return m_Mode;
    }
}

void CResultsPage::ClearResults() {
    // The helper threads must have ended before the rows and records go. The rows then go before
    // m_Model.Clear, because they give out pointers to its records.
    m_Host.WaitForHelperThreads();
    m_Host.RemoveAllRows();
    for (EFilterKind kind : {EFilterKind::kType, EFilterKind::kFolder, EFilterKind::kDate})
        if (CCheckTreeModel* tree = Tree(kind))
            tree->DeleteAllNodes();
    ShowFilterTree(3);
    // What a producer handed over and the fill has not taken yet goes with the rest.
    if (CScanHandOver* handOver = m_Host.GetHandOver()) {
        (void)handOver->TakeFoundFiles();
        (void)handOver->TakeDeepScanHits();
    }
    m_Model.Clear();
    m_FirstItemsShown = false;
    UpdateStatusText(false);
    m_Host.CloseSource();
}

// --- the scan --------------------------------------------------------------------------------

void CResultsPage::ShowScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t show) {
    // The record is owned by this call, so each return frees it.
    if (!record || show == 0)
        return;
    if (CControlUI* band = Find(u"scanProgressCtl")) {
        const bool wanted = record->m_Visible != 0;
        // Only a report that leaves the band's visibility as it is can be dropped by the throttle.
        // One that shows or hides the band always gets through, and posts a size message so that
        // the window is laid out again around it.
        if (band->IsVisible() == wanted) {
            if (!m_ProgressThrottle.Pass(m_Host.GetTickMs()))
                return;
        } else {
            band->SetVisible(wanted);
            m_Host.PostToWindow(kWmSize, 0, 0);
        }
    }
    const tagProgressDisplay display = MakeScanProgressDisplay(*record, m_Texts);
    CControlUI* bar = Find(u"scanProgress");
    if (bar && bar->GetClass() == u"Progress")
        static_cast<CProgressUI*>(bar)->SetValue(display.m_BarValue);
    // A layout without a separate text control gets the text on the bar itself.
    if (CControlUI* text = Find(u"scanProgressText"))
        text->SetText(display.m_Text);
    else if (bar)
        bar->SetText(display.m_Text);
}

void CResultsPage::OnScanFinished(bool fromFile) {
    // Only after the join has nothing more been handed over; the fill's last tick takes the rest.
    if (fromFile || m_Host.JoinScan())
        m_Model.SetProducerEnded(true);
    m_ScanFinished = true;
    if (CScanHandOver* handOver = m_Host.GetHandOver())
        m_Model.TakeHandedOver(*handOver);
    HideBusyAnimation();
    SetScanButtons(true);
    if (HasResults()) {
        SetEnabled(u"btnReview", true);
        SetEnabled(u"btnRestoreFiles", true);
    } else {
        SetEnabled(u"SaveScanResultButton", false);
    }
    if (fromFile)
        SetEnabled(u"SaveScanResultButton", false);
    if (!m_Filling) {
        m_Host.SetFillTimer(true);
        m_Filling = true;
    }
    UpdateStatusText(false);
    TraceDebug(u"San completed!\n");
}

void CResultsPage::OnFillTimer() {
    // The layout places "filterCtl" when it paints; the trees follow it when it has moved since.
    if (CControlUI* place = Find(u"filterCtl")) {
        const tagUIRect pos = place->GetPos();
        // LayoutTrees stores the rectangle it used in m_TreePlace, so the trees are moved once per
        // change and not on each tick.
        if (pos.left != m_TreePlace.left || pos.top != m_TreePlace.top || pos.right != m_TreePlace.right ||
            pos.bottom != m_TreePlace.bottom)
            LayoutTrees(0, 0);
    }
    // m_ScanFinished is part of the test because a worker that is not running may simply not have
    // started.
    if (!m_Model.IsProducerEnded() && m_ScanFinished && !m_Host.IsScanRunning())
        m_Model.SetProducerEnded(true); // a worker that outlived the end's wait has ended since
    IResultListSink* sink = m_Host.GetSink();
    // Without a sink nothing is taken from the hand-over, and the running timer tries again on the
    // next tick.
    if (!sink)
        return;
    const tagFillTick tick = m_Model.FillResultListTick(m_Host.GetHandOver(), *sink);
    // Done once per scan, as soon as the first items exist, so the user can review and restore
    // while the scan goes on.
    if (!m_FirstItemsShown && m_Model.HasResults()) {
        m_FirstItemsShown = true;
        SetEnabled(u"btnRestoreFiles", true);
        SetEnabled(u"btnReview", true);
        HideBusyAnimation();
    }
    // The last status update skips the throttle, so the final counts are shown even right after
    // another update. Clearing m_Filling lets OnScanFinished know that it must restart the timer.
    if (tick.m_Finished) {
        UpdateStatusText(false);
        TraceDebug(u"Update completed!\n");
        m_Host.SetFillTimer(false);
        m_Filling = false;
        return;
    }
    if (tick.m_Moved)
        UpdateStatusText(true);
}

// The animation is touched only while the busy picture is visible; once the first items have
// replaced it, pausing just swaps the buttons.
void CResultsPage::OnPauseButton() {
    SetVisible(u"btnPause", false);
    SetVisible(u"btnResume", true);
    if (m_Host.IsBusyVisible())
        m_Host.AnimateBusy(false);
    m_Host.PauseScan();
}

void CResultsPage::OnResumeButton() {
    SetVisible(u"btnPause", true);
    SetVisible(u"btnResume", false);
    if (m_Host.IsBusyVisible())
        m_Host.AnimateBusy(true);
    m_Host.ResumeScan();
}

void CResultsPage::OnStopButton() {
    m_UserStopped = true;
    m_Host.StopScan();
}

void CResultsPage::OnPauseScanButton() {
    if (m_Mode == kRecoverModeDeepScan) {
        m_UserStopped = true;
        m_Host.SetScanStopFlag();
        return;
    }
    m_Host.AnimateBusy(false);
    m_Host.ShowBusy(false);
    m_Host.PauseScan();
}

// A deep scan offers only the type filter, so that option is selected each time. Other modes
// select the path filter when a scan starts, but keep the user's choice when it finishes.
void CResultsPage::SetScanButtons(bool finished) {
    SetVisible(u"btnStop", !finished);
    SetVisible(u"btnPause", !finished);
    SetVisible(u"btnResume", false);
    if (m_Mode == kRecoverModeDeepScan) {
        SetVisible(u"optPathFilter", false);
        SetVisible(u"optTimeFilter", false);
        SelectOption(u"optTypeFilter");
    } else {
        SetVisible(u"optPathFilter", true);
        SetVisible(u"optTimeFilter", true);
        if (!finished)
            SelectOption(u"optPathFilter");
    }
    SetEnabled(u"SaveScanResultButton", finished);
    SetEnabled(u"btnPrev_ScanResult", finished);
}

void CResultsPage::HideBusyAnimation() {
    if (m_Host.IsBusyVisible()) {
        m_Host.AnimateBusy(false);
        m_Host.ShowBusy(false);
    }
    // Outside the test above, because OnPauseScanButton may have hidden the picture already while
    // the tab still shows its first page.
    if (CControlUI* tab = Find(u"ScanTab"); tab && tab->GetClass() == u"TabLayout")
        static_cast<CTabLayoutUI*>(tab)->SelectItem(1);
}

bool CResultsPage::HasResults() {
    if (m_Model.HasResults())
        return true;
    if (m_Host.IsFrontmost())
        m_Host.ShowInfoMessage(u"NoFileCanRecovered");
    return false;
}

// --- filtering and checking ------------------------------------------------------------------

void CResultsPage::ApplyKeys(const tagFilterKeys& keys, EApplyTarget target, bool nameCheckState) {
    IResultRows* rows = m_Host.GetRows();
    if (!rows || keys.IsEmpty())
        return;
    tagApplyOptions options;
    options.m_Target = target;
    options.m_DeepScan = m_Model.IsDeepScan();
    options.m_RootDirText = CPathTreeModel::RootDirText();
    options.m_NameCheckState = nameCheckState;
    if (target == EApplyTarget::kCheckMarks)
        if (CCheckTreeModel* tree = Tree(keys.m_Kind)) {
            options.m_LastChanged.m_HasKey = tree->GetLastChangedKey(&options.m_LastChanged.m_Key);
            options.m_LastChanged.m_IsRoot = tree->IsLastChangedRoot();
        }
    ApplyKeysToList(keys, options, *rows);
    rows->CommitRows();
    m_Host.PostToWindow(WM_START_THUMBNAILS, 0, 0);
}

void CResultsPage::ShowAllRows() {
    IResultRows* rows = m_Host.GetRows();
    if (!rows)
        return;
    for (size_t row = 0; row < rows->GetRowCount(); ++row)
        rows->SetRowVisible(row, true);
    rows->CommitRows();
    m_Host.PostToWindow(WM_START_THUMBNAILS, 0, 0);
}

void CResultsPage::OnTreeSelect() {
    const EFilterKind kind = GetVisibleTreeKind();
    CCheckTreeModel* tree = Tree(kind);
    if (!tree)
        return;
    m_FilterKind = kind;
    // The caret is synchronised before the keys are read, so a move made with the keyboard counts
    // too.
    m_Host.SyncTreeCaret(kind);
    // A reference into the model: the keys are replaced in place and stay there after this call.
    tagFilterKeys& keys = m_Model.VisibleKeys();
    if (tree->GetSelectedKeys(&keys)) {
        ApplyKeys(keys, EApplyTarget::kVisibility, false);
    } else {
        keys.Set(kind, {});
        ShowAllRows();
    }
}

void CResultsPage::OnTreeCheck() { ApplyCheckMarks(IsChecked(u"checkSelectAll")); }

void CResultsPage::ApplyCheckMarks(bool selectAll) {
    // A box of a tree (or the space key): the name filter's check state does not come into it.
    CWaitCursorScope wait(m_Host);
    const EFilterKind kind = GetVisibleTreeKind();
    m_FilterKind = kind;
    tagFilterKeys& keys = m_Model.CheckedKeys();
    if (CCheckTreeModel* tree = Tree(kind))
        tree->GetCheckedKeys(&keys);
    else
        keys.Set(EFilterKind::kName, {kNameFilterCheckKey});
    keys.m_Role = EKeyRole::kCheckMarks;
    ApplyKeys(keys, EApplyTarget::kCheckMarks, selectAll);
    RecountChecked();
}

// Moves only the box; rows, tree nodes and counts are untouched.
void CResultsPage::OnSetCheckAll(bool state) { SetChecked(u"checkSelectAll", state); }

void CResultsPage::OnCheckSelectAll(bool state) {
    const EFilterKind kind = GetVisibleTreeKind();
    if (CCheckTreeModel* tree = Tree(kind)) {
        m_Host.SyncTreeCaret(kind);
        CTreeCacheNode* node = tree->GetCaret() ? tree->GetCaret() : tree->GetFirstTopLevel();
        if (node) {
            tree->SetLastChangedItem(node);
            tree->SetCheckState(node, state);
            tree->PropagateCheck(node, state);
        }
    }
    ApplyCheckMarks(state);
}

void CResultsPage::OnTextChanged(const CString& text) {
    CWaitCursorScope wait(m_Host);
    tagFilterKeys& keys = m_Model.VisibleKeys();
    if (text.IsEmpty()) {
        keys.Set(EFilterKind::kName, {});
        ShowAllRows();
        return;
    }
    // A repeated notification with the same text would only redo the whole pass over the rows.
    if (keys.m_Kind == EFilterKind::kName && keys.m_Keys.size() == 1 && keys.m_Keys.front() == text)
        return;
    keys.Set(EFilterKind::kName, {text});
    m_FilterKind = EFilterKind::kName;
    ApplyKeys(keys, EApplyTarget::kVisibility, false);
}

// The old selection of the tree is dropped before it is shown. The rows keep their visibility
// until a node is selected or a text is typed.
void CResultsPage::OnFilterOption(EFilterKind kind) {
    if (CCheckTreeModel* tree = Tree(kind))
        tree->ResetSelectedItem();
    ShowFilterTree(static_cast<int>(kind));
}

// The model hears of the change first, because the box reads the records' marks and the status
// line reads the model's counts.
void CResultsPage::OnThumbCheck(CFileItem* file, tagDeepScanHit* hit, bool checked) {
    m_Model.OnRowCheck(file, hit, checked);
    SyncCheckSelectAll();
    UpdateStatusText(false);
}

void CResultsPage::SyncCheckSelectAll() {
    // Starts true and ends the loop at the first visible unchecked row: marks 1, 0, 1 stop after
    // the second. Hidden rows do not count, and with no visible row the box ends up checked.
    bool all = true;
    if (IResultRows* rows = m_Host.GetRows()) {
        for (size_t row = 0; row < rows->GetRowCount() && all; ++row) {
            if (!rows->IsRowVisible(row))
                continue;
            if (CFileItem* file = rows->GetRowFile(row))
                all = file->m_Checked != 0;
            else if (tagDeepScanHit* hit = rows->GetRowHit(row))
                all = hit->m_Checked != 0;
        }
    }
    SetChecked(u"checkSelectAll", all);
    const EFilterKind kind = GetVisibleTreeKind();
    if (CCheckTreeModel* tree = Tree(kind)) {
        m_Host.SyncTreeCaret(kind);
        // Only the caret node follows the box; nothing is propagated, so its children keep their
        // own marks.
        if (CTreeCacheNode* caret = tree->GetCaret())
            tree->SetCheckState(caret, all);
    }
}

void CResultsPage::RecountChecked() {
    m_Model.RecountChecked();
    UpdateStatusText(false);
}

void CResultsPage::ShowFilterTree(int kind) {
    const EFilterKind kinds[] = {EFilterKind::kType, EFilterKind::kFolder, EFilterKind::kDate};
    for (EFilterKind k : kinds)
        m_Host.ShowTree(k, kind == static_cast<int>(k));
    if (kind >= 0 && kind <= 2) {
        m_FilterKind = static_cast<EFilterKind>(kind);
        // The tab follows the tree shown, so a loaded result does not keep the tab of the scan before.
        static constexpr const char16_t* kTabs[] = {u"optTypeFilter", u"optPathFilter", u"optTimeFilter"};
        SelectOption(kTabs[kind]);
    }
}

// Asks the windows and not m_FilterKind, which OnTextChanged sets to the name filter whether or
// not a tree is still shown.
EFilterKind CResultsPage::GetVisibleTreeKind() {
    if (m_Host.IsTreeVisible(EFilterKind::kFolder))
        return EFilterKind::kFolder;
    if (m_Host.IsTreeVisible(EFilterKind::kType))
        return EFilterKind::kType;
    if (m_Host.IsTreeVisible(EFilterKind::kDate))
        return EFilterKind::kDate;
    return EFilterKind::kName;
}

void CResultsPage::LayoutTrees(int width, int height) {
    int x = 1, top = kTreeTop, treeWidth = kDefaultTreeWidth, treeHeight = 0;
    CControlUI* place = Find(u"filterCtl");
    const tagUIRect pos = place ? place->GetPos() : tagUIRect{};
    // Stored even when empty, so that OnFillTimer sees a difference once the layout has placed the
    // control.
    m_TreePlace = pos;
    // With a place from 10 to 230 across and 150 to 550 down, the trees get x 11, top 151, width
    // 218 and height 398.
    if (place && pos.right > pos.left && pos.bottom > pos.top) {
        // The trees lie inside the place the layout keeps for them, within its border.
        x = pos.left + 1;
        top = pos.top + 1;
        treeWidth = pos.right - pos.left - 2;
        treeHeight = pos.bottom - pos.top - 2;
    } else {
        if (width == 0 && height == 0)
            m_Host.GetWindowSize(&width, &height);
        treeHeight = height - kTreeHeightMargin;
        CControlUI* band = Find(u"scanProgressCtl");
        if (band && band->IsVisible()) {
            top += kProgressBandShift;
            treeHeight -= kProgressBandShrink;
        } else {
            treeHeight += kNoProgressBandGrowth;
        }
        if (place && place->GetFixedWidth() > 0)
            treeWidth = place->GetFixedWidth();
    }
    // A window lower than the margins would give a negative height: 200 with the band visible
    // comes to -60.
    if (treeHeight < 0)
        treeHeight = 0;
    // The trees share one rectangle because ShowFilterTree shows at most one; switching between
    // them then needs no new layout.
    for (EFilterKind kind : {EFilterKind::kType, EFilterKind::kFolder, EFilterKind::kDate})
        m_Host.MoveTree(kind, x, top, treeWidth, treeHeight);
}

void CResultsPage::UpdateStatusText(bool throttled) {
    if (throttled && !m_StatusThrottle.Pass(m_Host.GetTickMs()))
        return;
    const EResultScanState state = m_Loaded          ? EResultScanState::kLoaded
                                   : !m_ScanFinished ? EResultScanState::kRunning
                                   : m_UserStopped   ? EResultScanState::kStopped
                                                     : EResultScanState::kEnded;
    if (CControlUI* status = Find(u"BottomStatus"))
        status->SetText(MakeResultStatusText(m_Model.GetSize(), m_Model.GetProcessedCount(), m_Model.GetCheckedCount(),
                                             m_Model.GetCheckedBytes(), state, m_Texts));
}
