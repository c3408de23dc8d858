// The busy picture's window: loading, the frame thread and painting.
#include "ui/win32/PictureExWnd.h"

#include <ocidl.h>

#include <cstring>

namespace {

// Shows a still picture or a playing GIF by drawing into an off-screen bitmap, which WM_PAINT then
// copies to the window. Load first unloads the old picture, then keeps either one IPicture or one
// per GIF frame, and PrepareSurface makes the bitmap to match. Draw renders a still picture on the
// spot, but for several frames it starts ThreadBody, which draws, invalidates the window, waits
// out the delay and disposes of the frame. The drawing and the painting take turns on the bitmap
// through m_SurfaceLock. The frames themselves carry no lock, so they may change only after Stop
// has seen the thread end.
constexpr wchar_t kClassName[] = L"DravolinPictureEx";

// A stream over a copy of the bytes; OleLoadPicture reads the picture from it.
IPicture* LoadPicture(const uint8_t* data, size_t size) {
    if (!data || size == 0)
        return nullptr;
    // CreateStreamOnHGlobal needs a movable block, hence GMEM_MOVEABLE and the lock around the
    // copy.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    void* bytes = ::GlobalLock(block);
    if (!bytes) {
        ::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(bytes, data, size);
    ::GlobalUnlock(block);
    IStream* stream = nullptr;
    // TRUE hands the block to the stream, which frees it on its last release. When the call fails
    // the block is still ours and must be freed here.
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream))) {
        ::GlobalFree(block);
        return nullptr;
    }
    IPicture* picture = nullptr;
    if (FAILED(::OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                reinterpret_cast<void**>(&picture))))
        picture = nullptr;
    stream->Release();
    // The caller owns the one reference returned; Unload releases it.
    return picture;
}

} // namespace

CPictureExWnd::CPictureExWnd() = default;

// Unload comes first so that the frame thread is asked to end before its window goes. WM_DESTROY
// clears m_Window, so a window already destroyed along with its parent is not destroyed again
// here.
CPictureExWnd::~CPictureExWnd() {
    Unload();
    if (m_Window && ::IsWindow(m_Window))
        ::DestroyWindow(m_Window);
}

bool CPictureExWnd::Create(HWND parent, int id) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &CPictureExWnd::WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    ::RegisterClassExW(&wc); // a second registration fails harmlessly
    // The last argument carries this object to WindowProc, which stores it at WM_NCCREATE. The
    // size stays 0 by 0 until PrepareSurface knows the picture.
    m_Window = ::CreateWindowExW(0, kClassName, L"", WS_CHILD, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), wc.hInstance, this);
    return m_Window != nullptr;
}

LRESULT CALLBACK CPictureExWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that come before WM_NCCREATE or after WM_DESTROY; those get the default
    // handling only.
    auto* self = reinterpret_cast<CPictureExWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self) {
        if (message == WM_PAINT) {
            self->OnPaint();
            return 0;
        }
        // Claims the background is erased: OnPaint covers it with the surface, and erasing first
        // would flicker.
        if (message == WM_ERASEBKGND)
            return 1;
        if (message == WM_DESTROY) {
            self->Stop();
            self->m_Window = nullptr;
            ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        }
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool CPictureExWnd::LoadFromResource(const wchar_t* name, const wchar_t* type) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, name, type);
    if (!found)
        return false;
    const DWORD size = ::SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    // Resource memory belongs to the module and is not freed here.
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes || size == 0)
        return false;
    return Load(static_cast<const uint8_t*>(bytes), size);
}

bool CPictureExWnd::LoadFromFile(const wchar_t* path) {
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size = {};
    std::vector<uint8_t> bytes;
    // A busy picture is small; anything past 16 MiB is not one.
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= (16 << 20)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // A short read counts as a failure. The emptied buffer then keeps Load from being called,
        // so the picture loaded before stays in place.
        if (!::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())
            bytes.clear();
    }
    ::CloseHandle(file);
    return !bytes.empty() && Load(bytes.data(), bytes.size());
}

