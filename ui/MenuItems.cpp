// The pop-up menus' decisions.
#include "ui/MenuItems.h"

#include "dui/core/UIDefs.h"

#include <string_view>

namespace {

// Maps the name of a chosen menu item to a command by searching one table, and decides when the
// list menu opens, which items it offers and at which point. The functions keep no state between
// calls.
struct tagMenuEntry {
    std::u16string_view m_Name;
    EMenuCommand m_Command;
};

constexpr tagMenuEntry kMenuTable[] = {
    {u"menuUpdate", EMenuCommand::kCheckUpdate},
    {u"menuSite", EMenuCommand::kOpenSite},
    {u"menuFeedback", EMenuCommand::kFeedback},
    {u"menuAbout", EMenuCommand::kAbout},
    {u"menuRestore", EMenuCommand::kRestore},
    {u"menuReView", EMenuCommand::kPreview},
    {u"menuThumbView", EMenuCommand::kThumbView},
    {u"menuListView", EMenuCommand::kListView},
    {u"menuCheckAll", EMenuCommand::kCheckAll},
};

} // namespace

EMenuCommand CommandOfMenuItem(const CString& name) {
    for (const tagMenuEntry& entry : kMenuTable)
        if (name.View() == entry.m_Name)
            return entry.m_Command;
    return EMenuCommand::kNone;
}

// The name goes through the same command table, so without a selected row "menuReView" is refused,
// while "menuRestore" stays enabled. A name missing from the table gives kNone and is enabled too.
bool IsListMenuItemEnabled(const CString& name, bool noSelection) {
    return !(noSelection && CommandOfMenuItem(name) == EMenuCommand::kPreview);
}

bool ShouldOpenListMenu(const CString& senderName, bool listFound, bool hasResults) {
    return senderName == u"listFile" && listFound && hasResults;
}

void MenuPointOfNotify(intptr_t lParam, int* x, int* y) {
    const DuiLib::tagUIPoint pt = DuiLib::UnpackPointParam(lParam);
    *x = pt.x;
    *y = pt.y;
}
