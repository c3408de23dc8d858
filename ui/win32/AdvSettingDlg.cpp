// The advanced settings dialog: the controls around the checks of ui/AdvSettingChecks.
#include "ui/win32/AdvSettingDlg.h"

#include "app/LangFile.h"
#include "app/TextUtils.h"
#include "app/win32/LangMessage.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "dui/controls/list/ListUI.h"
#include "ui/AdvSettingChecks.h"

using namespace DuiLib;

namespace {

// The remove column of a range row.
constexpr const char16_t* kRemoveMarkup = u"<x 4><i button/btnRemove.png 4 0>";

// The position in this array is the cluster option's index: Fill looks up view.m_ClusterOption
// here and CloseBy fills input.m_ClusterSelected in the same order, so reordering the names would
// pick another cluster size.
const char16_t* kClusterOptionNames[kAdvClusterOptionCount] = {u"512",  u"1024",  u"2048",  u"4096",
                                                               u"8192", u"16384", u"32768", u"65536"};

} // namespace

// The settings record is borrowed, not copied: the dialog writes through the pointer, so the
// record has to outlive it.
CAdvSettingDlg::CAdvSettingDlg(uint64_t sourceSize, tagAdvScanSettings* settings)
    : CSkinDialog(u"dlg_adv_setting"), m_SourceSize(sourceSize), m_Settings(settings) {}

CAdvSettingDlg::~CAdvSettingDlg() = default;

// CloseBy sets m_Closing before it calls Close, so a record it has just stored is not turned off
// here. Only a close that did not go through CloseBy enters the branch.
LRESULT CAdvSettingDlg::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Esc, Alt+F4 and the caption's button are "btnClose": the record is turned off.
    if (!m_Closing) {
        m_Closing = true;
        m_Settings->m_Enabled = 0;
        m_ScanNow = false;
    }
    return DestroyOnClose(handled);
}

void CAdvSettingDlg::Notify(tagNotifyUI& msg) {
    // Handled before the sender check because filling the dialog does not need a sender.
    if (msg.type == notify::kWindowInit) {
        Fill();
        return;
    }
    if (!msg.sender)
        return;
    if (msg.type == notify::kClick)
        OnClick(msg);
    else if (msg.type == notify::kItemClick)
        OnRangeRowClick(msg);
}

void CAdvSettingDlg::Fill() {
    SetDlgItemTextW(u"logicalDiskSize",
                    FormatText(u"%s%s", GetLangText(u"LogicalDiskSize"), FormatSizeText(m_SourceSize)));
    // The view holds the texts and flags derived from the record, so the controls below are set
    // from one consistent set of values.
    const tagAdvSettingView view = MakeAdvSettingView(*m_Settings);
    if (view.m_HasRange) {
        SetDlgItemTextW(u"beginScanPos", view.m_BeginText);
        SetDlgItemTextW(u"ScanSize", view.m_SizeText);
        // Only the row is rebuilt; the range itself is already in the record, so CheckAddRange is
        // not run again.
        AddRangeRow(view.m_RowStart, view.m_RowSize);
    }
    if (auto* option = dynamic_cast<COptionUI*>(FindControl(kClusterOptionNames[view.m_ClusterOption])))
        option->Selected(true, false);
    CheckDlgButton(u"FileSizeLimit", view.m_SizeLimit);
    // The two size edits can be used only while the limit is ticked, the same rule OnClick applies
    // after a click on the box.
    EnableWindow(u"minFileSize", view.m_SizeLimit);
    EnableWindow(u"maxFileSize", view.m_SizeLimit);
    if (view.m_SizeLimit) {
        SetDlgItemTextW(u"minFileSize", view.m_MinText);
        SetDlgItemTextW(u"maxFileSize", view.m_MaxText);
    }
}

void CAdvSettingDlg::OnClick(tagNotifyUI& msg) {
    const CString& name = msg.sender->GetName();
    if (name == u"btnAdd")
        AddRange();
    else if (name == u"FileSizeLimit") {
        const bool enable = AdvSizeEditsEnabledAfterClick(IsDlgButtonChecked(u"FileSizeLimit"));
        EnableWindow(u"minFileSize", enable);
        EnableWindow(u"maxFileSize", enable);
    } else if (name == u"btnOk")
        CloseBy(static_cast<int>(EAdvSettingButton::Ok));
    else if (name == u"btnScan")
        CloseBy(static_cast<int>(EAdvSettingButton::Scan));
    else if (name == u"btnClose")
        CloseBy(static_cast<int>(EAdvSettingButton::Close));
}

