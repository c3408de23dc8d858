// The Windows host of a paint manager: message translation, double-buffered painting, timers,
// capture, tool tips, the native edit box, fonts and pictures.
#include "dui/win32/PaintHostWin32.h"

#include "dui/controls/text/EditUI.h"
#include "dui/win32/RenderGdi.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace DuiLib {

namespace {

// The native edit box's child window id.
constexpr UINT kEditId = 0xDE01;
// The layout's default face when it names none.
constexpr const char16_t* kDefaultFace = u"\u5FAE\u8F6F\u96C5\u9ED1";

// The factory that InstallPaintHostWin32 registers. The window must be an HWND passed as void*,
// and the caller owns the returned host.
std::unique_ptr<IPaintHostUI> MakeHost(CPaintManagerUI* manager, void* window) {
    return std::make_unique<CPaintHostWin32>(manager, static_cast<HWND>(window));
}

// Keeps the Shift and Control bits of a mouse message and drops the button bits: MK_LBUTTON |
// MK_SHIFT (5) becomes MK_SHIFT (4).
uint32_t KeyState(WPARAM wParam) {
    return static_cast<uint32_t>(wParam) & (MK_SHIFT | MK_CONTROL);
}

// Key messages carry no modifier bits, so they are read from the keyboard state. GetKeyState goes
// with the message being handled, and a negative value means the key is down.
uint32_t ModifierState() {
    uint32_t state = 0;
    if (::GetKeyState(VK_SHIFT) < 0)
        state |= kModShift;
    if (::GetKeyState(VK_CONTROL) < 0)
        state |= kModControl;
    return state;
}

} // namespace

void InstallPaintHostWin32() {
    CPaintManagerUI::SetHostFactory(&MakeHost);
}

CPaintHostWin32::CPaintHostWin32(CPaintManagerUI* manager, HWND window)
    : m_Manager(manager), m_Window(window) {}

// The edit box and the tool tip belong to m_Window and may have been destroyed with it, so
// IsWindow is asked before either is destroyed. The host owns the other GDI objects and frees them
// here.
CPaintHostWin32::~CPaintHostWin32() {
    if (m_Edit && ::IsWindow(m_Edit))
        ::DestroyWindow(m_Edit);
    if (m_ToolTip && ::IsWindow(m_ToolTip))
        ::DestroyWindow(m_ToolTip);
    if (m_EditBrush)
        ::DeleteObject(m_EditBrush);
    for (auto& [key, font] : m_Fonts)
        ::DeleteObject(font);
    // The old bitmap goes back into the context first, because a bitmap cannot be deleted while it
    // is selected.
    if (m_BufferDC) {
        ::SelectObject(m_BufferDC, m_OldBuffer);
        ::DeleteDC(m_BufferDC);
    }
    if (m_Buffer)
        ::DeleteObject(m_Buffer);
}

// Gives null both for a manager without a host and for a host of another type.
CPaintHostWin32* CPaintHostWin32::FromManager(CPaintManagerUI& manager) {
    return dynamic_cast<CPaintHostWin32*>(manager.GetHost());
}

void CPaintHostWin32::Invalidate(const tagUIRect& rect) {
    if (!::IsWindow(m_Window))
        return;
    RECT rc = ToRECT(rect);
    ::InvalidateRect(m_Window, &rc, FALSE);
}

void CPaintHostWin32::RequestLayout() {
    // A paint message without a region to draw: the layout runs in it and marks what moved.
    if (::IsWindow(m_Window))
        ::RedrawWindow(m_Window, nullptr, nullptr, RDW_INTERNALPAINT);
}

// No callback is given, so each tick arrives as WM_TIMER with hostId in wParam, and HandleMessage
// passes it to OnHostTimer.
bool CPaintHostWin32::StartTimer(uint32_t hostId, uint32_t elapseMs) {
    return ::IsWindow(m_Window) && ::SetTimer(m_Window, hostId, elapseMs, nullptr) != 0;
}

void CPaintHostWin32::StopTimer(uint32_t hostId) {
    if (::IsWindow(m_Window))
        ::KillTimer(m_Window, hostId);
}

