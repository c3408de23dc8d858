// CWindowWnd: a Win32 window bound to a C++ object, with centring, modal runs and closing.
#pragma once

#include "platform/String.h"

#include <windows.h>

namespace DuiLib {

/// A window whose messages arrive in the virtual HandleMessage. The object outlives its window:
/// OnFinalMessage is the last call after the window is gone.
class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    /// Registers the window class (once per name; a second registration is harmless).
    bool RegisterWindowClass();
    /// Creates the window. The title may be null.
    HWND Create(HWND parent, const char16_t* title, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, HMENU menu = nullptr);
    /// Shows or hides the window.
    void ShowWindow(bool show = true, bool takeFocus = true);
    /// Shows the window and runs the thread's messages until the window is destroyed, with its owner
    /// disabled meanwhile. Returns the code given to Close. A quit message ends the run and is
    /// posted again, so that the outer loop ends too.
    UINT ShowModal();
    /// Asks the window to close (posts WM_CLOSE with the code); any thread may call it.
    void Close(UINT code = IDOK);
    /// Centres the window over its owner, or over the work area when it has none.
    void CenterWindow();
    /// Gives the window the big and small icons of an icon-group resource of the program.
    void SetIcon(UINT resourceId);
    LRESULT SendMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessageW(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    /// Sizes the window so that its client area is cx by cy.
    void ResizeClient(int cx, int cy);

protected:
    virtual const char16_t* GetWindowClassName() const = 0;
    /// A system class this window's class derives from, or null.
    virtual const char16_t* GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    /// Called after the window's last message (WM_NCDESTROY).
    virtual void OnFinalMessage(HWND hWnd);

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_SuperProc = ::DefWindowProcW;
    HWND m_ModalOwner = nullptr;
    /// Where the close code of a modal run goes: a variable of ShowModal's own frame, because a
    /// dialog may delete itself with its window before the run returns.
    UINT* m_ModalResultSlot = nullptr;
};

} // namespace DuiLib
