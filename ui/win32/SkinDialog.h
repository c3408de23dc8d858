// CSkinDialog: what every skinned modal dialog of the program shares: its window class and style,
// the unpacked skin folder, its layout file, and its close.
#pragma once

#include "app/FileNames.h"
#include "app/win32/DialogConventions.h"
#include "dui/win32/WindowImplBase.h"

#include <windows.h>

/// A skinned dialog laid out by one layout of the skin archive (its name without the extension).
/// TBase is the library's window base or one of the program's own built on it.
template <class TBase = DuiLib::WindowImplBase> class CSkinDialog : public TBase {
public:
    explicit CSkinDialog(const char16_t* layout) : m_Layout(layout) {}

protected:
    const char16_t* GetWindowClassName() const override { return kDialogClassName; }
    UINT GetClassStyle() const override { return kDialogClassStyle; }
    CString GetSkinFolder() override { return GetSkinFolderPath(); }
    CString GetSkinFile() override { return MakeSkinFileName(m_Layout); }

    /// Ends a WM_CLOSE the dialog takes itself: the window goes at once, and the modal loop with it.
    LRESULT DestroyOnClose(BOOL& handled) {
        handled = TRUE;
        ::DestroyWindow(this->m_hWnd);
        return 0;
    }

private:
    const char16_t* m_Layout;
};
