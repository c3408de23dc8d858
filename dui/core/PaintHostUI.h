// IPaintHostUI: the services a window gives its paint manager (redraw, timers, capture, text sizes,
// native edit boxes). Windows gives them through the window; tests through a headless host.
#pragma once

#include "dui/render/HtmlText.h"
#include "dui/core/UIDefs.h"

#include <string_view>

namespace DuiLib {

class CEditUI;

/// The platform side of one window.
class IPaintHostUI {
public:
    virtual ~IPaintHostUI() = default;
    /// Marks a part of the client area for drawing.
    virtual void Invalidate(const tagUIRect& rect) = 0;
    /// Makes the window lay its controls out and draw soon, even when no part is marked for drawing
    /// (a control shown for the first time has no place to mark until the layout gives it one).
    virtual void RequestLayout() = 0;
    /// Starts or restarts a window timer of the given host id.
    virtual bool StartTimer(uint32_t hostId, uint32_t elapseMs) = 0;
    virtual void StopTimer(uint32_t hostId) = 0;
    /// Takes or releases the mouse for the window.
    virtual void CaptureMouse(bool capture) = 0;
    /// Makes the message loop call DeliverAsyncNotifications of the manager soon.
    virtual void WakeForNotifications() = 0;
    /// Size of a text in a window font (style.font, -1 the default) with the style's weight.
    virtual tagUISize MeasureText(std::u16string_view text, const tagHtmlStyle& style) = 0;
    /// Size of one frame of a skin image; zero when the image is missing.
    virtual tagUISize MeasureImage(const CString& file, int frames) = 0;
    /// Puts a native edit box over an edit control so that the user can type.
    virtual void BeginEdit(CEditUI* edit) = 0;
    /// Whether a native handle is a window of the system (an HWND on Windows).
    virtual bool IsNativeWindow(void* window) = 0;
    /// Moves a native child window to rect (client coordinates) and shows or hides it, without
    /// changing its z-order or activating it.
    virtual void PlaceNativeWindow(void* window, const tagUIRect& rect, bool visible) = 0;
    /// A control is going away: forget whatever refers to it.
    virtual void ControlRemoved(CControlUI* control) = 0;
};

} // namespace DuiLib
