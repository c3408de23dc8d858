// The skinned window: building its layout, its own caption and frame, message dispatch.
#include "dui/win32/WindowImplBase.h"

#include "dui/core/ContainerUI.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/win32/PaintHostWin32.h"
#include "platform/Format.h"
#include "platform/System.h"

#include <windowsx.h>

namespace DuiLib {

namespace {

// A child's WM_NOTIFY comes back to the child under this number (the reflected notification).
constexpr UINT kReflectedNotify = WM_USER + 0x1C00 + WM_NOTIFY;

// Controls in the caption band that let the window be dragged by them.
bool IsPassive(CControlUI* control) {
    // Compares the class name exactly, so a control that reports a different name, even one
    // derived from a listed class, counts as active and keeps its clicks.
    const std::u16string_view c = control->GetClass();
    return c == u"Control" || c == u"Label" || c == u"Container" || c == u"VerticalLayout" ||
           c == u"HorizontalLayout" || c == u"TabLayout";
}

} // namespace

WindowImplBase::~WindowImplBase() = default;

// Each handler may end the dispatch or pass the message on through handled. A handler that leaves
// the flag alone has consumed the message, and its result is returned at once.
LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && lParam) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        // A notification from a descendant window skips the virtual handlers, and the child's own
        // answer becomes the result of WM_NOTIFY. The test against m_hWnd keeps the window's own
        // notifications on the normal path below.
        if (header->hwndFrom && header->hwndFrom != m_hWnd && ::IsChild(m_hWnd, header->hwndFrom))
            return ::SendMessageW(header->hwndFrom, kReflectedNotify, wParam, lParam);
    }
    LRESULT result = 0;
    // Preset to TRUE, so an override has to clear it to let default processing go on.
    // HandleCustomMessage below gets the opposite preset and must set it to claim a message.
    BOOL handled = TRUE;
    switch (message) {
    case WM_CREATE:
        result = OnCreate(message, wParam, lParam, handled);
        break;
    case WM_CLOSE:
        result = OnClose(message, wParam, lParam, handled);
        break;
    case WM_DESTROY:
        result = OnDestroy(message, wParam, lParam, handled);
        break;
    case WM_NCACTIVATE:
        result = OnNcActivate(message, wParam, lParam, handled);
        break;
    case WM_NCCALCSIZE:
        result = OnNcCalcSize(message, wParam, lParam, handled);
        break;
    case WM_NCPAINT:
        result = OnNcPaint(message, wParam, lParam, handled);
        break;
    case WM_NCHITTEST:
        result = OnNcHitTest(message, wParam, lParam, handled);
        break;
    case WM_GETMINMAXINFO:
        result = OnGetMinMaxInfo(message, wParam, lParam, handled);
        break;
    case WM_MOUSEWHEEL:
        result = OnMouseWheel(message, wParam, lParam, handled);
        break;
    case WM_SIZE:
        result = OnSize(message, wParam, lParam, handled);
        break;
    case WM_SYSCOMMAND:
        result = OnSysCommand(message, wParam, lParam, handled);
        break;
    case WM_KEYDOWN:
        result = OnKeyDown(message, wParam, lParam, handled);
        break;
    case WM_KILLFOCUS:
        result = OnKillFocus(message, wParam, lParam, handled);
        break;
    case WM_SETFOCUS:
        result = OnSetFocus(message, wParam, lParam, handled);
        break;
    case WM_LBUTTONDOWN:
        result = OnLButtonDown(message, wParam, lParam, handled);
        break;
    case WM_LBUTTONUP:
        result = OnLButtonUp(message, wParam, lParam, handled);
        break;
    case WM_MOUSEMOVE:
        result = OnMouseMove(message, wParam, lParam, handled);
        break;
    case WM_TIMER:
        result = OnTimer(message, wParam, lParam, handled);
        break;
    default:
        handled = FALSE;
        break;
    }
    if (handled)
        return result;
    handled = FALSE;
    result = HandleCustomMessage(message, wParam, lParam, handled);
    if (handled)
        return result;
    // The host writes its answer into result. Without a host, or when it declines, the message
    // falls to the window procedure beneath.
    if (CPaintHostWin32* host = CPaintHostWin32::FromManager(m_PaintManager))
        if (host->HandleMessage(message, wParam, lParam, result))
            return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// Runs while CreateWindowExW is still in progress. The order matters: the manager is bound to the
