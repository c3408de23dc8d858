// The lost-partition search wizard: its two steps, the messages of the deep search and every way out.
#include "ui/win32/DeepScanPartitionDlg.h"

#include "app/LangFile.h"
#include "app/LangTextCache.h"
#include "app/WindowMessages.h"
#include "app/win32/LangMessage.h"
#include "app/win32/TestHooks.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/controls/progress/ProgressUI.h"
#include "dui/layout/TabLayoutUI.h"
#include "engine/win32/WindowScanOwner.h"
#include "platform/Format.h"
#include "ui/MainPages.h"
#include "ui/win32/MainFrame.h"

using namespace DuiLib;

/// The deep search's way to the wizard's window: posted messages, and nothing once the window has
/// gone (a progress record is then freed by the sender, which still holds it).
class CWizardSearchPoster : public IPartitionSearchWindow {
public:
    // The window must exist already, so OnWindowInit creates the poster rather than the dialog's
    // constructor.
    explicit CWizardSearchPoster(HWND window) : m_Poster(window) {}

    void Detach() { m_Poster.Detach(); }

    // Called on the search's worker.
    EPostResult PostPartitionFound(const PartitionEntry* entry) override {
        // The message carries the bare pointer, not a copy, so the entry must still exist when the
        // dialog handles the message.
        if (!entry)
            return EPostResult::kRefused;
        return m_Poster.Post(WM_PARTITION_FOUND, reinterpret_cast<WPARAM>(entry), 0);
    }
    EPostResult PostPartitionScanDone() override { return m_Poster.Post(WM_PARTITION_SCAN_DONE, 0, 0); }
    // The lParam of 0 marks the report as the wizard's; OnScanProgress ignores other values.
    EPostResult PostScanProgress(std::unique_ptr<tagScanProgress> record) override {
        return m_Poster.PostProgress(WM_SCAN_PROGRESS, std::move(record), 0);
    }

private:
    CWindowPoster m_Poster;
};

namespace {

// Page indexes of "tabStep", as SelectItem takes them and GetCurSel returns them.
constexpr int kPageDisks = 0;
constexpr int kPageSearch = 1;

// The caller owns the new row until a list's Add accepts it, and deletes it when Add refuses.
CListTextElementUI* MakeRow(int height) {
    auto* row = new CListTextElementUI;
    row->SetFixedHeight(height);
    return row;
}

} // namespace

// Only stores the borrowed pointers. The controls are looked up in OnWindowInit, once the layout
// exists.
CDeepScanPartitionDlg::CDeepScanPartitionDlg(CMainFrame* mainFrame, CPartitionScanControl* scanner,
                                             const CPhysicalDiskList* disks)
    : CSkinDialog(u"dlg_deepscanpartition"), m_MainFrame(mainFrame), m_Scanner(scanner), m_Disks(disks) {}

// The order matters: the search is ended and the scanner reset first, and only then is the main
// window told which partition to list, so it finds the scanner free.
CDeepScanPartitionDlg::~CDeepScanPartitionDlg() {
    if (m_Scanner) {
        // Reset waits for the worker; a search nobody told to end would hold it for the whole drive.
        m_Scanner->Stop();
        // The scanner holds a plain pointer to m_Poster, which is destroyed right after this body,
        // so the pointer is taken back here.
        m_Scanner->SetDialogWindow(nullptr);
        m_Scanner->Reset(true);
    }
    // The record is the scanner's and outlives this dialog; the main window lists a copy.
    if (m_ChosenPartition && m_MainFrame && ::IsWindow(m_MainFrame->GetHWND()))
        ::PostMessageW(m_MainFrame->GetHWND(), WM_SCAN_LOST_PARTITION,
                       reinterpret_cast<WPARAM>(m_ChosenPartition), 0);
}

