// CMenuWnd: the main menu, the pop-up below the caption's menu button.
#pragma once

#include "dui/win32/PopupWindowUI.h"

/// The main menu of layout "main_menu": the update check, the web site, feedback and About. It is
/// created with new for every opening, closes on a chosen item, Esc or the focus going elsewhere, and
/// deletes itself with its window; the chosen item's name reaches the owner control's window as an
/// asynchronous "itemclick". The window is clipped to rounded corners as the layout asks.
class CMenuWnd : public DuiLib::CPopupWindowUI {
public:
    /// Opens the menu with its top-left corner at the screen point (moved into the work area); false,
    /// and the object gone, without an owner control.
    bool Init(DuiLib::CControlUI* owner, int x, int y) { return Open(owner, x, y); }

protected:
    CString GetSkinFile() override;
    void OnInitPopup() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ClipToRoundCorners();
};
