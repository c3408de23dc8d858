// The native child window's control.
#include "dui/controls/host/WndUI.h"

#include "dui/core/PaintManagerUI.h"

namespace DuiLib {

// Keeps a native child window in step with a control. Attach stores the handle only after the host
// confirms it is a window, and every later change of position or visibility updates the base
// control first, so that Place hands the host the new state.
bool CWndUI::Attach(void* window) {
    IPaintHostUI* host = m_Manager ? m_Manager->GetHost() : nullptr;
    if (!host || !host->IsNativeWindow(window))
        return false;
    m_Window = window;
    Place();
    return true;
}

void* CWndUI::Detach() {
    void* window = m_Window;
    m_Window = nullptr;
    return window;
}

void CWndUI::Place() {
    IPaintHostUI* host = m_Manager ? m_Manager->GetHost() : nullptr;
    if (host && m_Window)
        host->PlaceNativeWindow(m_Window, m_Pos, IsVisible());
}

void CWndUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    Place();
}

void CWndUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    Place();
}

void CWndUI::SetPos(const tagUIRect& rect) {
    CControlUI::SetPos(rect);
    Place();
}

} // namespace DuiLib