// A release is done only while this window holds the capture, so that it cannot end a capture
// another window has taken since.
void CPaintHostWin32::CaptureMouse(bool capture) {
    if (capture)
        ::SetCapture(m_Window);
    else if (::GetCapture() == m_Window)
        ::ReleaseCapture();
}

// Several calls before delivery share one posted message. If posting fails, m_WakePosted stays
// false and the next call tries again.
void CPaintHostWin32::WakeForNotifications() {
    if (m_WakePosted || !::IsWindow(m_Window))
        return;
    m_WakePosted = ::PostMessageW(m_Window, kAsyncNotifyMessage, 0, 0) != FALSE;
}

// Fonts are made on first use and cached by id and style changes. The cache owns the handle, so
// callers must not delete it. An id the manager doesn't know becomes -1, so all unknown ids share
// the default font's entries.
HFONT CPaintHostWin32::GetFont(int id, bool bold, bool italic, bool underline) {
    if (!m_Manager->HasFont(id))
        id = -1;
    const auto key = std::make_tuple(id, bold, italic, underline);
    auto it = m_Fonts.find(key);
    if (it != m_Fonts.end())
        return it->second;
    const tagFontStyleUI& imageDesc = m_Manager->GetFont(id);
    LOGFONTW lf = {};
    // A negative height asks for the character height without internal leading, so size 12 gives
    // -12. The style arguments can only add to the layout's font: bold = false leaves a bold font
    // bold.
    lf.lfHeight = -imageDesc.size;
    lf.lfWeight = (imageDesc.bold || bold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (imageDesc.italic || italic) ? TRUE : FALSE;
    lf.lfUnderline = (imageDesc.underline || underline) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    const CString face = imageDesc.face.IsEmpty() ? CString(kDefaultFace) : imageDesc.face;
    ::lstrcpynW(lf.lfFaceName, face.W(), LF_FACESIZE);
    HFONT font = ::CreateFontIndirectW(&lf);
    // The fallback is cached like a made font, so creation is not tried again for this key.
    if (!font)
        font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    m_Fonts.emplace(key, font);
    return font;
}

// Uses the window's own context, so text can be measured outside a paint. The font comes from the
// same cache that drawing uses, which keeps measured and drawn text in step.
tagUISize CPaintHostWin32::MeasureText(std::u16string_view text, const tagHtmlStyle& style) {
    HDC dc = ::GetDC(m_Window);
    const tagUISize size =
        CRenderGdi::MeasureWith(dc, GetFont(style.font, style.bold, style.italic, style.underline), text);
    ::ReleaseDC(m_Window, dc);
    return size;
}

// The frames lie side by side, so only the width is divided: a 96 x 20 picture of 4 frames
// measures 24 x 20. A picture that cannot be had, or a frame count below 1, gives an empty size.
tagUISize CPaintHostWin32::MeasureImage(const CString& file, int frames) {
    const tagImageWin32* picture = m_Images.Get(file);
    if (!picture || frames < 1)
        return tagUISize{};
    return tagUISize{picture->width / frames, picture->height};
}

void CPaintHostWin32::BeginEdit(CEditUI* edit) {
    if (!edit || edit == m_EditControl || edit->IsReadOnly() || !::IsWindow(m_Window))
        return;
    EndEdit(true);
    // The system's box sits inside the control's border, so the border stays whole while it types.
    const int border = edit->GetBorderSize() > 0 ? edit->GetBorderSize() : 0;
    const tagUIRect rc =
        edit->GetPos().Deflate(tagUIRect{border, border, border, border}).Deflate(edit->GetTextPadding());
    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_LEFT;
    if (edit->IsPasswordMode())
        style |= ES_PASSWORD;
    if (edit->IsNumberOnly())
        style |= ES_NUMBER;
    m_Edit = ::CreateWindowExW(0, L"EDIT", edit->GetText().W(), style, rc.left, rc.top, rc.Width(),
                               rc.Height(), m_Window, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kEditId)),
                               ::GetModuleHandleW(nullptr), nullptr);
    if (!m_Edit)
        return;
    m_EditControl = edit;
    ::SendMessageW(m_Edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(edit->GetFont())), TRUE);
    ::SendMessageW(m_Edit, EM_LIMITTEXT, static_cast<WPARAM>(edit->GetMaxChar()), 0);
    ::SendMessageW(m_Edit, EM_SETSEL, 0, -1);
    ::SetFocus(m_Edit);
}

