// The message box: filling its controls and reading which button closed it.
#include "app/win32/MessageDlg.h"

#include "app/FileNames.h"
#include "app/LangFile.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/LangMessage.h"
#include "dui/controls/text/LabelUI.h"
#include "dui/controls/button/OptionUI.h"

using namespace DuiLib;

// Fills the message box's controls once from what the constructor and the setters stored, then
// records the user's answer in members. Notify routes the window-init notification to InitControls
// and clicks to OnClick. OnClick stores the result before it asks the window to close, and OnClose
// saves the check box before destroying the window, so both can be read after the modal run.
// Controls are looked up by name on each use, and one that the layout lacks is passed over.
CMessageDlg::CMessageDlg(const CString& text, const CString& caption, UINT flags, bool html, uint32_t color)
    : m_Text(text), m_Caption(caption), m_Color(color), m_Flags(flags), m_Html(html) {}

CMessageDlg::~CMessageDlg() = default;

const char16_t* CMessageDlg::GetWindowClassName() const {
    return kDialogClassName;
}

UINT CMessageDlg::GetClassStyle() const {
    return kDialogClassStyle;
}

// Takes over the whole close: the base class is not called and the message's parameters are
// ignored. The answer therefore has to be in m_Result already, which is why OnClick sets it before
// calling Close.
LRESULT CMessageDlg::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    // The opener reads the check box after the run, when the controls are gone with the window.
    if (auto* check = dynamic_cast<COptionUI*>(FindControl(u"checkRemainFullPath")))
        m_RemainPathChecked = check->IsSelected();
    ::DestroyWindow(m_hWnd);
    handled = TRUE;
    return 0;
}

CString CMessageDlg::GetSkinFolder() {
    return GetSkinFolderPath();
}

CString CMessageDlg::GetSkinFile() {
    return MakeSkinFileName(u"dlg_message");
}

void CMessageDlg::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kWindowInit)
        InitControls();
    else if (msg.type == notify::kClick)
        OnClick(msg);
}

void CMessageDlg::InitControls() {
    // The questions that build the box themselves pass no caption; they show the one every message
    // box of the program shows, never an empty band.
    if (CControlUI* caption = FindControl(u"caption"))
        caption->SetText(m_Caption.IsEmpty() ? GetLangMessageCaption() : m_Caption);
    if (auto* context = dynamic_cast<CLabelUI*>(FindControl(u"context"))) {
        context->SetShowHtml(m_Html);
        context->SetText(m_Text);
    }
    // The information picture wins when the flags name more than one kind.
    const char16_t* logo = u"infoLogo";
    if (m_Flags & MB_ICONINFORMATION)
        logo = u"infoLogo";
    else if (m_Flags & MB_ICONERROR)
        logo = u"errorLogo";
    else if (m_Flags & MB_ICONWARNING)
        logo = u"warnLogo";
    if (CControlUI* picture = FindControl(logo))
        picture->SetVisible(true);
    CControlUI* yes = FindControl(u"btnYes");
    CControlUI* cancel = FindControl(u"btnClose");
    // MB_YESNO is 4, so MB_OK (0) and MB_OKCANCEL (1) both end up here with a single button. The
    // button that stays is the yes button, so clicking it still gives IDYES.
    if (!(m_Flags & MB_YESNO) && cancel) {
        // One button: it takes the cancel button's place.
        cancel->SetVisible(false);
        if (yes)
            yes->SetPos(cancel->GetPos());
    }
    // The setters only store these texts and they are applied here, once. A text set after the
    // window-init notification no longer reaches its button. An empty one keeps the text the
    // layout gave.
    if (yes && !m_YesText.IsEmpty())
        yes->SetText(m_YesText);
    if (cancel && !m_CloseText.IsEmpty())
        cancel->SetText(m_CloseText);
    // The third button is shown only when it was given a text.
    if (!m_LeftText.IsEmpty()) {
        if (CControlUI* left = FindControl(u"btnLeft")) {
            left->SetText(m_LeftText);
            left->SetVisible(true);
        }
    }
}

void CMessageDlg::OnClick(tagNotifyUI& msg) {
    if (!msg.sender)
        return;
    const CString& name = msg.sender->GetName();
    // The three buttons store their result and close the box. The two path options further down
    // only note the choice and leave it open, so the last one clicked counts.
    if (name == u"btnClose") {
        m_Result = IDNO;
        Close(IDNO);
    } else if (name == u"btnYes") {
        m_Result = IDYES;
        Close(IDYES);
    } else if (name == u"btnLeft") {
        m_Result = IDTRYAGAIN;
        Close(IDTRYAGAIN);
    } else if (name == u"RemainPath") {
        m_PathOption = 0;
    } else if (name == u"OnSamePath") {
        m_PathOption = 1;
    }
}

void CMessageDlg::ShowRemainPathCheck(bool show) {
    if (CControlUI* check = FindControl(u"checkRemainFullPath"))
        check->SetVisible(show);
}

void CMessageDlg::SetRemainPathCheckText(const CString& uiKey) {
    if (CControlUI* check = FindControl(u"checkRemainFullPath"))
        check->SetText(GetLangText(uiKey));
}

// The state goes into the member as well as the control, so it is kept even when the check box
// cannot be found.
void CMessageDlg::SetRemainPathChecked(bool checked) {
    m_RemainPathChecked = checked;
    if (auto* check = dynamic_cast<COptionUI*>(FindControl(u"checkRemainFullPath")))
        check->Selected(checked, false);
}

// The live control answers while it can be found. After that the member does, as last set by
// SetRemainPathChecked or OnClose.
bool CMessageDlg::IsRemainPathChecked() {
    if (auto* check = dynamic_cast<COptionUI*>(FindControl(u"checkRemainFullPath")))
        return check->IsSelected();
    return m_RemainPathChecked;
}

void CMessageDlg::ShowRadioGroup(bool show) {
    if (CControlUI* group = FindControl(u"RadioGroup"))
        group->SetVisible(show);
}