void CDeepScanPartitionDlg::Notify(tagNotifyUI& msg) {
    // Handled before the sender test below, so the set-up does not depend on the message having a
    // sender.
    if (msg.type == notify::kWindowInit) {
        OnWindowInit();
        return;
    }
    if (!msg.sender)
        return;
    // Buttons are told apart by their names in the layout, so renaming one there cuts it off from
    // its action here.
    const CString& name = msg.sender->GetName();
    if (msg.type == notify::kClick) {
        if (name == u"btnNext")
            OnNext();
        else if (name == u"btnPrev")
            OnPrev();
        else if (name == u"btnStop")
            OnStop();
        else if (name == u"btnClose")
            OnCloseButton();
        else if (name == u"btnScan")
            OnScan();
    } else if (msg.type == u"itemactivate") {
        // A double click on a row, or Enter on it: the step's own button.
        if (m_ListDisk && (msg.sender == m_ListDisk || msg.sender->GetParent() == m_ListDisk->GetList()))
            OnNext();
        else if (m_ListLostDisk &&
                 (msg.sender == m_ListLostDisk || msg.sender->GetParent() == m_ListLostDisk->GetList()))
            OnScan();
    }
}

void CDeepScanPartitionDlg::OnWindowInit() {
    m_ListDisk = dynamic_cast<CListUI*>(FindControl(u"listDisk"));
    m_ListLostDisk = dynamic_cast<CListUI*>(FindControl(u"listLostDisk"));
    m_TabStep = dynamic_cast<CTabLayoutUI*>(FindControl(u"tabStep"));
    m_ScanHDProgress = FindControl(u"ScanHDProgress");
    m_Progress = dynamic_cast<CProgressUI*>(FindControl(u"progress"));
    // The two progress controls may be absent from the layout and are tested at each use; the
    // scanner, the lists and the tab may not, because the steps use them without a test.
    if (!m_MainFrame || !m_Scanner || !m_ListDisk || !m_ListLostDisk || !m_TabStep) {
        // The flag lets OnClose pass this close straight to the base class. Without it the close
        // would go through LeaveSearch, which uses m_Scanner, and that may be null here.
        m_ClosingByButton = true;
        Close();
        return;
    }
    // Layout texts that name a language key are replaced by the text in the current language;
    // others stay as they are.
    if (CControlUI* root = m_PaintManager.GetRoot())
        root->ForEach([](CControlUI* control) {
            CString key;
            if (LangKeyOfLayoutText(control->GetText(), &key))
                control->SetText(GetLangText(key));
        });
    // The poster is in place before OnNext can start a search, so the first report already has a
    // way to this window.
    m_Poster = std::make_unique<CWizardSearchPoster>(m_hWnd);
    m_Scanner->SetDialogWindow(m_Poster.get());
    // A null drive list counts as an empty one and leads to the "WizardNoDisk" notice.
    const int count = m_Disks ? m_Disks->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        const PhysicalDiskInfo* disk = m_Disks->GetAt(i);
        const tagWizardDiskRow texts = WizardDiskRow(*disk);
        CListTextElementUI* row = MakeRow(kWizardRowHeight);
        if (!m_ListDisk->Add(row)) {
            delete row;
            continue;
        }
        row->SetText(0, texts.m_Name);
        row->SetText(1, texts.m_Size);
        // OnNext reads the drive back from this tag. It is a plain pointer into m_Disks, so that
        // list must keep its records in place while the dialog is open.
        row->SetTag(reinterpret_cast<uintptr_t>(disk));
    }
    // Counts the rows rather than the drives, so the notice also appears when no row could be
    // added.
    ShowWindow(u"WizardNoDisk", m_ListDisk->GetCount() == 0);
    ShowStep(kPageDisks);
}

// Sets the buttons for a step. "btnScan" starts hidden on both; OnScanDone shows it once a search
// has ended with something found.
void CDeepScanPartitionDlg::ShowStep(int page) {
    m_TabStep->SelectItem(page);
    const bool search = page == kPageSearch;
    ShowWindow(u"btnPrev", search);
    ShowWindow(u"btnStop", search);
    ShowWindow(u"btnNext", !search);
    ShowWindow(u"btnScan", false);
    ShowWindow(u"ScanHDProgressCtl", search);
    ShowWindow(u"ScanHDProgressSpc", search);
}