// Closes the edit box, handing its text to the control first when keepText is true. Without an
// open box it does nothing.
void CPaintHostWin32::EndEdit(bool keepText) {
    if (!m_Edit)
        return;
    HWND edit = m_Edit;
    CEditUI* control = m_EditControl;
    // Both members are cleared before the control is told and the box is destroyed. Destroying a
    // focused box sends EN_KILLFOCUS, which would otherwise lead back into EndEdit for the same
    // box.
    m_Edit = nullptr;
    m_EditControl = nullptr;
    if (keepText && control && ::IsWindow(edit)) {
        const int length = ::GetWindowTextLengthW(edit);
        // One extra unit holds the terminating null that GetWindowTextW writes: 5 characters need
        // a buffer of 6, cut back to 5 afterwards.
        std::u16string text(static_cast<size_t>(length) + 1, u'\0');
        ::GetWindowTextW(edit, reinterpret_cast<LPWSTR>(&text[0]), length + 1);
        text.resize(static_cast<size_t>(length));
        control->OnNativeTextChanged(CString(text));
    }
    // Asked again because OnNativeTextChanged runs other code, which may have destroyed the box.
    if (::IsWindow(edit))
        ::DestroyWindow(edit);
}

// Drops the host's pointers to a control that is going away. The edit's text is discarded, so that
// the control isn't called during its removal. Clearing m_ToolTipControl also keeps a later
// control at the same address from passing for the old one.
void CPaintHostWin32::ControlRemoved(CControlUI* control) {
    if (control == m_EditControl)
        EndEdit(false);
    if (control == m_ToolTipControl)
        m_ToolTipControl = nullptr;
}

bool CPaintHostWin32::IsNativeWindow(void* window) {
    return window && ::IsWindow(static_cast<HWND>(window));
}

