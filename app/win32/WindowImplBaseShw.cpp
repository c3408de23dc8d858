// The program's skinned-window base.
#include "app/win32/WindowImplBaseShw.h"

// Forwards start-up and sizing to the library's window base, and adds two helpers by control name
// that put up with a name no control carries.
WindowImplBaseShw::~WindowImplBaseShw() = default;

void WindowImplBaseShw::Init() {
    WindowImplBase::Init();
}

LRESULT WindowImplBaseShw::OnSize(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // The base's result is dropped; handled keeps whatever the base set.
    WindowImplBase::OnSize(message, wParam, lParam, handled);
    return 0;
}

bool WindowImplBaseShw::IsControlVisible(const char16_t* name) {
    DuiLib::CControlUI* control = FindControl(name);
    return control && control->IsVisible();
}

void WindowImplBaseShw::SetControlBkColor(const char16_t* name, uint32_t argb) {
    if (DuiLib::CControlUI* control = FindControl(name))
        control->SetBkColor(argb);
}