// window, then the layout is built into it, then the size and controls that come from the layout
// are used. Returning 0 lets creation continue even when the layout failed.
LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    // The layout draws the caption; the system's goes, the rest of the frame's style stays.
    const LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
    ::SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_PaintManager.Init(m_hWnd);
    if (CPaintHostWin32* host = CPaintHostWin32::FromManager(m_PaintManager))
        host->AddMessageFilter(this);
    // The resource path is static, shared by all paint managers, so it is set again right before
    // this window's layout is built.
    CPaintManagerUI::SetResourcePath(GetSkinFolder());
    CDialogBuilder builder;
    // Passing this as the callback lets a derived class supply its own controls through
    // CreateControl while the layout is being read.
    CControlUI* root = builder.Create(GetSkinFile(), this, &m_PaintManager);
    if (root) {
        m_PaintManager.AttachDialog(root);
    } else {
        // A layout that is missing or broken gives a window without controls; the steps that look
        // controls up then do nothing.
        m_LayoutError = builder.GetLastError();
        DebugOutput(FormatText(u"layout not built: %s\n", m_LayoutError));
    }
    m_PaintManager.AddNotifier(this);
    // Read after the build, because the layout supplies it. Unless both sides are positive, the
    // window keeps the size given to Create. A change of size here sends WM_SIZE, so an OnSize
    // override can run before Init.
    const tagUISize size = m_PaintManager.GetInitSize();
    if (size.cx > 0 && size.cy > 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Last, so that a derived class can look up controls by name and already receives
    // notifications.
    Init();
    return 0;
}

// Passed on, WM_CLOSE ends in default processing, which destroys the window. An override that
// leaves handled at TRUE keeps the window open.
LRESULT WindowImplBase::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

// Default processing would repaint a system caption over the layout, so it is skipped unless the
// window is minimised. For a deactivation (wParam 0) TRUE allows the change; for an activation the
// system ignores the result.
LRESULT WindowImplBase::OnNcActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (::IsIconic(m_hWnd))
        handled = FALSE;
    return wParam == 0 ? TRUE : FALSE;
}

// The proposed window rectangle in lParam stays untouched, and the system takes it as the client
// rectangle. The SWP_FRAMECHANGED in OnCreate causes this to be asked again once the caption style
// is gone.
LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, BOOL&) {
    // The whole window is client area.
    return 0;
}

// Consumed without drawing, so that default processing paints no frame over the layout.
LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, BOOL&) {
    return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL&) {
    // The macros keep the sign, which matters on a monitor left of or above the primary one: x =
    // -100 would read as 65436 if taken as an unsigned word.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hWnd, &pt);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // A maximised window has no sizing edges, so its outermost pixels can still reach the caption
    // or a control.
    if (!::IsZoomed(m_hWnd)) {
        const tagUIRect box = m_PaintManager.GetSizeBox();
        // With a size box of 4 on each side and a client height of 300, rows 0 to 3 are the top
        // edge and rows 296 to 299 the bottom one. A corner needs both a row and a column inside
        // the box.
        const bool top = pt.y < client.top + box.top, bottom = pt.y >= client.bottom - box.bottom;
        const bool left = pt.x < client.left + box.left, right = pt.x >= client.right - box.right;
        if (top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    }
    // The caption band: left and right are margins, top and bottom the rows.
    const tagUIRect caption = m_PaintManager.GetCaptionRect();
    // With a client width of 800, a left margin of 10 and a right margin of 90, the band spans x
    // from 10 to 709. The row caption.bottom itself is outside.
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        // HTCAPTION makes the system drag the window and treat a double click as on a real
        // caption. Over an active control the answer must be HTCLIENT, or the control would get no
        // ordinary mouse messages.
        CControlUI* control = m_PaintManager.FindControl(tagUIPoint{pt.x, pt.y});
        if (!control || IsPassive(control))
            return HTCAPTION;
    }
    return HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    // Maximised, the window covers the work area and leaves the task bar alone.
    info->ptMaxPosition.x = mi.rcWork.left - mi.rcMonitor.left;
    // The position is relative to the monitor's own corner, not the desktop. With a task bar 40
    // pixels high at the top of a 1080-pixel monitor, y becomes 40 and the height 1040.
    info->ptMaxPosition.y = mi.rcWork.top - mi.rcMonitor.top;
    info->ptMaxSize.x = mi.rcWork.right - mi.rcWork.left;
    info->ptMaxSize.y = mi.rcWork.bottom - mi.rcWork.top;
    const tagUISize minInfo = m_PaintManager.GetMinInfo();
    // Each axis is limited on its own; a value of zero or less keeps the system's default for that
    // axis.
    if (minInfo.cx > 0)
        info->ptMinTrackSize.x = minInfo.cx;
    if (minInfo.cy > 0)
        info->ptMinTrackSize.y = minInfo.cy;
    const tagUISize maxInfo = m_PaintManager.GetMaxInfo();
    if (maxInfo.cx > 0)
        info->ptMaxTrackSize.x = maxInfo.cx;
    if (maxInfo.cy > 0)
        info->ptMaxTrackSize.y = maxInfo.cy;
    handled = FALSE;
    return 0;
}

