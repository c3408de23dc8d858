// CScrollImageView: the painting of the two modes and the scroll bars of the actual size.
#include "preview/win32/ScrollImageView.h"

#include "preview/ImageFit.h"

#include <algorithm>
#include <objidl.h>
#include <gdiplus.h>

namespace {

// Draws a decoded picture in a child window with GDI+, either fitted or at actual size, and does
// the scrolling itself. With a picture set, BestFit and ActualSize pass through SetScrollSize,
// which puts the offset back to zero, refreshes the bars and asks for a repaint. Window messages
// reach HandleMessage through WindowProc, and the scroll bars and the wheel end in ScrollTo, which
// keeps the offset in range. Paint reads the mode, scroll size, client size and offset that these
// steps leave behind.
constexpr wchar_t kClassName[] = L"DravolinImageView";
constexpr int kLineStep = 20;

// A class that already exists counts as registered; after any other failure the next Create tries
// again.
void RegisterViewClass(WNDPROC proc) {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    registered = ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace

CScrollImageView::~CScrollImageView() {
    // DestroyWindow sends its messages before it returns, so WM_DESTROY has already freed the
    // picture here. FreeImage below serves the case without a window and otherwise finds null.
    if (m_Hwnd && ::IsWindow(m_Hwnd))
        ::DestroyWindow(m_Hwnd);
    FreeImage();
}

HWND CScrollImageView::Create(HWND parent, const RECT& rect) {
    RegisterViewClass(&CScrollImageView::WindowProc);
    // The object itself goes along as the creation parameter, from which WindowProc ties it to the
    // window.
    m_Hwnd = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_HSCROLL | WS_VSCROLL | WS_CLIPSIBLINGS,
                               rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                               nullptr, ::GetModuleHandleW(nullptr), this);
    return m_Hwnd;
}

// A picture that is not owned is merely forgotten; its owner deletes it.
void CScrollImageView::FreeImage() {
    if (m_Owned)
        delete m_Image;
    m_Image = nullptr;
    m_Owned = false;
}

void CScrollImageView::SetImage(Gdiplus::Bitmap* image, bool owned) {
    FreeImage();
    m_Image = image;
    m_Owned = owned;
    BestFit();
}

void CScrollImageView::BestFit() {
    m_Mode = 0;
    if (!m_Image)
        return;
    // A scroll size equal to the client area leaves nothing to scroll, so the bars vanish. That
    // enlarges the client area, and the WM_SIZE it causes comes back here with the larger size.
    SetScrollSize(m_Client.cx, m_Client.cy);
}

void CScrollImageView::ActualSize() {
    m_Mode = 1;
    if (!m_Image)
        return;
    SetScrollSize(static_cast<int>(m_Image->GetWidth()), static_cast<int>(m_Image->GetHeight()));
}

void CScrollImageView::SetScrollSize(int cx, int cy) {
    m_ScrollSize = {std::max(cx, 0), std::max(cy, 0)};
    m_Offset = {0, 0};
    UpdateScrollBars();
    if (m_Hwnd)
        ::InvalidateRect(m_Hwnd, nullptr, TRUE);
}

// SetScrollInfo may show or hide a bar and so send WM_SIZE, which re-enters this class before the
// call returns. The vertical values are therefore read from the members after the horizontal call,
// not worked out beforehand.
void CScrollImageView::UpdateScrollBars() {
    if (!m_Hwnd)
        return;
    RECT client = {};
    ::GetClientRect(m_Hwnd, &client);
    m_Client = {client.right, client.bottom};
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range includes its last value, hence the minus one. A picture 1000 wide in a client area
    // of 400 gives the range 0 to 999 and page 400, so the bar stops at 600, the same limit as in
    // ScrollTo.
    si.nMax = m_ScrollSize.cx - 1;
    si.nPage = static_cast<UINT>(std::max<LONG>(m_Client.cx, 0));
    si.nPos = m_Offset.x;
    ::SetScrollInfo(m_Hwnd, SB_HORZ, &si, TRUE);
    si.nMax = m_ScrollSize.cy - 1;
    si.nPage = static_cast<UINT>(std::max<LONG>(m_Client.cy, 0));
    si.nPos = m_Offset.y;
    ::SetScrollInfo(m_Hwnd, SB_VERT, &si, TRUE);
    // Showing or hiding a bar changes the client area; take the final one.
    ::GetClientRect(m_Hwnd, &client);
    m_Client = {client.right, client.bottom};
}

void CScrollImageView::ScrollTo(int x, int y) {
    const int maxX = std::max<int>(0, m_ScrollSize.cx - m_Client.cx);
    const int maxY = std::max<int>(0, m_ScrollSize.cy - m_Client.cy);
    x = std::clamp(x, 0, maxX);
    y = std::clamp(y, 0, maxY);
    if (x == m_Offset.x && y == m_Offset.y)
        return;
    m_Offset = {x, y};
    ::SetScrollPos(m_Hwnd, SB_HORZ, x, TRUE);
    ::SetScrollPos(m_Hwnd, SB_VERT, y, TRUE);
    ::InvalidateRect(m_Hwnd, nullptr, FALSE);
}

// The horizontal requests have the same values as the vertical ones (SB_LINELEFT is SB_LINEUP), so
// one switch serves both bars. ScrollTo clamps the position, so none of the cases checks its
// range.
void CScrollImageView::OnScroll(int bar, WORD request) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(m_Hwnd, bar, &si);
    int pos = si.nPos;
    const int page = static_cast<int>(si.nPage);
    switch (request) {
    case SB_LINEUP: pos -= kLineStep; break;
    case SB_LINEDOWN: pos += kLineStep; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // The message carries just 16 bits of the thumb position; nTrackPos has all 32.
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = si.nMax; break;
    default: return;
    }
    if (bar == SB_HORZ)
        ScrollTo(pos, m_Offset.y);
    else
        ScrollTo(m_Offset.x, pos);
}

