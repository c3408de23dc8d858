// WindowImplBase: a skinned window: its layout from the skin, its caption band, its messages.
#pragma once

#include "dui/markup/DialogBuilder.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/win32/MessageFilterUI.h"
#include "dui/win32/WindowWnd.h"

namespace DuiLib {

/// The base of the program's skinned windows. On creation it drops the system caption (the layout
/// draws its own), builds the layout GetSkinFile from the skin archive in GetSkinFolder (tags it
/// does not know go to CreateControl), sizes the window to the layout, and sends "windowinit" before
/// the first paint. Messages go to the virtual handlers below, then to HandleCustomMessage, then
/// to the paint manager. A child's WM_NOTIFY is reflected back to the child as OCM_NOTIFY.
class WindowImplBase : public CWindowWnd,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
public:
    WindowImplBase() = default;
    ~WindowImplBase() override;

    // The virtual operations, in slot order after CWindowWnd's.
    virtual void Init() {}
    virtual LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnNcActivate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnNcCalcSize(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnNcPaint(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    virtual LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    /// The program's own messages (WM_USER and above, and any the handlers above leave).
    virtual LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    /// The folder that holds the skin archive, ending with a backslash.
    virtual CString GetSkinFolder() = 0;
    /// The layout file of the window inside the skin.
    virtual CString GetSkinFile() = 0;
    /// Enter and Esc before anything else sees them: Enter is left to the controls (0); Esc closes.
    virtual LRESULT ResponseDefaultKeyEvent(WPARAM key);

    void Notify(tagNotifyUI& msg) override;
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    CControlUI* CreateControl(const char16_t* className) override;

    CPaintManagerUI& GetPaintManager() { return m_PaintManager; }
    /// The control of that name, or null.
    CControlUI* FindControl(const CString& name) { return m_PaintManager.FindControl(name); }

    // Helpers by control name; each does nothing when the control is missing.
    using CWindowWnd::ShowWindow;
    void ShowWindow(const char16_t* name, bool show);
    void EnableWindow(const char16_t* name, bool enable);
    void SetDlgItemTextW(const char16_t* name, const CString& text);
    CString GetDlgItemTextW(const char16_t* name);
    void SetFocus(const char16_t* name);
    void CheckDlgButton(const char16_t* name, bool checked);
    bool IsDlgButtonChecked(const char16_t* name);
    tagUIRect GetControlRect(const char16_t* name);
    void SetControlRect(const char16_t* name, const tagUIRect& rect);
    void SetControlBkImage(const char16_t* name, const CString& image);

    /// The last error of the layout build, for traces and tests.
    const CString& GetLayoutError() const { return m_LayoutError; }

protected:
    const char16_t* GetSuperClassName() const override { return nullptr; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

    CPaintManagerUI m_PaintManager;
    CString m_LayoutError;
};

} // namespace DuiLib
