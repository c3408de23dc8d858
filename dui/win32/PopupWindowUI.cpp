// The pop-up window: building, placing, closing and handing the choice to the owner.
#include "dui/win32/PopupWindowUI.h"

#include "dui/layout/PopupPlacement.h"
#include "dui/markup/DialogBuilder.h"
#include "dui/win32/PaintHostWin32.h"
#include "platform/Format.h"
#include "platform/System.h"

namespace DuiLib {

CPopupWindowUI::~CPopupWindowUI() = default;

// Create sends WM_CREATE before it returns, so the layout is built and the window sized and placed
// in HandleMessage before ShowWindow runs. After a false result a self-deleting pop-up no longer
// exists, and the caller must not touch it.
bool CPopupWindowUI::Open(CControlUI* owner, int x, int y) {
    CPaintManagerUI* ownerManager = owner ? owner->GetManager() : nullptr;
    if (!ownerManager) {
        if (m_DeleteOnClose)
            delete this;
        return false;
    }
    // Set before Create, because Place reads the point while WM_CREATE is handled.
    m_Owner = owner;
    m_ptX = x;
    m_ptY = y;
    HWND parent = static_cast<HWND>(ownerManager->GetPaintWindow());
    if (!Create(parent, nullptr, WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT)) {
        if (m_DeleteOnClose)
            delete this;
        return false;
    }
    ::ShowWindow(m_hWnd, SW_SHOW);
    // The owner's frame keeps its active caption while the pop-up has the focus.
    if (HWND top = ::GetAncestor(m_hWnd, GA_ROOTOWNER); top && top != m_hWnd)
        ::SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
    return true;
}

// Moves the window without resizing it, so it must have its final size by now.
void CPopupWindowUI::Place() {
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    MONITORINFO mi = {};
    // GetMonitorInfoW fails unless the structure's size is filled in.
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
    const tagUIRect fitted = FitPopupRect(tagUIPoint{m_ptX, m_ptY},
                                          tagUISize{static_cast<int>(rc.right - rc.left), static_cast<int>(rc.bottom - rc.top)},
                                          FromRECT(mi.rcWork));
    ::SetWindowPos(m_hWnd, nullptr, fitted.left, fitted.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The owner's manager is looked up again, since the control may have left it while the pop-up was
// open. The pop-up closes even when nobody can be told.
void CPopupWindowUI::Choose(CControlUI* item, const char16_t* type, uintptr_t wParam, intptr_t lParam) {
    if (m_Owner && m_Owner->GetManager() && item)
        m_Owner->GetManager()->PostNotifyByName(item->GetName(), type, wParam, lParam);
    Close();
}

// Receives what the pop-up's own controls send, after WM_CREATE has registered it as a notifier.
void CPopupWindowUI::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kItemClick)
        Choose(msg.sender);
    else if (msg.type == notify::kItemSelect)
        Close();
}

// The pop-up's own cases come first. Those that break, and all other messages, go on to the paint
// host, and what the host leaves goes to the base class.
LRESULT CPopupWindowUI::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // The manager is bound to the window before the builder is given it.
        m_PaintManager.Init(m_hWnd);
        CDialogBuilder builder;
        CControlUI* root = builder.Create(GetSkinFile(), GetBuilderCallback(), &m_PaintManager);
        if (root)
            m_PaintManager.AttachDialog(root);
        else
            DebugOutput(FormatText(u"pop-up layout not built: %s\n", builder.GetLastError()));
        m_PaintManager.AddNotifier(this);
        const tagUISize size = m_PaintManager.GetInitSize();
        // A layout without a size leaves the window as Create made it.
        if (size.cx > 0 && size.cy > 0)
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Runs before Place, so a derived class can still change the size and have the result
        // fitted to the screen.
        OnInitPopup();
        Place();
        return 0;
    }
    case WM_KILLFOCUS: {
        // Null when the focus goes to another program, which closes the pop-up too. The close is
        // posted, so the focus change finishes before the window is destroyed.
        HWND to = reinterpret_cast<HWND>(wParam);
        // The pop-up's own native boxes (an edit) keep it open.
        if (to != m_hWnd && !(to && ::IsChild(m_hWnd, to)))
            ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        break;
    }
    case WM_CLOSE:
        ::DestroyWindow(m_hWnd);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            Close();
            return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        // Ends here, so the wheel doesn't reach the pop-up's controls.
        return 0;
    default:
        break;
    }
    if (CPaintHostWin32* host = CPaintHostWin32::FromManager(m_PaintManager)) {
        LRESULT result = 0;
        if (host->HandleMessage(message, wParam, lParam, result))
            return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// The notifier is removed while the object is still whole. Deletion comes last, as no member may
// be used after it.
void CPopupWindowUI::OnFinalMessage(HWND hWnd) {
    m_PaintManager.RemoveNotifier(this);
    CWindowWnd::OnFinalMessage(hWnd);
    if (m_DeleteOnClose)
        delete this;
}

} // namespace DuiLib