bool CPictureExWnd::Load(const uint8_t* data, size_t size) {
    Unload();
    // A thread that outlived Stop may still use the old frames and surfaces, so this object takes
    // no new picture from then on.
    if (m_ThreadLost || !data || size == 0)
        return false;
    tagGifInfo gif;
    const CByteSpan span(data, size);
    if (!ParseGifFrames(span, &gif)) {
        m_Picture = LoadPicture(data, size);
        if (!m_Picture)
            return false;
        OLE_XSIZE_HIMETRIC w = 0;
        OLE_YSIZE_HIMETRIC h = 0;
        m_Picture->get_Width(&w);
        m_Picture->get_Height(&h);
        HDC screen = ::GetDC(nullptr);
        // HIMETRIC units are hundredths of a millimetre, 2540 to the inch: a width of 5080 at 96
        // dpi gives 5080 * 96 / 2540 = 192 pixels.
        m_PictureSize.cx = ::MulDiv(w, ::GetDeviceCaps(screen, LOGPIXELSX), 2540);
        m_PictureSize.cy = ::MulDiv(h, ::GetDeviceCaps(screen, LOGPIXELSY), 2540);
        ::ReleaseDC(nullptr, screen);
        return PrepareSurface();
    }
    m_IsGif = true;
    if (gif.m_HasBkColor)
        m_BkColor = gif.m_BkColor;
    m_PictureSize.cx = gif.m_Width;
    m_PictureSize.cy = gif.m_Height;
    if (gif.m_Frames.empty())
        return false;
    // A GIF with one frame is treated as a still picture: m_Frames stays empty, so Draw starts no
    // thread and GetFrameCount gives 0, although IsGif is true.
    if (gif.m_Frames.size() == 1) {
        m_Picture = LoadPicture(data, size);
        return m_Picture && PrepareSurface();
    }
    for (const tagGifFrame& info : gif.m_Frames) {
        // Each frame becomes a GIF of its own, so that it can be loaded and rendered separately. A
        // frame that fails to load is left out.
        const std::vector<uint8_t> one = BuildFrameGif(span, gif, info);
        if (IPicture* picture = LoadPicture(one.data(), one.size()))
            m_Frames.push_back(tagFrame{picture, info});
    }
    if (m_Frames.empty())
        return false;
    return PrepareSurface();
}