void CDeepScanPartitionDlg::OnNext() {
    // A double click on a drive comes here as well as "btnNext", so the step is checked rather
    // than taken from the button's visibility.
    if (!m_TabStep || m_TabStep->GetCurSel() != kPageDisks)
        return;
    const int selection = m_ListDisk->GetCurSel();
    if (selection < 0) {
        ShowLangMessage(u"SelectDisk", m_hWnd, MB_ICONINFORMATION, false);
        return;
    }
    CControlUI* row = m_ListDisk->GetItemAt(selection);
    const auto* disk = row ? reinterpret_cast<const PhysicalDiskInfo*>(row->GetTag()) : nullptr;
    if (!disk)
        return;
    m_ChosenDisk = disk;
    // Everything from an earlier search goes before the new one starts. If m_Rows kept its old
    // entries, a partition reported again would be taken for a repeat and get no row.
    m_Count = 0;
    m_Rows.Clear();
    m_ListLostDisk->RemoveAll();
    if (m_Progress)
        m_Progress->SetValue(0);
    if (m_ScanHDProgress)
        m_ScanHDProgress->SetText(GetLangText(u"WizardSearching"));
    ShowStep(kPageSearch);
    // The scanner is emptied before it is given the drive, and the step is already on show, so the
    // first results land in a visible, empty list.
    m_Scanner->Reset(true);
    m_Scanner->SetDisk(disk->m_DriveNumber, disk);
    // A search that does not start is closed off here at once: the count is still 0, so the user
    // sees the "NoPartitionCanRecovered" message and the progress is hidden.
    if (!m_Scanner->StartDeepScan())
        OnScanDone();
}

// The common gate for going back, closing and choosing a partition. True means the search is over
// and its messages are gone; false means that nothing may change, so callers test it last, after
// their own conditions.
bool CDeepScanPartitionDlg::LeaveSearch() {
    // Read once, before the question: a search that ends while the question is up still counts as
    // running in the decision below.
    const bool running = m_Scanner->IsRunning();
    int answer = 0;
    if (running) {
        // The message box runs its own message loop, so the end of the search can arrive while it
        // is open. The flag makes HandleCustomMessage note that end in m_DonePending instead of
        // opening a second message over the question.
        m_Asking = true;
        answer = ShowLangMessage(u"ScanningHD", m_hWnd, MB_YESNO | MB_ICONQUESTION, false);
        m_Asking = false;
    }
    switch (DecideWizardLeave(running, answer)) {
    case EWizardLeave::kStay:
        // The user stays and the search ended meanwhile, so its result, held back until now, is
        // shown.
        if (m_DonePending) {
            m_DonePending = false;
            OnScanDone();
        }
        return false;
    case EWizardLeave::kStopThenGo:
        m_Scanner->Stop();
        break;
    case EWizardLeave::kGo:
        break;
    }
    // A noted end is dropped without a message, as the user is leaving this step anyway.
    m_DonePending = false;
    // Whatever the search posted is in the queue now; none of it belongs to the step that follows.
    DiscardSearchMessages();
    return true;
}

void CDeepScanPartitionDlg::OnPrev() {
    // LeaveSearch stands last because it may ask the user and stop the search; on the wrong page
    // it must not run at all.
    if (!m_TabStep || m_TabStep->GetCurSel() != kPageSearch || !LeaveSearch())
        return;
    // Brings step 2 back to its empty state, so a later OnNext begins without old rows.
    m_ChosenDisk = nullptr;
    m_Count = 0;
    m_Rows.Clear();
    m_ListLostDisk->RemoveAll();
    ShowStep(kPageDisks);
}

