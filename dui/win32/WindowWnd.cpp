// The window object: registration, creation, the window procedure and the modal loop.
#include "dui/win32/WindowWnd.h"

#include "dui/core/PaintManagerUI.h"
#include "dui/win32/PaintHostWin32.h"

namespace DuiLib {

namespace {

HINSTANCE Instance() {
    HINSTANCE instance = static_cast<HINSTANCE>(CPaintManagerUI::GetInstance());
    return instance ? instance : ::GetModuleHandleW(nullptr);
}

} // namespace

CWindowWnd::~CWindowWnd() {
    // The object goes before its window: detach it so that no message reaches a dead object.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hWnd);
    }
}

bool CWindowWnd::RegisterWindowClass() {
    InstallPaintHostWin32();
    const char16_t* superName = GetSuperClassName();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    if (superName) {
        // A window class derived from a system one: its procedure runs beneath ours.
        if (!::GetClassInfoExW(nullptr, reinterpret_cast<LPCWSTR>(superName), &wc) &&
            !::GetClassInfoExW(Instance(), reinterpret_cast<LPCWSTR>(superName), &wc))
            return false;
        m_SuperProc = wc.lpfnWndProc;
        wc.cbSize = sizeof(wc);
    } else {
        wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = nullptr;
    }
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::WindowProc;
    wc.hInstance = Instance();
    wc.lpszClassName = reinterpret_cast<LPCWSTR>(GetWindowClassName());
    if (::RegisterClassExW(&wc))
        return true;
    return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND parent, const char16_t* title, DWORD style, DWORD exStyle, int x, int y, int cx,
                        int cy, HMENU menu) {
    if (!RegisterWindowClass())
        return nullptr;
    m_hWnd = ::CreateWindowExW(exStyle, reinterpret_cast<LPCWSTR>(GetWindowClassName()),
                               reinterpret_cast<LPCWSTR>(title ? title : u""), style, x, y, cx, cy, parent,
                               menu, Instance(), this);
    return m_hWnd;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    if (!::IsWindow(m_hWnd))
        return;
    ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

UINT CWindowWnd::ShowModal() {
    // Only locals after the run: the object may be gone with its window.
    const HWND hWnd = m_hWnd;
    if (!::IsWindow(hWnd))
        return 0;
    // An owner that is already disabled (under a modal window of its own, or of another program)
    // is left as it is, before and after.
    HWND owner = ::GetWindow(hWnd, GW_OWNER);
    if (owner && !::IsWindowEnabled(owner))
        owner = nullptr;
    UINT result = 0;
    m_ModalOwner = owner;
    m_ModalResultSlot = &result;
    ::ShowWindow(hWnd, SW_SHOWNORMAL);
    if (owner)
        ::EnableWindow(owner, FALSE);
    MSG msg;
    bool quit = false;
    WPARAM quitCode = 0;
    while (::IsWindow(hWnd)) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (got < 0)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (::IsWindow(hWnd)) {
        // The loop ended on the quit message with the dialog still open.
        m_ModalResultSlot = nullptr;
        m_ModalOwner = nullptr;
    }
    if (owner && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ::SetForegroundWindow(owner);
        // The place the window covered is drawn now: the opener often goes on with work of its own
        // (a recovery starting, a list filling), and a pending paint would wait for it while the
        // closed window's picture stays on the owner.
        ::RedrawWindow(owner, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
    return result;
}

void CWindowWnd::Close(UINT code) {
    if (::IsWindow(m_hWnd))
        ::PostMessageW(m_hWnd, WM_CLOSE, code, 0);
}

void CWindowWnd::CenterWindow() {
    if (!::IsWindow(m_hWnd))
        return;
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    RECT area;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    area = mi.rcWork;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner))
        ::GetWindowRect(owner, &area);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    int x = (area.left + area.right - w) / 2;
    int y = (area.top + area.bottom - h) / 2;
    // Keep the window on the work area.
    if (x + w > mi.rcWork.right)
        x = mi.rcWork.right - w;
    if (y + h > mi.rcWork.bottom)
        y = mi.rcWork.bottom - h;
    if (x < mi.rcWork.left)
        x = mi.rcWork.left;
    if (y < mi.rcWork.top)
        y = mi.rcWork.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT resourceId) {
    HINSTANCE instance = Instance();
    const int bigX = ::GetSystemMetrics(SM_CXICON), bigY = ::GetSystemMetrics(SM_CYICON);
    const int smallX = ::GetSystemMetrics(SM_CXSMICON), smallY = ::GetSystemMetrics(SM_CYSMICON);
    HICON big = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, bigX,
                                                bigY, LR_DEFAULTCOLOR | LR_SHARED));
    HICON small = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON, smallX,
                                                  smallY, LR_DEFAULTCOLOR | LR_SHARED));
    if (big)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small)
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

LRESULT CWindowWnd::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWindowWnd::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWindowWnd::ResizeClient(int cx, int cy) {
    RECT rc = {0, 0, cx, cy};
    ::AdjustWindowRectEx(&rc, static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(m_SuperProc, m_hWnd, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* self = nullptr;
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        self = static_cast<CWindowWnd*>(cs->lpCreateParams);
        self->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    }
    if (!self)
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    if (message == WM_CLOSE && self->m_ModalResultSlot)
        *self->m_ModalResultSlot = static_cast<UINT>(wParam);
    // The owner of a modal run is enabled before the window is hidden: closing hides the window
    // first, and the system then activates the owner only if it is enabled. Enabled later, on
    // WM_DESTROY or after the run, the activation would already have gone to another program, and
    // the owner would take no input while the hide is still being carried out.
    if (message == WM_WINDOWPOSCHANGING && lParam && self->m_ModalOwner && ::IsWindow(self->m_ModalOwner)) {
        const UINT flags = reinterpret_cast<const WINDOWPOS*>(lParam)->flags;
        if (flags & SWP_HIDEWINDOW)
            ::EnableWindow(self->m_ModalOwner, TRUE);
        else if (flags & SWP_SHOWWINDOW)
            ::EnableWindow(self->m_ModalOwner, FALSE);
    }
    if (message == WM_NCDESTROY) {
        const LRESULT result = self->HandleMessage(message, wParam, lParam);
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        self->m_ModalResultSlot = nullptr;
        self->m_ModalOwner = nullptr;
        self->OnFinalMessage(hWnd);
        return result;
    }
    return self->HandleMessage(message, wParam, lParam);
}

} // namespace DuiLib