// Needs m_PictureSize set and the former surface already freed by Unload, because the handles are
// overwritten here.
bool CPictureExWnd::PrepareSurface() {
    if (m_PictureSize.cx <= 0 || m_PictureSize.cy <= 0)
        return false;
    if (m_Window)
        ::SetWindowPos(m_Window, nullptr, 0, 0, m_PictureSize.cx, m_PictureSize.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A 32-bit surface of its own, so that drawing does not depend on the window's device.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_PictureSize.cx;
    // A negative height makes the bitmap top-down, with its first row at the top.
    info.bmiHeader.biHeight = -m_PictureSize.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_MemDC = ::CreateCompatibleDC(nullptr);
    m_MemBitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Either creation can fail alone, so whichever handle exists is freed. Both are then nulled to
    // keep Unload from freeing them again.
    if (!m_MemDC || !m_MemBitmap) {
        if (m_MemBitmap)
            ::DeleteObject(m_MemBitmap);
        if (m_MemDC)
            ::DeleteDC(m_MemDC);
        m_MemDC = nullptr;
        m_MemBitmap = nullptr;
        return false;
    }
    // The original bitmap is kept because GDI will not delete a bitmap still selected into a
    // context; Unload puts it back before deleting ours.
    m_OldBitmap = ::SelectObject(m_MemDC, m_MemBitmap);
    m_BkColor = ::GetSysColor(COLOR_BTNFACE);
    const RECT all = {0, 0, m_PictureSize.cx, m_PictureSize.cy};
    ::FillRect(m_MemDC, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    // Set last: Draw, SetBkColor and OnPaint do not touch the surface until this is true.
    m_Initialised = true;
    return true;
}

void CPictureExWnd::Unload() {
    if (!Stop())
        return; // the thread still runs: leave it everything it may touch
    if (m_Picture) {
        m_Picture->Release();
        m_Picture = nullptr;
    }
    for (tagFrame& frame : m_Frames)
        if (frame.m_Picture)
            frame.m_Picture->Release();
    m_Frames.clear();
    // A save surface is left here when playing stopped between drawing a frame with disposal 3 and
    // disposing of it.
    if (m_SaveDC) {
        ::SelectObject(m_SaveDC, m_SaveOldBitmap);
        ::DeleteObject(m_SaveBitmap);
        ::DeleteDC(m_SaveDC);
        m_SaveDC = nullptr;
        m_SaveBitmap = nullptr;
    }
    if (m_MemDC) {
        ::SelectObject(m_MemDC, m_OldBitmap);
        ::DeleteObject(m_MemBitmap);
        ::DeleteDC(m_MemDC);
        m_MemDC = nullptr;
        m_MemBitmap = nullptr;
    }
    m_IsGif = false;
    m_Initialised = false;
    m_CurrentFrame = 0;
    m_DisposalPending = false;
    m_PictureSize = SIZE{0, 0};
    m_BkColor = RGB(255, 255, 255);
    m_FramesShown = 0;
}

// Fills the whole surface, wiping what was drawn. For a still picture call it after Load, which
// resets the colour, and before Draw.
void CPictureExWnd::SetBkColor(COLORREF colour) {
    if (!m_Initialised)
        return;
    CMutexLock hold(m_SurfaceLock);
    m_BkColor = colour;
    FillBackground(RECT{0, 0, m_PictureSize.cx, m_PictureSize.cy});
}

// The caller holds m_SurfaceLock, as for RenderPicture and DisposeFrame.
void CPictureExWnd::FillBackground(const RECT& rect) {
    HBRUSH brush = ::CreateSolidBrush(m_BkColor);
    ::FillRect(m_MemDC, &rect, brush);
    ::DeleteObject(brush);
}

void CPictureExWnd::RenderPicture(IPicture* picture, int x, int y, int cx, int cy) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    // Pictures are drawn upside down in HIMETRIC: the source starts at the bottom.
    picture->Render(m_MemDC, x, y, cx, cy, 0, h, w, -h, nullptr);
}

bool CPictureExWnd::Draw() {
    if (!m_Initialised)
        return false;
    if (m_IsGif && m_Frames.size() > 1) {
        if (m_Thread.IsRunning() || m_ThreadLost)
            return false;
        // Both stop signals must be cleared before the start, or the new thread would leave at its
        // first check. It goes on from m_CurrentFrame, not from the first frame.
        m_ExitThread = false;
        m_ExitEvent.Reset();
        if (!m_Thread.Start([this] { ThreadBody(); }))
            return false;
        return false;
    }
    if (!m_Picture)
        return false;
    {
        CMutexLock hold(m_SurfaceLock);
        RenderPicture(m_Picture, 0, 0, m_PictureSize.cx, m_PictureSize.cy);
    }
    if (m_Window)
        ::InvalidateRect(m_Window, nullptr, FALSE);
    return true;
}

bool CPictureExWnd::Stop() {
    m_Playing = false;
    // The flag is set before the event, so a thread woken from its delay finds it set and leaves.
    m_ExitThread = true;
    m_ExitEvent.Set();
    if (m_Thread.IsStarted()) {
        if (!m_Thread.Wait(kStopWaitMs)) {
            // Still drawing after the bound: it keeps the surfaces, which are never freed now.
            m_ThreadLost = true;
            // The flag and the event stay set, so that the late thread still ends when it next
            // checks them.
            return false;
        }
    }
    m_ExitEvent.Reset();
    m_ExitThread = false;
    return true;
}

// Undoes a frame before the next is drawn: 2 fills its rectangle with the background, 3 puts back
// the saved pixels, and other values leave the frame standing. A 20 by 30 frame at left 10, top 5
// covers the rectangle 10, 5, 30, 35.
void CPictureExWnd::DisposeFrame(size_t index) {
    const tagGifFrame& f = m_Frames[index].m_Info;
    const RECT rect = {f.m_Left, f.m_Top, f.m_Left + f.m_Width, f.m_Top + f.m_Height};
    if (f.m_Disposal == 2) {
        FillBackground(rect);
    } else if (f.m_Disposal == 3 && m_SaveDC) {
        ::BitBlt(m_MemDC, f.m_Left, f.m_Top, f.m_Width, f.m_Height, m_SaveDC, 0, 0, SRCCOPY);
        ::SelectObject(m_SaveDC, m_SaveOldBitmap);
        ::DeleteObject(m_SaveBitmap);
        ::DeleteDC(m_SaveDC);
        m_SaveDC = nullptr;
        m_SaveBitmap = nullptr;
    }
}

void CPictureExWnd::ThreadBody() {
    m_Playing = true;
    // The last run was stopped with a frame still on show, so its disposal is made up first. With
    // three frames and a stop on index 2, play resumes at (2 + 1) % 3 = 0.
    if (m_DisposalPending) {
        CMutexLock hold(m_SurfaceLock);
        DisposeFrame(m_CurrentFrame);
        m_DisposalPending = false;
        m_CurrentFrame = (m_CurrentFrame + 1) % m_Frames.size();
    }
    while (!m_ExitThread) {
        tagFrame& frame = m_Frames[m_CurrentFrame];
        const tagGifFrame& f = frame.m_Info;
        {
            CMutexLock hold(m_SurfaceLock);
            // Every round starts on a plain background, whatever the last frame left behind.
            if (m_CurrentFrame == 0)
                FillBackground(RECT{0, 0, m_PictureSize.cx, m_PictureSize.cy});
            // The pixels under the frame must be saved before it is rendered, or DisposeFrame
            // would put back the frame itself.
            if (f.m_Disposal == 3) {
                m_SaveDC = ::CreateCompatibleDC(m_MemDC);
                m_SaveBitmap = ::CreateCompatibleBitmap(m_MemDC, f.m_Width, f.m_Height);
                m_SaveOldBitmap = ::SelectObject(m_SaveDC, m_SaveBitmap);
                ::BitBlt(m_SaveDC, 0, 0, f.m_Width, f.m_Height, m_MemDC, f.m_Left, f.m_Top, SRCCOPY);
            }
            RenderPicture(frame.m_Picture, f.m_Left, f.m_Top, f.m_Width, f.m_Height);
            ++m_FramesShown;
        }
        if (HWND window = m_Window)
            ::InvalidateRect(window, nullptr, FALSE);
        // Stays true if the loop is left before DisposeFrame, which tells the next run, through
        // the check at the top, that this frame is still to be undone.
        m_DisposalPending = true;
        if (m_ExitThread)
            break;
        // Waiting on the event instead of sleeping lets Stop cut a long delay short.
        m_ExitEvent.Wait(GifFrameWaitMs(f.m_Delay));
        if (m_ExitThread)
            break;
        {
            CMutexLock hold(m_SurfaceLock);
            DisposeFrame(m_CurrentFrame);
        }
        m_DisposalPending = false;
        m_CurrentFrame = (m_CurrentFrame + 1) % m_Frames.size();
    }
    m_Playing = false;
}

void CPictureExWnd::OnPaint() {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a surface, because they validate the window;
    // otherwise WM_PAINT would keep coming.
    HDC dc = ::BeginPaint(m_Window, &ps);
    if (m_Initialised) {
        // The lock keeps a half-drawn frame from reaching the screen.
        CMutexLock hold(m_SurfaceLock);
        ::BitBlt(dc, 0, 0, m_PictureSize.cx, m_PictureSize.cy, m_MemDC, 0, 0, SRCCOPY);
    }
    ::EndPaint(m_Window, &ps);
}
