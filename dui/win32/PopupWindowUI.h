// CPopupWindowUI: the base of skinned pop-up windows (menus): a borderless top-most tool window
// built from a layout, closed by a choice, Esc or the focus going elsewhere.
#pragma once

#include "dui/core/PaintManagerUI.h"
#include "dui/win32/WindowWnd.h"

namespace DuiLib {

/// A pop-up. Open creates it as a child of the owner control's window with its top-left corner at a
/// screen point, moved into the monitor's work area, and keeps the owner's top-level window showing
/// as active. It closes (WM_CLOSE destroys it) on Esc, when the focus goes to any other window, or
/// when an item is chosen; a chosen item reaches the owner's window as an asynchronous
/// notification whose sender is a stand-in of the item's name, so that the owner never touches the
/// pop-up's controls once it is gone. The object deletes itself after its window unless told not to.
class CPopupWindowUI : public CWindowWnd, public INotifyUI {
public:
    CPopupWindowUI() = default;
    ~CPopupWindowUI() override;

    /// Opens the pop-up; false, and no window, without an owner control or when the window cannot be
    /// made (a self-deleting pop-up is then deleted).
    bool Open(CControlUI* owner, int x, int y);
    /// Closes the pop-up and hands the item's name and the notification type to the owner's window.
    void Choose(CControlUI* item, const char16_t* type = notify::kItemClick, uintptr_t wParam = 0,
                intptr_t lParam = 0);
    CPaintManagerUI& GetPaintManager() { return m_PaintManager; }
    CControlUI* GetOwnerControl() const { return m_Owner; }
    /// Whether OnFinalMessage deletes the object (true unless changed).
    void SetDeleteOnClose(bool on) { m_DeleteOnClose = on; }

    /// "itemclick" chooses the item; "itemselect" closes; other notifications are the derived class's.
    void Notify(tagNotifyUI& msg) override;

protected:
    const char16_t* GetWindowClassName() const override { return u"MenuWnd"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    /// The layout file inside the skin.
    virtual CString GetSkinFile() = 0;
    /// The builder callback of the layout's unknown tags, or null.
    virtual IDialogBuilderCallback* GetBuilderCallback() { return nullptr; }
    /// Called after the layout was built and attached, before the window is placed and shown.
    virtual void OnInitPopup() {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

    CPaintManagerUI m_PaintManager;
    CControlUI* m_Owner = nullptr;
    int m_ptX = 0;
    int m_ptY = 0;

private:
    void Place();

    bool m_DeleteOnClose = true;
};

} // namespace DuiLib
