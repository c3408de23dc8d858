// The pop-up menus' decisions: which command a chosen item runs, which items the list menu offers
// without a selected row, when a right click opens the list menu, and where.
#pragma once

#include "platform/String.h"

#include <cstdint>

/// What the main window does for a chosen menu item.
enum class EMenuCommand {
    kNone,
    kCheckUpdate, ///< "menuUpdate": the manual update check
    kOpenSite,    ///< "menuSite": the vendor's web site
    kFeedback,    ///< "menuFeedback": the feedback dialog
    kAbout,       ///< "menuAbout": the About dialog
    kRestore,     ///< "menuRestore": recover the checked files, as "btnRestoreFiles"
    kPreview,     ///< "menuReView": preview the current row
    kThumbView,   ///< "menuThumbView": the tile view, as "optThumbView"
    kListView,    ///< "menuListView": the row view, as "optListView"
    kCheckAll,    ///< "menuCheckAll": tick the select-all box, as a click on "checkSelectAll"
};

/// The command of a chosen item, by the item's control name (exact); kNone for any other name.
EMenuCommand CommandOfMenuItem(const CString& name);

/// Whether the list menu offers the item when it opens; without a selected row there is nothing to
/// preview, while every other item works on the checked files or the whole list.
bool IsListMenuItemEnabled(const CString& name, bool noSelection);

/// Whether a "menu" notification opens the list menu: only from "listFile", only when that list
/// exists and the current mode's results are not empty.
bool ShouldOpenListMenu(const CString& senderName, bool listFound, bool hasResults);

/// The client point of a "menu" notification's lParam (DuiLib::PackPointParam: x in the low 16 bits
/// and y in the next 16, each signed, so a point left of or above the window is negative).
void MenuPointOfNotify(intptr_t lParam, int* x, int* y);