// CheckAddRange gets both edit texts, the source size and whether a row is already listed,
// together with the record and the two row texts to fill in. A row is added only when it returns
// Passed.
void CAdvSettingDlg::AddRange() {
    auto* list = dynamic_cast<CListUI*>(FindControl(u"listScanPos"));
    CString rowStart;
    CString rowSize;
    const EAdvSettingCheck check =
        CheckAddRange(GetDlgItemTextW(u"beginScanPos"), GetDlgItemTextW(u"ScanSize"), m_SourceSize,
                      list && list->GetCount() > 0, m_Settings, &rowStart, &rowSize);
    if (check != EAdvSettingCheck::Passed) {
        ShowCheck(static_cast<int>(check));
        // Only a missing value moves the focus to its edit; after other refusals the focus is not
        // set here.
        if (check == EAdvSettingCheck::NoBeginPos)
            SetFocus(u"beginScanPos");
        else if (check == EAdvSettingCheck::NoScanSize)
            SetFocus(u"ScanSize");
        return;
    }
    AddRangeRow(rowStart, rowSize);
}

void CAdvSettingDlg::AddRangeRow(const CString& start, const CString& size) {
    auto* list = dynamic_cast<CListUI*>(FindControl(u"listScanPos"));
    if (!list)
        return;
    auto* row = new CListTextElementUI();
    // Once Add succeeds the row belongs to the list; a refused row still belongs to this method
    // and would leak without the delete.
    if (!list->Add(row)) {
        delete row;
        return;
    }
    row->SetText(0, start);
    row->SetText(1, size);
    row->SetText(2, kRemoveMarkup);
}

// Acts only on a text row that is in the range list, and only when the click's x falls in the
// remove zone that IsAdvRemoveClick works out from the row's left and right edges.
void CAdvSettingDlg::OnRangeRowClick(tagNotifyUI& msg) {
    CControlUI* row = msg.sender;
    auto* list = dynamic_cast<CListUI*>(FindControl(u"listScanPos"));
    if (!list || row->GetClass() != u"ListTextElement" || list->GetItemIndex(row) < 0)
        return;
    const tagUIRect place = row->GetPos();
    if (!IsAdvRemoveClick(msg.point.x, place.left, place.right))
        return;
    // The row may be gone after this call, so nothing below uses it; RemoveAdvRange needs only the
    // record.
    list->Remove(row);
    RemoveAdvRange(m_Settings);
}

// Collects the controls the same way for each button and leaves the decision to
// ApplyAdvSettingButton. A refused input shows its message and returns before m_Closing is set, so
// the dialog stays open and a later close from outside still turns the record off.
void CAdvSettingDlg::CloseBy(int button) {
    tagAdvSettingInput input;
    input.m_LimitChecked = IsDlgButtonChecked(u"FileSizeLimit");
    input.m_MinText = GetDlgItemTextW(u"minFileSize");
    input.m_MaxText = GetDlgItemTextW(u"maxFileSize");
    for (size_t i = 0; i < kAdvClusterOptionCount; ++i)
        if (auto* option = dynamic_cast<COptionUI*>(FindControl(kClusterOptionNames[i])))
            input.m_ClusterSelected[i] = option->IsSelected();
    bool scanNow = false;
    const EAdvSettingCheck check =
        ApplyAdvSettingButton(static_cast<EAdvSettingButton>(button), input, m_Settings, &scanNow);
    if (check != EAdvSettingCheck::Passed) {
        ShowCheck(static_cast<int>(check));
        return;
    }
    // Both flags are set before Close, because OnClose reads m_Closing and would otherwise clear
    // m_ScanNow.
    m_ScanNow = scanNow;
    m_Closing = true;
    Close();
}

// A check for which AdvSettingMessageKey gives null shows no box.
void CAdvSettingDlg::ShowCheck(int check) {
    if (const char* key = AdvSettingMessageKey(static_cast<EAdvSettingCheck>(check)))
        ShowLangMessage(CString::FromUtf8(key), m_hWnd, MB_ICONINFORMATION, false);
}
