// WindowImplBaseShw: the program's base of its main window and its larger skinned windows.
#pragma once

#include "dui/win32/WindowImplBase.h"

/// A skinned window with two helpers by control name. (Windows of this kind once carried a drop
/// shadow that was never attached; none is drawn, so none is kept.)
class WindowImplBaseShw : public DuiLib::WindowImplBase {
public:
    ~WindowImplBaseShw() override;
    void Init() override;
    /// The library's size handling; always answers 0.
    LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

    /// Whether the control of that name is visible; false when there is none.
    bool IsControlVisible(const char16_t* name);
    /// Sets the background colour (ARGB) of the control of that name, when there is one.
    void SetControlBkColor(const char16_t* name, uint32_t argb);
};
