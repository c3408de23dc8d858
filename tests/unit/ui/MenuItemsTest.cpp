// The pop-up menus' decisions: the item table, the items offered without a selection, when the list
// menu opens and the point of its notification.
#include "ui/MenuItems.h"

#include "dui/core/UIDefs.h"

#include <gtest/gtest.h>

TEST(MenuItems, EveryItemOfBothLayoutsRunsItsCommandAndOtherNamesNone) {
    struct {
        const char16_t* name;
        EMenuCommand command;
    } const rows[] = {
        {u"menuUpdate", EMenuCommand::kCheckUpdate},
        {u"menuSite", EMenuCommand::kOpenSite},
        {u"menuFeedback", EMenuCommand::kFeedback},
        {u"menuAbout", EMenuCommand::kAbout},
        {u"menuRestore", EMenuCommand::kRestore},
        {u"menuReView", EMenuCommand::kPreview},
        {u"menuThumbView", EMenuCommand::kThumbView},
        {u"menuListView", EMenuCommand::kListView},
        {u"menuCheckAll", EMenuCommand::kCheckAll},
        // Names match exactly: the separator, a case change, a stand-in without a name, a button.
        {u"menuLine", EMenuCommand::kNone},
        {u"menureview", EMenuCommand::kNone},
        {u"", EMenuCommand::kNone},
        {u"btnRestoreFiles", EMenuCommand::kNone},
        {u"menuAbout ", EMenuCommand::kNone},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CommandOfMenuItem(row.name), row.command) << CString(row.name).ToUtf8();
}

TEST(MenuItems, WithoutASelectedRowOnlyThePreviewIsDisabled) {
    for (const char16_t* name : {u"menuRestore", u"menuThumbView", u"menuListView", u"menuCheckAll"}) {
        EXPECT_TRUE(IsListMenuItemEnabled(name, true)) << CString(name).ToUtf8();
        EXPECT_TRUE(IsListMenuItemEnabled(name, false)) << CString(name).ToUtf8();
    }
    EXPECT_FALSE(IsListMenuItemEnabled(u"menuReView", true));
    EXPECT_TRUE(IsListMenuItemEnabled(u"menuReView", false));
}

TEST(MenuItems, OnlyARightClickOnAFilledResultListOpensTheListMenu) {
    struct {
        const char16_t* sender;
        bool found, results, opens;
    } const rows[] = {
        {u"listFile", true, true, true},
        {u"listFile", true, false, false}, // nothing found yet
        {u"listFile", false, true, false}, // the layout has no result list
        {u"listDisk", true, true, false},  // another list's menu
        {u"listSupportType", true, true, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ShouldOpenListMenu(row.sender, row.found, row.results), row.opens)
            << CString(row.sender).ToUtf8() << " " << row.found << row.results;
}

TEST(MenuItems, TheNotifyPointUnpacksSignedCoordinates) {
    struct {
        int x, y;
    } const rows[] = {{0, 0}, {640, 480}, {1, 32767}, {-5, 12}, {300, -20}, {-32768, -1}};
    for (const auto& row : rows) {
        // Packed as the list's right click packs it.
        const intptr_t packed = DuiLib::PackPointParam(DuiLib::tagUIPoint{row.x, row.y});
        int x = 99, y = 99;
        MenuPointOfNotify(packed, &x, &y);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }
}
