// CListMenuWnd: the result list's context menu.
#pragma once

#include "ui/win32/MenuWnd.h"

/// The list menu of layout "list_menu": recover, preview, the two views and select-all, opened at the
/// mouse on a right click of the result list. It behaves as the main menu does; told that no row was
/// selected, it offers the items that need none (the preview shows disabled).
class CListMenuWnd : public CMenuWnd {
public:
    bool Init(DuiLib::CControlUI* owner, int x, int y, bool noSelection) {
        m_bNoSelection = noSelection;
        return CMenuWnd::Init(owner, x, y);
    }

protected:
    CString GetSkinFile() override;
    void OnInitPopup() override;

private:
    bool m_bNoSelection = false;
};
