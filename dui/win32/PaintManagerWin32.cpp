// The paint manager's message loop on Windows.
#include "dui/core/PaintManagerUI.h"

#include <windows.h>

namespace DuiLib {

void CPaintManagerUI::MessageLoop() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

} // namespace DuiLib
