// CWndUI: a control that holds a native child window (video, preview handlers) in its rectangle.
#pragma once

#include "dui/core/ControlUI.h"

namespace DuiLib {

/// Hosts a child window of the paint window. The child follows the control: it is moved to the
/// control's rectangle whenever the layout places it, and shown or hidden with it (its own
/// visibility and its parents'). The control does not own the child; the window that made it
/// destroys it.
class CWndUI : public CControlUI {
public:
    std::u16string_view GetClass() const override { return u"Wnd"; }

    /// Takes a child window (an HWND on Windows); false, with nothing kept, when it is not a window
    /// or the control has no window yet.
    bool Attach(void* window);
    /// Lets the child go and returns it.
    void* Detach();
    void* GetNativeWindow() const { return m_Window; }

    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetPos(const tagUIRect& rect) override;

private:
    void Place();

    void* m_Window = nullptr;
};

} // namespace DuiLib
