// The main window's pop-up menus: opening them, and what their chosen items run.
#include "ui/win32/MainFrame.h"

#include "app/OemConfig.h"
#include "app/WindowMessages.h"
#include "app/win32/ResourceIds.h"
#include "app/win32/WinUtils.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/controls/list/ListUI.h"
#include "online/win32/OnlineDialogs.h"
#include "online/win32/Update.h"
#include "ui/MenuItems.h"
#include "ui/win32/ListMenuWnd.h"
#include "ui/win32/MenuWnd.h"

using namespace DuiLib;

void CMainFrame::ShowMainMenu(CControlUI* sender) {
    if (!sender)
        return;
    const tagUIRect r = sender->GetPos();
    POINT corner = {r.left, r.bottom};
    ::ClientToScreen(m_hWnd, &corner);
    // The menu deletes itself when it closes; the window keeps no pointer to it.
    (new CMenuWnd)->Init(sender, corner.x, corner.y);
}

void CMainFrame::OnMenu(tagNotifyUI& msg) {
    const bool hasResults = m_Results && m_Results->Model().HasResults();
    if (!ShouldOpenListMenu(msg.sender->GetName(), m_ListFile != nullptr, hasResults))
        return;
    int x = 0, y = 0;
    MenuPointOfNotify(msg.lParam, &x, &y);
    POINT at = {x, y};
    ::ClientToScreen(m_hWnd, &at);
    (new CListMenuWnd)->Init(m_ListFile, at.x, at.y, m_ListFile->GetCurSel() < 0);
}

void CMainFrame::OnItemClick(tagNotifyUI& msg) {
    // The sender is a stand-in that carries the chosen item's name; the menu has gone.
    switch (CommandOfMenuItem(msg.sender->GetName())) {
    case EMenuCommand::kCheckUpdate:
        CheckForUpdateNow();
        break;
    case EMenuCommand::kOpenSite:
        OpenSite();
        break;
    case EMenuCommand::kFeedback:
        ShowFeedbackDialog(m_hWnd);
        break;
    case EMenuCommand::kAbout:
        ShowAboutDialog(m_hWnd);
        break;
    case EMenuCommand::kRestore:
        // The same command as the page's recover button.
        FireNotify(u"btnRestoreFiles", notify::kClick);
        break;
    case EMenuCommand::kPreview:
        PreviewCurrentItem();
        break;
    case EMenuCommand::kThumbView:
        ChooseViewOption(u"optThumbView");
        break;
    case EMenuCommand::kListView:
        ChooseViewOption(u"optListView");
        break;
    case EMenuCommand::kCheckAll:
        // Every visible row, as a tick of the select-all box does; the box then shows it.
        if (m_Results)
            m_Results->OnCheckSelectAll(true);
        if (auto* box = dynamic_cast<COptionUI*>(FindControl(u"checkSelectAll")))
            box->Selected(true, false);
        break;
    case EMenuCommand::kNone:
        break;
    }
}

void CMainFrame::ChooseViewOption(const char16_t* optionName) {
    // As the page's own option: it shows chosen, then its click switches the view.
    if (auto* option = dynamic_cast<COptionUI*>(FindControl(optionName))) {
        option->Selected(true, false);
        FireNotify(optionName, notify::kClick);
    }
}

void CMainFrame::CheckForUpdateNow() {
    g_Update.CheckForUpdate(m_hWnd, WM_NEW_VERSION,
                            ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP_ICON)));
}

void CMainFrame::OpenSite() {
    OpenUrlInBrowser(g_OemConfig.SiteUrl, m_hWnd);
}

void CMainFrame::OpenChat() {
    OpenUrlInBrowser(g_OemConfig.ChatUrl, m_hWnd);
}