void CScrollImageView::Paint(HDC dc) {
    if (!m_Image)
        return;
    Gdiplus::Graphics graphics(dc);
    // WM_ERASEBKGND paints nothing, so the area around the picture must be filled here.
    graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
    const int w = static_cast<int>(m_Image->GetWidth()), h = static_cast<int>(m_Image->GetHeight());
    if (PaintsFitted(m_Mode, w, h, m_Client.cx, m_Client.cy)) {
        const tagImagePlacement p = FitImage(w, h, 0, 0, m_Client.cx, m_Client.cy);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.DrawImage(m_Image, Gdiplus::Rect(p.m_X, p.m_Y, p.m_Width, p.m_Height), 0, 0, w, h,
                           Gdiplus::UnitPixel);
    } else {
        const tagImagePlacement p = PlaceActualSize(w, h, m_Client.cx, m_Client.cy);
        // With a destination rectangle in pixels, the resolution stored in the bitmap does not
        // change its size. An offset of 100 draws the picture 100 pixels further left or up.
        graphics.DrawImage(m_Image, Gdiplus::Rect(p.m_X - m_Offset.x, p.m_Y - m_Offset.y, m_ScrollSize.cx,
                                                  m_ScrollSize.cy),
                           0, 0, w, h, Gdiplus::UnitPixel);
    }
}

LRESULT CALLBACK CScrollImageView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // CreateWindowExW has not returned yet, but HandleMessage already needs the handle for the
        // messages sent during creation.
        static_cast<CScrollImageView*>(create->lpCreateParams)->m_Hwnd = hwnd;
    }
    auto* view = reinterpret_cast<CScrollImageView*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!view)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    const LRESULT result = view->HandleMessage(message, wParam, lParam);
    // The last message a window gets. The handle is cleared after HandleMessage, which still
    // passes it to DefWindowProcW, and the destructor then finds no window to destroy.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        view->m_Hwnd = nullptr;
    }
    return result;
}

LRESULT CScrollImageView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = ::BeginPaint(m_Hwnd, &ps);
        Paint(dc);
        ::EndPaint(m_Hwnd, &ps);
        return 0;
    }
    case WM_SIZE:
        if (m_Mode == 0 && m_Image) {
            m_Client = {LOWORD(lParam), HIWORD(lParam)};
            SetScrollSize(m_Client.cx, m_Client.cy);
        } else {
            UpdateScrollBars();
            // A larger window can leave the offset too far out: with a picture 1000 wide and
            // offset 600, growing the client area from 400 to 700 brings it back to 300.
            ScrollTo(m_Offset.x, m_Offset.y);
        }
        return 0;
    case WM_HSCROLL:
        OnScroll(SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_VSCROLL:
        OnScroll(SB_VERT, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // One notch (120) scrolls three lines, 60 pixels; a positive delta moves towards the top.
        ScrollTo(m_Offset.x, m_Offset.y - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * kLineStep);
        return 0;
    case WM_DESTROY:
        FreeImage();
        break;
    default:
        break;
    }
    return ::DefWindowProcW(m_Hwnd, message, wParam, lParam);
}
