// CPaintHostWin32: a paint manager's window on Windows: messages in, double-buffered painting out.
#pragma once

#include "dui/core/PaintHostUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/win32/ImageCacheWin32.h"
#include "dui/win32/MessageFilterUI.h"

#include <windows.h>

#include <map>
#include <tuple>
#include <vector>

namespace DuiLib {

/// The private message that makes a window deliver its queued asynchronous notifications.
constexpr UINT kAsyncNotifyMessage = WM_APP + 0x3F0;

/// Turns a window's messages into the paint manager's input, paints the controls into an
/// off-screen bitmap and copies it to the window, runs the control timers, shows tool tips and the
/// native edit box, and keeps the window's fonts and pictures.
class CPaintHostWin32 : public IPaintHostUI {
public:
    CPaintHostWin32(CPaintManagerUI* manager, HWND window);
    ~CPaintHostWin32() override;

    /// The host of a manager bound to a window, or null.
    static CPaintHostWin32* FromManager(CPaintManagerUI& manager);

    // IPaintHostUI
    void Invalidate(const tagUIRect& rect) override;
    void RequestLayout() override;
    bool StartTimer(uint32_t hostId, uint32_t elapseMs) override;
    void StopTimer(uint32_t hostId) override;
    void CaptureMouse(bool capture) override;
    void WakeForNotifications() override;
    tagUISize MeasureText(std::u16string_view text, const tagHtmlStyle& style) override;
    tagUISize MeasureImage(const CString& file, int frames) override;
    void BeginEdit(CEditUI* edit) override;
    void ControlRemoved(CControlUI* control) override;
    bool IsNativeWindow(void* window) override;
    void PlaceNativeWindow(void* window, const tagUIRect& rect, bool visible) override;

    /// Handles a window message; true when it was handled, with its result.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    /// Message filters see the window's messages first (in the order they were added).
    void AddMessageFilter(IMessageFilterUI* filter);
    void RemoveMessageFilter(IMessageFilterUI* filter);

    /// A font of the window: the layout's font of the id (-1 the default) with the style changes.
    HFONT GetFont(int id, bool bold = false, bool italic = false, bool underline = false);
    CImageCacheWin32& Images() { return m_Images; }
    HWND Window() const { return m_Window; }
    /// Milliseconds from the session's last input (mouse button, wheel, key, drag) to the end of the
    /// window's first paint after it; -1 before the first such paint.
    int GetLastInputToPaintMs() const { return m_LastInputToPaintMs; }
    /// How many inputs have been followed by a paint so far.
    uint32_t GetInputPaints() const { return m_InputPaints; }
    /// The times of the last kRecentInputs such waits, the latest last.
    static constexpr size_t kRecentInputs = 16;
    std::vector<int> GetRecentInputToPaintMs() const;

private:
    void Paint();
    void EndEdit(bool keepText);
    void UpdateToolTip();
    tagUIPoint ClientPoint(LPARAM lParam) const;

    CPaintManagerUI* m_Manager;
    HWND m_Window;
    std::vector<IMessageFilterUI*> m_Filters;
    std::map<std::tuple<int, bool, bool, bool>, HFONT> m_Fonts;
    CImageCacheWin32 m_Images;
    HDC m_BufferDC = nullptr;
    HBITMAP m_Buffer = nullptr;
    HGDIOBJ m_OldBuffer = nullptr;
    tagUISize m_BufferSize;
    bool m_TrackingLeave = false;
    DWORD m_InputTick = 0;
    int m_LastInputToPaintMs = -1;
    uint32_t m_InputPaints = 0;
    int m_RecentInputs[kRecentInputs] = {};
    bool m_WakePosted = false;
    HWND m_ToolTip = nullptr;
    CControlUI* m_ToolTipControl = nullptr;
    tagUIRect m_ToolTipArea;
    CString m_ToolTipText;
    HWND m_Edit = nullptr;
    CEditUI* m_EditControl = nullptr;
    HBRUSH m_EditBrush = nullptr;
};

/// Makes every paint manager bound to a window use CPaintHostWin32 (the window code calls it once).
void InstallPaintHostWin32();

/// Converts between the library's rectangles and the system's.
inline RECT ToRECT(const tagUIRect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}
inline tagUIRect FromRECT(const RECT& r) {
    return tagUIRect{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                     static_cast<int>(r.bottom)};
}

} // namespace DuiLib
