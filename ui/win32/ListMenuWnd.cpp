// The list menu's window: its layout and the items it offers without a selected row.
#include "ui/win32/ListMenuWnd.h"

#include "app/FileNames.h"
#include "ui/MenuItems.h"

CString CListMenuWnd::GetSkinFile() {
    return MakeSkinFileName(u"list_menu");
}

void CListMenuWnd::OnInitPopup() {
    if (DuiLib::CControlUI* root = m_PaintManager.GetRoot())
        root->ForEach([this](DuiLib::CControlUI* control) {
            if (!control->GetName().IsEmpty() && !IsListMenuItemEnabled(control->GetName(), m_bNoSelection))
                control->SetEnabled(false);
        });
    CMenuWnd::OnInitPopup();
}
