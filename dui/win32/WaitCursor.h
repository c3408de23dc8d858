// CWaitCursor: shows the wait cursor for the life of a scope.
#pragma once

#include <windows.h>

namespace DuiLib {

/// The hourglass while a long step runs on the user-interface thread.
class CWaitCursor {
public:
    CWaitCursor() : m_Previous(::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)))) {}
    ~CWaitCursor() { ::SetCursor(m_Previous); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_Previous;
};

} // namespace DuiLib