// Like the other handlers that just clear handled, this is a hook for derived classes: the message
// continues to HandleCustomMessage and then to the paint host.
LRESULT WindowImplBase::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    const tagUISize round = m_PaintManager.GetRoundCorner();
    if (!::IsIconic(m_hWnd) && (round.cx > 0 || round.cy > 0)) {
        RECT rc;
        ::GetWindowRect(m_hWnd, &rc);
        // CreateRoundRectRgn leaves out its right and bottom edges, so one pixel is added: a 400
        // by 300 window asks for 401 by 301.
        const int w = rc.right - rc.left + 1, h = rc.bottom - rc.top + 1;
        // A null region removes the rounding while maximised. After SetWindowRgn succeeds the
        // system owns the region, so it must not be deleted or reused here.
        HRGN region = ::IsZoomed(m_hWnd) ? nullptr : ::CreateRoundRectRgn(0, 0, w, h, round.cx, round.cy);
        ::SetWindowRgn(m_hWnd, region, TRUE);
    }
    handled = FALSE;
    return 0;
}

// The system uses the low four bits of wParam itself, hence the mask before the comparison. Close
// is sent with code 0, which a modal run then returns. Other commands go straight to the window
// procedure, without passing HandleCustomMessage or the paint host.
LRESULT WindowImplBase::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    // The system menu's close goes the window's own way of closing.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return 0;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT WindowImplBase::OnKeyDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::OnTimer(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE;
    return 0;
}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM key) {
    if (key == VK_RETURN)
        return FALSE;
    if (key == VK_ESCAPE) {
        // Close posts WM_CLOSE, so the window still exists when this returns. The code travels in
        // wParam, and a modal run returns IDCANCEL.
        Close(IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void WindowImplBase::Notify(tagNotifyUI&) {}

// Called as the message filter that OnCreate registers with the paint host. A nonzero answer from
// ResponseDefaultKeyEvent swallows the key; for other messages handled is left as the caller set
// it.
LRESULT WindowImplBase::MessageHandler(UINT message, WPARAM wParam, LPARAM, bool& handled) {
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        const LRESULT result = ResponseDefaultKeyEvent(wParam);
        handled = result != 0;
        return result;
    }
    return 0;
}

CControlUI* WindowImplBase::CreateControl(const char16_t*) {
    return nullptr;
}

// Called by WindowProc after WM_NCDESTROY, when m_hWnd is already null. It undoes the
// registrations made in OnCreate and uses m_PaintManager, so an override that deletes the object
// must call this first.
void WindowImplBase::OnFinalMessage(HWND hWnd) {
    m_PaintManager.RemoveNotifier(this);
    if (CPaintHostWin32* host = CPaintHostWin32::FromManager(m_PaintManager))
        host->RemoveMessageFilter(this);
    CWindowWnd::OnFinalMessage(hWnd);
}

void WindowImplBase::ShowWindow(const char16_t* name, bool show) {
    if (CControlUI* c = FindControl(name))
        c->SetVisible(show);
}

void WindowImplBase::EnableWindow(const char16_t* name, bool enable) {
    if (CControlUI* c = FindControl(name))
        c->SetEnabled(enable);
}

void WindowImplBase::SetDlgItemTextW(const char16_t* name, const CString& text) {
    if (CControlUI* c = FindControl(name))
        c->SetText(text);
}

// A missing control and one with empty text both give an empty string.
CString WindowImplBase::GetDlgItemTextW(const char16_t* name) {
    CControlUI* c = FindControl(name);
    return c ? c->GetText() : CString();
}

void WindowImplBase::SetFocus(const char16_t* name) {
    if (CControlUI* c = FindControl(name))
        c->SetFocus();
}

void WindowImplBase::CheckDlgButton(const char16_t* name, bool checked) {
    // The cast yields null both for a missing control and for one that is not an option, so either
    // case is ignored.
    if (auto* option = dynamic_cast<COptionUI*>(FindControl(name)))
        option->Selected(checked);
}

bool WindowImplBase::IsDlgButtonChecked(const char16_t* name) {
    auto* option = dynamic_cast<COptionUI*>(FindControl(name));
    return option && option->IsSelected();
}

// A missing control gives an all-zero rectangle, which looks the same as a control that has been
// given no area at the origin.
tagUIRect WindowImplBase::GetControlRect(const char16_t* name) {
    CControlUI* c = FindControl(name);
    return c ? c->GetPos() : tagUIRect{};
}

void WindowImplBase::SetControlRect(const char16_t* name, const tagUIRect& rect) {
    if (CControlUI* c = FindControl(name))
        c->SetPos(rect);
}

void WindowImplBase::SetControlBkImage(const char16_t* name, const CString& image) {
    if (CControlUI* c = FindControl(name))
        c->SetBkImage(image);
}

} // namespace DuiLib
