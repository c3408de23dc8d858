// The main menu's window: its layout, the rounded clip and, in the test build, its control dump.
#include "ui/win32/MenuWnd.h"

#include "app/FileNames.h"
#include "app/win32/TestHooks.h"

CString CMenuWnd::GetSkinFile() {
    return MakeSkinFileName(u"main_menu");
}

void CMenuWnd::OnInitPopup() {
    ClipToRoundCorners();
}

void CMenuWnd::ClipToRoundCorners() {
    const DuiLib::tagUISize round = m_PaintManager.GetRoundCorner();
    if (!m_hWnd || ::IsIconic(m_hWnd) || (round.cx == 0 && round.cy == 0))
        return;
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    // Once set, the region is the system's; only a refused one is still ours to delete.
    HRGN region =
        ::CreateRoundRectRgn(0, 0, rc.right - rc.left + 1, rc.bottom - rc.top + 1, round.cx, round.cy);
    if (region && !::SetWindowRgn(m_hWnd, region, TRUE))
        ::DeleteObject(region);
}

LRESULT CMenuWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (GetTestHooks().IsDumpMessage(message)) {
        GetTestHooks().WriteDump(m_PaintManager, m_hWnd, {});
        return 1;
    }
    if (message == WM_SIZE && wParam != SIZE_MINIMIZED)
        ClipToRoundCorners();
    return DuiLib::CPopupWindowUI::HandleMessage(message, wParam, lParam);
}
