// CPageContainerUI: a container that builds a layout file of its own into itself (a page of a window).
#pragma once

#include "dui/core/ContainerUI.h"

namespace DuiLib {

/// A page: a plain container whose only child is the root of its own layout. A layout that is
/// missing or cannot be built leaves it empty; nothing is reported.
class CPageContainerUI : public CContainerUI {
public:
    CPageContainerUI() = default;
    /// Builds layoutFile at once, with callback for the tags the library does not know.
    CPageContainerUI(CPaintManagerUI* manager, CControlUI* parent, const CString& layoutFile,
                     IDialogBuilderCallback* callback = nullptr) {
        LoadLayout(layoutFile, callback, manager, parent);
    }

protected:
    /// Builds the layout and makes its root the only child; false, and no children, when it fails.
    bool LoadLayout(const CString& layoutFile, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                    CControlUI* parent);
};

} // namespace DuiLib