// For a child window the rectangle is in its parent's client coordinates. The window is moved,
// sized and shown or hidden in one call, without changing its z-order or activation.
void CPaintHostWin32::PlaceNativeWindow(void* window, const tagUIRect& rect, bool visible) {
    HWND child = static_cast<HWND>(window);
    if (!::IsWindow(child))
        return;
    ::SetWindowPos(child, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Null and filters already present are ignored, so each filter sees a message once. The pointers
// are not owned: a filter must be removed before it is destroyed.
void CPaintHostWin32::AddMessageFilter(IMessageFilterUI* filter) {
    if (filter && std::find(m_Filters.begin(), m_Filters.end(), filter) == m_Filters.end())
        m_Filters.push_back(filter);
}

void CPaintHostWin32::RemoveMessageFilter(IMessageFilterUI* filter) {
    m_Filters.erase(std::remove(m_Filters.begin(), m_Filters.end(), filter), m_Filters.end());
}

// The coordinates are signed. While the mouse is captured it can be left of the window, and a low
// word of 0xFFFB must then read as -5, not 65531.
tagUIPoint CPaintHostWin32::ClientPoint(LPARAM lParam) const {
    return tagUIPoint{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

void CPaintHostWin32::UpdateToolTip() {
    CControlUI* hot = m_Manager->GetHot();
    tagUIRect area;
    const CString text = hot ? hot->GetToolTipAt(m_Manager->GetMousePos(), &area) : CString();
    if (hot == m_ToolTipControl && text == m_ToolTipText && area == m_ToolTipArea)
        return;
    m_ToolTipControl = hot;
    m_ToolTipText = text;
    m_ToolTipArea = area;
    if (!m_ToolTip) {
        if (text.IsEmpty())
            return;
        m_ToolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                      WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, m_Window, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
        if (!m_ToolTip)
            return;
        TTTOOLINFOW ti = {};
        ti.cbSize = sizeof(ti);
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = m_Window;
        ti.uId = 1;
        ti.lpszText = const_cast<LPWSTR>(L"");
        ::SendMessageW(m_ToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        ::SendMessageW(m_ToolTip, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    TTTOOLINFOW ti = {};
    ti.cbSize = sizeof(ti);
    ti.hwnd = m_Window;
    ti.uId = 1;
    ti.rect = hot && !text.IsEmpty() ? ToRECT(area) : RECT{0, 0, 0, 0};
    ::SendMessageW(m_ToolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    ti.lpszText = const_cast<LPWSTR>(m_ToolTipText.W());
    ::SendMessageW(m_ToolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CPaintHostWin32::Paint() {
    // The layout runs first: the places it marks (controls that moved, came or went) join the region
    // that this paint draws.
    RECT client;
    ::GetClientRect(m_Window, &client);
    m_Manager->UpdateLayout(FromRECT(client));
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_Window, &ps);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w > 0 && h > 0) {
        if (!m_BufferDC || m_BufferSize.cx != w || m_BufferSize.cy != h) {
            if (m_BufferDC) {
                ::SelectObject(m_BufferDC, m_OldBuffer);
                ::DeleteDC(m_BufferDC);
                ::DeleteObject(m_Buffer);
            }
            BITMAPINFO bi = {};
            bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
            bi.bmiHeader.biWidth = w;
            bi.bmiHeader.biHeight = -h;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            m_BufferDC = ::CreateCompatibleDC(dc);
            m_Buffer = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            m_OldBuffer = ::SelectObject(m_BufferDC, m_Buffer);
            m_BufferSize = tagUISize{w, h};
        }
        const tagUIRect paint = FromRECT(ps.rcPaint);
        {
            CRenderGdi render(m_BufferDC, *this);
            render.PushClip(paint);
            render.FillRect(paint, 0xFFFFFFFF);
            m_Manager->Paint(render, paint);
            render.PopClip();
        }
        ::BitBlt(dc, paint.left, paint.top, paint.Width(), paint.Height(), m_BufferDC, paint.left, paint.top,
                 SRCCOPY);
    }
    ::EndPaint(m_Window, &ps);
    // The first paint after an input of the session (a click, a key, a wheel turn, a drag) ends the
    // time the user waited for it, wherever the input went first (a tree's own window included).
    LASTINPUTINFO input = {sizeof(input), 0};
    if (::GetLastInputInfo(&input) && input.dwTime != m_InputTick) {
        m_InputTick = input.dwTime;
        m_LastInputToPaintMs = static_cast<int>(::GetTickCount() - input.dwTime);
        m_RecentInputs[m_InputPaints % kRecentInputs] = m_LastInputToPaintMs;
        ++m_InputPaints;
    }
}

std::vector<int> CPaintHostWin32::GetRecentInputToPaintMs() const {
    std::vector<int> recent;
    const uint32_t n = std::min<uint32_t>(m_InputPaints, kRecentInputs);
    for (uint32_t i = m_InputPaints - n; i < m_InputPaints; ++i)
        recent.push_back(m_RecentInputs[i % kRecentInputs]);
    return recent;
}

bool CPaintHostWin32::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    const std::vector<IMessageFilterUI*> filters = m_Filters;
    for (IMessageFilterUI* filter : filters) {
        bool handled = false;
        const LRESULT r = filter->MessageHandler(message, wParam, lParam, handled);
        if (handled) {
            result = r;
            return true;
        }
    }
    switch (message) {
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_PAINT:
        Paint();
        return true;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
            m_Manager->NeedUpdate();
            ::InvalidateRect(m_Window, nullptr, FALSE);
        }
        return false;
    case WM_MOUSEMOVE: {
        if (!m_TrackingLeave) {
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_Window, 0};
            m_TrackingLeave = ::TrackMouseEvent(&tme) != FALSE;
        }
        m_Manager->OnMouseMove(ClientPoint(lParam), KeyState(wParam));
        UpdateToolTip();
        return true;
    }
    case WM_MOUSELEAVE:
        m_TrackingLeave = false;
        m_Manager->OnMouseLeave();
        UpdateToolTip();
        return true;
    case WM_LBUTTONDOWN:
        if (m_Edit && ::GetFocus() == m_Edit)
            EndEdit(true);
        if (::GetFocus() != m_Window)
            ::SetFocus(m_Window);
        m_Manager->OnButtonDown(ClientPoint(lParam), KeyState(wParam));
        return true;
    case WM_LBUTTONDBLCLK:
        m_Manager->OnDoubleClick(ClientPoint(lParam), KeyState(wParam));
        return true;
    case WM_LBUTTONUP:
        m_Manager->OnButtonUp(ClientPoint(lParam), KeyState(wParam));
        return true;
    case WM_RBUTTONDOWN:
        if (::GetFocus() != m_Window)
            ::SetFocus(m_Window);
        return false;
    case WM_CONTEXTMENU: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(m_Window, &pt);
        m_Manager->OnContextMenu(tagUIPoint{pt.x, pt.y});
        return true;
    }
    case WM_MOUSEWHEEL: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(m_Window, &pt);
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        return m_Manager->OnMouseWheel(tagUIPoint{pt.x, pt.y}, delta > 0 ? 1 : -1,
                                       KeyState(GET_KEYSTATE_WPARAM(wParam)));
    }
    case WM_KEYDOWN:
        return m_Manager->OnKeyDown(static_cast<uint32_t>(wParam), ModifierState());
    case WM_KEYUP:
        return m_Manager->OnKeyUp(static_cast<uint32_t>(wParam), ModifierState());
    case WM_CHAR:
        return m_Manager->OnChar(static_cast<uint32_t>(wParam));
    case WM_TIMER:
        return m_Manager->OnHostTimer(static_cast<uint32_t>(wParam));
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != m_Window)
            m_Manager->OnCaptureLost();
        return false;
    case WM_KILLFOCUS:
        if (reinterpret_cast<HWND>(wParam) != m_Edit)
            m_Manager->OnCaptureLost();
        return false;
    case WM_COMMAND:
        if (m_Edit && reinterpret_cast<HWND>(lParam) == m_Edit) {
            if (HIWORD(wParam) == EN_CHANGE && m_EditControl) {
                const int length = ::GetWindowTextLengthW(m_Edit);
                std::u16string text(static_cast<size_t>(length) + 1, u'\0');
                ::GetWindowTextW(m_Edit, reinterpret_cast<LPWSTR>(&text[0]), length + 1);
                text.resize(static_cast<size_t>(length));
                CEditUI* control = m_EditControl;
                control->OnNativeTextChanged(CString(text));
                // A paste can bring what typing cannot (letters in a number-only box, too much
                // text): the box shows what the control kept.
                if (m_EditControl == control && control->GetText() != CString(text)) {
                    ::SetWindowTextW(m_Edit, control->GetText().W());
                    const int end = control->GetText().GetLength();
                    ::SendMessageW(m_Edit, EM_SETSEL, static_cast<WPARAM>(end), end);
                }
            } else if (HIWORD(wParam) == EN_KILLFOCUS) {
                EndEdit(true);
            }
            return true;
        }
        return false;
    case WM_CTLCOLOREDIT:
        if (m_Edit && reinterpret_cast<HWND>(lParam) == m_Edit && m_EditControl) {
            const uint32_t bk = m_EditControl->GetNativeBkColor();
            const COLORREF color = RGB((bk >> 16) & 0xFF, (bk >> 8) & 0xFF, bk & 0xFF);
            if (m_EditBrush)
                ::DeleteObject(m_EditBrush);
            m_EditBrush = ::CreateSolidBrush(color);
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetBkColor(dc, color);
            const uint32_t fg = m_EditControl->GetTextColor() ? m_EditControl->GetTextColor() : 0xFF000000;
            ::SetTextColor(dc, RGB((fg >> 16) & 0xFF, (fg >> 8) & 0xFF, fg & 0xFF));
            result = reinterpret_cast<LRESULT>(m_EditBrush);
            return true;
        }
        return false;
    default:
        if (message == kAsyncNotifyMessage) {
            m_WakePosted = false;
            m_Manager->DeliverAsyncNotifications();
            return true;
        }
        return false;
    }
}

} // namespace DuiLib
