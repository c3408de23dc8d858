// IMessageFilterUI: sees a window's messages before the window's own handling does.
#pragma once

#include <windows.h>

namespace DuiLib {

/// A pre-translation hook of a skinned window (the default keys, for example).
class IMessageFilterUI {
public:
    /// Sets handled to stop the message here; the answer then is the message's result.
    virtual LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

} // namespace DuiLib