void CDeepScanPartitionDlg::OnStop() {
    // With no search running there is nothing to stop, so no question is asked.
    if (!m_Scanner->IsRunning())
        return;
    m_Asking = true;
    const int answer = ShowLangMessage(u"ScanningHD", m_hWnd, MB_YESNO | MB_ICONQUESTION, false);
    m_Asking = false;
    // The state is read again after the answer, because the search may have ended by itself while
    // the question was up.
    if (WizardStopConfirmed(m_Scanner->IsRunning(), answer))
        m_Scanner->Stop();
    // The end of the search, stopped or not, shows what was found.
    if (m_DonePending) {
        // Cleared before OnScanDone opens its own message box, so the same end is not shown twice.
        m_DonePending = false;
        OnScanDone();
    }
}

void CDeepScanPartitionDlg::OnCloseButton() {
    // A close already under way is not started again, and one that arrives while the question is
    // up is ignored, so two questions never stack.
    if (m_ClosingByButton || m_Asking || !LeaveSearch())
        return;
    // Must be set before Close: OnClose would otherwise take the request for a new one and send it
    // back here.
    m_ClosingByButton = true;
    Close(IDCANCEL);
}

void CDeepScanPartitionDlg::OnScan() {
    if (!m_TabStep || m_TabStep->GetCurSel() != kPageSearch)
        return;
    // The row may be chosen while the search still runs: "btnScan" is hidden then, but a double
    // click on a row leads here too.
    const int selection = m_ListLostDisk->GetCurSel();
    if (selection < 0) {
        ShowLangError(u"SelectLostPartition", m_hWnd);
        return;
    }
    CControlUI* row = m_ListLostDisk->GetItemAt(selection);
    const auto* partition = row ? reinterpret_cast<const PartitionEntry*>(row->GetTag()) : nullptr;
    // When the user decides to let the search go on, nothing is chosen and the dialog stays open.
    if (!partition || !LeaveSearch())
        return;
    // Handed over once the scanner is free: the modal loop also runs the main window's messages,
    // and a listing cannot start while the search's worker is held.
    m_ChosenPartition = partition;
    m_ClosingByButton = true;
    Close(IDOK);
}

LRESULT CDeepScanPartitionDlg::OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Esc, Alt+F4 and the system menu come here as well: they take the close button's way, which
    // asks before it stops a running search and may keep the dialog open.
    if (!m_ClosingByButton) {
        // Marking the message handled keeps the window open for now. If the user agrees,
        // OnCloseButton sets the flag and closes again, and that second pass reaches the base
        // class below.
        handled = TRUE;
        OnCloseButton();
        return 0;
    }
    return WindowImplBaseShw::OnClose(message, wParam, lParam, handled);
}

LRESULT CDeepScanPartitionDlg::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // The poster is cut off before the queue is emptied; the other way round, a report could slip
    // in behind the clean-up.
    if (m_Poster)
        m_Poster->Detach();
    DiscardSearchMessages();
    return WindowImplBaseShw::OnDestroy(message, wParam, lParam, handled);
}

// Each loop filters on one message number, so painting and input stay queued.
void CDeepScanPartitionDlg::DiscardSearchMessages() {
    MSG msg;
    // The message owns its heap record. Taking it into a temporary owner frees it; removing the
    // message alone would leak it.
    while (::PeekMessageW(&msg, m_hWnd, WM_SCAN_PROGRESS, WM_SCAN_PROGRESS, PM_REMOVE))
        (void)TakeScanProgress(msg.wParam);
    while (::PeekMessageW(&msg, m_hWnd, WM_PARTITION_SCAN_DONE, WM_PARTITION_SCAN_DONE, PM_REMOVE)) {
    }
    // The entry in the message belongs to the scanner, so dropping the message is enough.
    while (::PeekMessageW(&msg, m_hWnd, WM_PARTITION_FOUND, WM_PARTITION_FOUND, PM_REMOVE)) {
    }
}

LRESULT CDeepScanPartitionDlg::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                                   BOOL& handled) {
    if (GetTestHooks().IsDumpMessage(message)) {
        handled = TRUE;
        WriteTestDump();
        return 1;
    }
    switch (message) {
    case WM_PARTITION_FOUND:
        handled = TRUE;
        OnPartitionFound(reinterpret_cast<const PartitionEntry*>(wParam));
        return 0;
    case WM_SCAN_PROGRESS:
        handled = TRUE;
        OnScanProgress(TakeScanProgress(wParam), lParam);
        return 0;
    case WM_PARTITION_SCAN_DONE:
        handled = TRUE;
        if (m_Asking)
            m_DonePending = true; // shown once the question is answered and the dialog stays
        else
            OnScanDone();
        return 0;
    default:
        return WindowImplBaseShw::HandleCustomMessage(message, wParam, lParam, handled);
    }
}

