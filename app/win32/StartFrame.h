// CStartFrame: the main window's frame (caption band, title, minimise, maximise, close) that the
// program opens until the main window with its pages takes its place.
#pragma once

#include "app/win32/WindowImplBaseShw.h"

/// The one top-level window, of class "DravolinWndClass", laid out by "skin.xml". Its destruction
/// posts the quit message; the object deletes itself after its window's final message.
class CStartFrame : public WindowImplBaseShw {
public:
    CStartFrame();
    ~CStartFrame() override;

    /// Whether the frame object is still alive (its window's end deletes it).
    static bool IsAlive(const CStartFrame* frame);

    void Notify(DuiLib::tagNotifyUI& msg) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;

protected:
    const char16_t* GetWindowClassName() const override;
    CString GetSkinFolder() override;
    CString GetSkinFile() override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void ShowMaximisedButtons(bool maximised);
};
