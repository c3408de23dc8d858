// A page built from its own layout.
#include "dui/markup/PageContainerUI.h"

#include "dui/markup/DialogBuilder.h"

namespace DuiLib {

// Builds the layout with a local builder and adopts its root through Add; a failed build or a
// refused Add deletes the root and removes all children.
bool CPageContainerUI::LoadLayout(const CString& layoutFile, IDialogBuilderCallback* callback,
                                  CPaintManagerUI* manager, CControlUI* parent) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(layoutFile, callback, manager, parent);
    if (!root || !Add(root)) {
        delete root;
        RemoveAll();
        return false;
    }
    return true;
}

} // namespace DuiLib