void CDeepScanPartitionDlg::OnPartitionFound(const PartitionEntry* partition) {
    // The record stays the scanner's; a partition reported again keeps its one row.
    if (!m_Rows.Add(partition))
        return;
    ++m_Count;
    const tagWizardPartitionRow texts = WizardPartitionRow(*partition, g_LangTextCache.DefDiskName);
    CListTextElementUI* row = MakeRow(kWizardRowHeight);
    row->SetPadding({1, 0, 1, 0});
    if (!m_ListLostDisk->Add(row)) {
        delete row;
        return;
    }
    row->SetText(0, texts.m_Name);
    row->SetText(1, texts.m_FileSystem);
    row->SetText(2, texts.m_Size);
    // OnScan reads the partition back from this tag, which points at the scanner's own record and
    // not at a copy.
    row->SetTag(reinterpret_cast<uintptr_t>(partition));
}

void CDeepScanPartitionDlg::OnScanProgress(std::unique_ptr<tagScanProgress> record, LPARAM lParam) {
    // Reports for the main window (lParam 1) are not the wizard's; the record goes either way.
    if (!record || lParam != 0)
        return;
    // A report without text only moves the bar and leaves the last text standing.
    if (m_ScanHDProgress && !record->m_Text.IsEmpty())
        m_ScanHDProgress->SetText(record->m_Text);
    if (m_Progress)
        m_Progress->SetValue(WizardProgressPosition(record->m_Done, record->m_Total));
}

void CDeepScanPartitionDlg::OnScanDone() {
    ShowWindow(u"ScanHDProgressCtl", false);
    ShowWindow(u"ScanHDProgressSpc", false);
    ShowWindow(u"btnStop", false);
    if (m_Count != 0) {
        ShowLangMessageFmt(u"FoundLostDrive", static_cast<int>(m_Count), m_hWnd, MB_ICONINFORMATION, true);
        ShowWindow(u"btnScan", true);
    } else {
        ShowLangMessage(u"NoPartitionCanRecovered", m_hWnd, MB_ICONINFORMATION, false);
        ShowWindow(u"btnScan", false);
    }
}

void CDeepScanPartitionDlg::WriteTestDump() {
    // The places the dump reports are those of the next paint.
    if (m_PaintManager.IsUpdateNeeded()) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        m_PaintManager.UpdateLayout({client.left, client.top, client.right, client.bottom});
    }
    std::vector<CString> extra;
    extra.push_back(FormatText(u"#state step=%d count=%d running=%d rows=%d",
                               m_TabStep ? m_TabStep->GetCurSel() : -1, static_cast<int>(m_Count),
                               m_Scanner && m_Scanner->IsRunning() ? 1 : 0,
                               m_ListLostDisk ? m_ListLostDisk->GetCount() : 0));
    POINT origin = {0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    for (CListUI* list : {m_ListDisk, m_ListLostDisk}) {
        if (!list)
            continue;
        for (int i = 0; i < list->GetCount(); ++i) {
            auto* row = dynamic_cast<CListTextElementUI*>(list->GetItemAt(i));
            if (!row)
                continue;
            const tagUIRect& r = row->GetPos();
            extra.push_back(FormatText(u"#row\t%s\t%d\t%d,%d,%d,%d\t%s\t%s\t%s", list->GetName(), i,
                                       r.left + origin.x, r.top + origin.y, r.right + origin.x,
                                       r.bottom + origin.y, row->GetText(0), row->GetText(1),
                                       row->GetText(2)));
        }
    }
    GetTestHooks().WriteDump(m_PaintManager, m_hWnd, extra);
}
