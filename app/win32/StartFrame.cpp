// The main window's frame.
#include "app/win32/StartFrame.h"

#include "app/FileNames.h"
#include "app/LangTextCache.h"
#include "app/win32/CloseRequest.h"
#include "app/win32/DialogConventions.h"
#include "engine/ScanMessages.h"
#include "online/win32/OnlineDialogs.h"

using namespace DuiLib;

namespace {

// Runs the main window from its title bar buttons to the end of the program. Notify turns button
// clicks into a close or a system command, and OnSysCommand keeps the maximise and restore buttons
// in step with the window. Once the window is gone, OnFinalMessage deletes the frame, and the
// destructor ends the message loop. This pointer holds the latest frame constructed, so that
// IsAlive can answer for a pointer kept elsewhere.
const CStartFrame* g_Frame = nullptr;

} // namespace

CStartFrame::CStartFrame() {
    g_Frame = this;
}

CStartFrame::~CStartFrame() {
    // Cleared only when it still names this frame, so that a frame constructed later stays
    // registered.
    if (g_Frame == this)
        g_Frame = nullptr;
    ::PostQuitMessage(0);
}

// Only the addresses are compared and the frame is never dereferenced, so a pointer to a deleted
// frame may be passed.
bool CStartFrame::IsAlive(const CStartFrame* frame) {
    return frame && frame == g_Frame;
}

const char16_t* CStartFrame::GetWindowClassName() const {
    return kMainWindowClassName;
}

CString CStartFrame::GetSkinFolder() {
    return GetSkinFolderPath();
}

CString CStartFrame::GetSkinFile() {
    return MakeSkinFileName(u"skin");
}

// The frame must have been created with new. The base class runs first, since no member may be
// touched after the delete.
void CStartFrame::OnFinalMessage(HWND hWnd) {
    WindowImplBaseShw::OnFinalMessage(hWnd);
    delete this;
}

void CStartFrame::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kWindowInit) {
        if (CControlUI* title = FindControl(u"title"))
            title->SetText(g_LangTextCache.ProductName);
        return;
    }
    if (msg.type != notify::kClick || !msg.sender)
        return;
    const CString& name = msg.sender->GetName();
    // Minimise, maximise and restore are sent as system commands, so they take the same path
    // through OnSysCommand as the window menu's.
    if (name == u"btnClose")
        Close();
    else if (name == u"btnMin")
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    else if (name == u"btnMax")
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    else if (name == u"btnRestore")
        ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void CStartFrame::ShowMaximisedButtons(bool maximised) {
    ShowWindow(u"btnMax", !maximised);
    ShowWindow(u"btnRestore", maximised);
}

LRESULT CStartFrame::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // The base class carries out the command, so the state is read before and after it. The
    // buttons are swapped only on a real change: maximising a normal window swaps them, moving it
    // does not.
    const bool wasZoomed = ::IsZoomed(m_hWnd) != FALSE;
    const LRESULT result = WindowImplBaseShw::OnSysCommand(message, wParam, lParam, handled);
    const bool zoomed = ::IsWindow(m_hWnd) && ::IsZoomed(m_hWnd);
    if (zoomed != wasZoomed)
        ShowMaximisedButtons(zoomed);
    return result;
}

LRESULT CStartFrame::HandleCustomMessage(UINT message, WPARAM, LPARAM, BOOL& handled) {
    if (message == GetCloseRequestMessage()) {
        handled = TRUE;
        // Another instance asks on the user's behalf; a window of ours that is still open (the
        // frame is disabled under it) keeps the program running.
        if (::IsWindowEnabled(m_hWnd))
            Close();
        else
            ::SetForegroundWindow(m_hWnd);
        return 0;
    }
    if (message == WM_NEW_VERSION) {
        // The daily check found a newer version.
        handled = TRUE;
        ShowUpdateDialog(m_hWnd);
        return 0;
    }
    // Other messages are reported as not handled, which leaves them to further processing.
    handled = FALSE;
    return 0;
}

LRESULT CStartFrame::ResponseDefaultKeyEvent(WPARAM key) {
    // Esc never closes the main window.
    return key == VK_ESCAPE ? TRUE : FALSE;
}
