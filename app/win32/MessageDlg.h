// CMessageDlg: the program's one message box, a skinned modal dialog laid out by "dlg_message".
#pragma once

#include "dui/win32/WindowImplBase.h"

/// A message box: caption (the language file's message caption when none is given), text (plain or
/// markup), a picture by the flags, yes and cancel buttons (or one button), and the extras two
/// commands use: a check box and a pair of path options. The result is 6 for yes, 7 for cancel or
/// any other way of closing, 12 for the third button.
class CMessageDlg : public DuiLib::WindowImplBase {
public:
    CMessageDlg(const CString& text, const CString& caption, UINT flags, bool html, uint32_t color);
    ~CMessageDlg() override;

    int GetResult() const { return m_Result; }
    /// 0 when "RemainPath" was clicked last (or nothing was), 1 after "OnSamePath".
    int GetPathOption() const { return m_PathOption; }
    void SetYesText(const CString& text) { m_YesText = text; }
    void SetCloseText(const CString& text) { m_CloseText = text; }
    void SetLeftText(const CString& text) { m_LeftText = text; }

    // The extras, between the creation and the modal run and after it.
    void ShowRemainPathCheck(bool show);
    /// The check box's text becomes the "UI" language text of the key.
    void SetRemainPathCheckText(const CString& uiKey);
    void SetRemainPathChecked(bool checked);
    /// The check box's state; after the run, its state when the dialog closed.
    bool IsRemainPathChecked();
    void ShowRadioGroup(bool show);
    DuiLib::CControlUI* FindControl(const CString& name) { return m_PaintManager.FindControl(name); }

    void Notify(DuiLib::tagNotifyUI& msg) override;

protected:
    const char16_t* GetWindowClassName() const override;
    UINT GetClassStyle() const override;
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    CString GetSkinFolder() override;
    CString GetSkinFile() override;

private:
    void InitControls();
    void OnClick(DuiLib::tagNotifyUI& msg);

    int m_Result = 7;
    CString m_Text;
    CString m_Caption;
    CString m_YesText;
    CString m_CloseText;
    CString m_LeftText;
    uint32_t m_Color;
    UINT m_Flags;
    bool m_Html;
    int m_PathOption = 0;
    bool m_RemainPathChecked = false; ///< the check box's state when the dialog closed
};
