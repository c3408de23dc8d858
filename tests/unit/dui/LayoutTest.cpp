// Layout arithmetic: sharing an axis, the stack, row, float, tab and list layouts, scroll bars.
#include "dui/layout/BoxLayout.h"
#include "dui/markup/DialogBuilder.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/layout/TabLayoutUI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;

namespace {

// A window's controls built from a layout text and laid out in a client rectangle.
struct tagLaidOut {
    // Held by pointer so that Build can return the struct by value while the manager stays at the
    // address the builder was given.
    std::unique_ptr<CPaintManagerUI> manager;
    CControlUI* Find(const char16_t* name) { return manager->FindControl(name); }
    tagUIRect Pos(const char16_t* name) {
        CControlUI* c = Find(name);
        // A name that is not found gives a rectangle no test expects, so the comparison fails
        // instead of the test crashing.
        return c ? c->GetPos() : tagUIRect{-1, -1, -1, -1};
    }
};

// The order matters: the manager is set up first, the controls are built against it, the root is
// attached, and only the layout pass gives positions. A layout text that doesn't parse is reported
// with the builder's message and leaves a manager without a dialog.
tagLaidOut Build(const char16_t* layout, tagUIRect client) {
    tagLaidOut out;
    out.manager = std::make_unique<CPaintManagerUI>();
    out.manager->Init(nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromText(layout, u"layout.xml", nullptr, out.manager.get());
    // EXPECT is used because a gtest ASSERT returns without a value and can't stand in a function
    // that returns one.
    EXPECT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    if (root) {
        out.manager->AttachDialog(root);
        out.manager->UpdateLayout(client);
    }
    return out;
}

} // namespace

TEST(BoxLayout, SharesTheAxisAmongFixedAndStretchedItems) {
    struct tagCase {
        const char* what;
        // An item's values are, in order, fixed length, minimum, maximum, padding before and
        // padding after. A fixed length of 0 means the item stretches.
        std::vector<tagAxisItem> items;
        int available;
        int gap;
        std::vector<int> offsets;
        std::vector<int> lengths;
        // The length the items take together, which may differ from what is available: fixed items
        // of 80 and 40 need 120 of 100, while lengths clamped to 10 and 20 need just 30. In the
        // padding case, 100 less a gap of 10 and paddings of 10 leaves 80, so 40 each, and the
        // second item starts at 5 + 40 + 5 + 10 = 60.
        int needed;
    } cases[] = {
        {"three stretched, remainder to the last", {{}, {}, {}}, 100, 0, {0, 33, 66}, {33, 33, 34}, 100},
        {"fixed keep their length", {{30}, {}, {20}}, 100, 0, {0, 30, 80}, {30, 50, 20}, 100},
        {"gaps and paddings count", {{0, 0, 9999, 5, 5}, {}}, 100, 10, {5, 60}, {40, 40}, 100},
        {"a stretched item below its min is clamped", {{0, 70}, {}}, 100, 0, {0, 70}, {70, 30}, 100},
        {"a stretched item above its max is clamped", {{0, 0, 10}, {}}, 100, 0, {0, 10}, {10, 90}, 100},
        {"fixed lengths respect min and max", {{5, 10, 20}, {50, 10, 20}}, 100, 0, {0, 10}, {10, 20}, 30},
        {"no room leaves stretched items empty", {{80}, {}, {40}}, 100, 0, {0, 80, 80}, {80, 0, 40}, 120},
        {"nothing to place", {}, 100, 5, {}, {}, 0},
    };
    for (const tagCase& c : cases) {
        std::vector<tagAxisSlot> slots;
        EXPECT_EQ(DistributeAxis(c.items, c.available, c.gap, &slots), c.needed) << c.what;
        // The loop indexes the expected vectors by the slot count, so the sizes must agree first.
        // A mismatch ends the whole test, including the cases after it.
        ASSERT_EQ(slots.size(), c.offsets.size()) << c.what;
        for (size_t i = 0; i < slots.size(); ++i) {
            EXPECT_EQ(slots[i].offset, c.offsets[i]) << c.what << " item " << i;
            EXPECT_EQ(slots[i].length, c.lengths[i]) << c.what << " item " << i;
        }
    }
}

TEST(Layout, StacksRowsAndColumnsWithInsetPaddingAndHiddenChildren) {
    // The stack's childpadding is not passed down to the row inside it, so b starts right where a
    // ends. The hidden control takes no width at all.
    tagLaidOut w = Build(u"<VerticalLayout name='root' inset='10,10,10,10' childpadding='5'>"
                         u"  <HorizontalLayout name='top' height='30'>"
                         u"    <Control name='a' width='100'/>"
                         u"    <Control name='b'/>"
                         u"    <Control name='hidden' width='50' visible='false'/>"
                         u"    <Control name='c' width='40' padding='5,2,5,2'/>"
                         u"  </HorizontalLayout>"
                         u"  <Control name='fill'/>"
                         u"  <Control name='bottom' height='20' width='60'/>"
                         u"</VerticalLayout>",
                         tagUIRect{0, 0, 400, 300});
    EXPECT_EQ(w.Pos(u"root"), (tagUIRect{0, 0, 400, 300}));
    EXPECT_EQ(w.Pos(u"top"), (tagUIRect{10, 10, 390, 40}));
    EXPECT_EQ(w.Pos(u"a"), (tagUIRect{10, 10, 110, 40}));
    // The row is 380 wide. Less 100 for a and 50 for c with its side paddings, 230 is left for b,
    // from 110 to 340.
    EXPECT_EQ(w.Pos(u"b"), (tagUIRect{110, 10, 340, 40}));
    // Padding shifts and shrinks the control inside its slot: 5 to the right of b's end, and 2 off
    // the top and bottom of the row.
    EXPECT_EQ(w.Pos(u"c"), (tagUIRect{345, 12, 385, 38}));
    // 300 less insets 20, less fixed 30 + 20, less two gaps of 5: 220 for the stretched control.
    EXPECT_EQ(w.Pos(u"fill"), (tagUIRect{10, 45, 390, 265}));
    // A control with its own width keeps it at the left edge; one without takes the full inner
    // width, as fill does.
    EXPECT_EQ(w.Pos(u"bottom"), (tagUIRect{10, 270, 70, 290}));

    // The same client rectangle is passed again, and b must still take over the 100 pixels that a
    // gave up.
    w.Find(u"a")->SetVisible(false);
    w.manager->UpdateLayout(tagUIRect{0, 0, 400, 300});
    EXPECT_EQ(w.Pos(u"b"), (tagUIRect{10, 10, 340, 40}));
}

TEST(Layout, PlacesFloatingControlsByTheirPositionAndKeepsMovedOnes) {
    tagLaidOut w = Build(u"<VerticalLayout name='root' inset='3,3,3,3'>"
                         u"  <Control name='flow' height='40'/>"
                         u"  <Button name='yes' float='true' pos='180,140,260,170'/>"
                         u"  <Button name='no' float='true' pos='280,140,360,170'/>"
                         u"</VerticalLayout>",
                         tagUIRect{100, 50, 480, 230});
    // A floating position counts from the parent's corner and ignores its inset: 100 + 180 = 280
    // and 50 + 140 = 190.
    EXPECT_EQ(w.Pos(u"yes"), (tagUIRect{280, 190, 360, 220}));
    // Floating controls take no room in the stack, so flow gets the full width inside the inset of
    // 3.
    EXPECT_EQ(w.Pos(u"flow"), (tagUIRect{103, 53, 477, 93}));
    // A floating control moved by the program stays where it was put through later layouts.
    w.Find(u"yes")->SetPos(w.Pos(u"no"));
    w.manager->NeedUpdate();
    w.manager->UpdateLayout(tagUIRect{100, 50, 480, 230});
    // SetPos takes window coordinates, as GetPos returns them. If a later layout added the
    // parent's corner again, the button would end up at 480, 240.
    EXPECT_EQ(w.Pos(u"yes"), (tagUIRect{380, 190, 460, 220}));
}

TEST(Layout, TabLayoutShowsOnlyTheSelectedPage) {
    tagLaidOut w = Build(u"<TabLayout name='tab' selectedid='1'>"
                         u"  <Control name='p0'/><Control name='p1'/><Control name='p2'/>"
                         u"</TabLayout>",
                         tagUIRect{0, 0, 200, 100});
    auto* tab = static_cast<CTabLayoutUI*>(w.Find(u"tab"));
    EXPECT_EQ(tab->GetCurSel(), 1);
    EXPECT_FALSE(w.Find(u"p0")->IsVisible());
    EXPECT_TRUE(w.Find(u"p1")->IsVisible());
    // The selected page fills the whole tab layout; the other pages take no share of it.
    EXPECT_EQ(w.Pos(u"p1"), (tagUIRect{0, 0, 200, 100}));
    EXPECT_TRUE(tab->SelectItem(2));
    EXPECT_FALSE(w.Find(u"p1")->IsVisible());
    EXPECT_TRUE(w.Find(u"p2")->IsVisible());
    // With three pages the last index is 2. An index past it is refused and the selection stays as
    // it was.
    EXPECT_FALSE(tab->SelectItem(3));
    EXPECT_EQ(tab->GetCurSel(), 2);
}

TEST(Layout, ScrollBarAppearsWhenContentIsTallerAndNarrowsTheContent) {
    tagLaidOut w = Build(u"<VerticalLayout name='box' vscrollbar='true'>"
                         u"  <Control name='a' height='60'/><Control name='b' height='60'/>"
                         u"</VerticalLayout>",
                         tagUIRect{0, 0, 100, 100});
    auto* box = static_cast<CContainerUI*>(w.Find(u"box"));
    ASSERT_NE(box->GetVerticalScrollBar(), nullptr);
    EXPECT_TRUE(box->GetVerticalScrollBar()->IsVisible());
    // Two controls of 60 make 120 in a height of 100, so 20 can be scrolled. The bar takes 16 of
    // the width, which leaves 84 for the content.
    EXPECT_EQ(box->GetScrollRange().cy, 20);
    EXPECT_EQ(w.Pos(u"a"), (tagUIRect{0, 0, 84, 60}));
    // A position past the end is cut to the range of 20. The children move at once, without
    // another layout pass: b goes from 60 to 40.
    box->SetScrollPos(tagUISize{0, 500});
    EXPECT_EQ(box->GetScrollPos().cy, 20);
    EXPECT_EQ(w.Pos(u"b"), (tagUIRect{0, 40, 84, 100}));
    // Once the content fits again the bar goes and the content takes the full width.
    w.Find(u"b")->SetVisible(false);
    w.manager->UpdateLayout(tagUIRect{0, 0, 100, 100});
    EXPECT_FALSE(box->GetVerticalScrollBar()->IsVisible());
    // Without a range the old offset of 20 must fall back to 0, or a would stay shifted out of
    // view.
    EXPECT_EQ(box->GetScrollPos().cy, 0);
    EXPECT_EQ(w.Pos(u"a"), (tagUIRect{0, 0, 100, 60}));
}

TEST(Layout, ListPlacesRowsUnderItsHeaderColumnsAndTilesInTileMode) {
    tagLaidOut w = Build(u"<List name='list' vscrollbar='true'>"
                         u"  <ListHeader height='24'>"
                         u"    <ListHeaderItem name='h0' width='120' text='Name'/>"
                         u"    <ListHeaderItem name='h1' width='80' text='Size'/>"
                         u"  </ListHeader>"
                         u"</List>",
                         tagUIRect{0, 0, 316, 224});
    auto* list = static_cast<CListUI*>(w.Find(u"list"));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 7; ++i) {
        auto* row = new CListTextElementUI;
        row->SetFixedHeight(22);
        // The index is the column, in the order of the header items.
        row->SetText(0, u"file");
        row->SetText(1, u"1 KB");
        ASSERT_TRUE(list->Add(row));
    }
    w.manager->UpdateLayout(tagUIRect{0, 0, 316, 224});
    // The header is a child in the layout text but does not count as a row.
    EXPECT_EQ(list->GetCount(), 7);
    EXPECT_EQ(list->GetHeader()->GetPos(), (tagUIRect{0, 0, 316, 24}));
    EXPECT_EQ(list->GetItemAt(0)->GetPos(), (tagUIRect{0, 24, 316, 46}));
    // Row 6 starts at 24 + 6 * 22 = 156. All rows end at 178, within the 224 available, so no bar
    // appears and rows keep the full width.
    EXPECT_EQ(list->GetItemAt(6)->GetPos(), (tagUIRect{0, 156, 316, 178}));
    const tagListInfoUI& info = list->GetListInfo();
    // Column edges come from the header items' widths: 120, then 120 + 80 = 200. The rows
    // themselves reach further, to 316.
    ASSERT_EQ(info.columns, 2);
    EXPECT_EQ(info.columnRects[1].left, 120);
    EXPECT_EQ(info.columnRects[1].right, 200);

    // Tiles of 150 x 142: two fit in 316 pixels less the scroll bar, so seven make four rows.
    list->GetHeader()->SetVisible(false);
    list->SetTileMode(true);
    for (int i = 0; i < list->GetCount(); ++i) {
        list->GetItemAt(i)->SetFixedWidth(150);
        list->GetItemAt(i)->SetFixedHeight(142);
    }
    w.manager->UpdateLayout(tagUIRect{0, 0, 316, 224});
    EXPECT_EQ(list->GetItemAt(0)->GetPos(), (tagUIRect{0, 0, 150, 142}));
    EXPECT_EQ(list->GetItemAt(1)->GetPos(), (tagUIRect{150, 0, 300, 142}));
    EXPECT_EQ(list->GetItemAt(2)->GetPos(), (tagUIRect{0, 142, 150, 284}));
    EXPECT_EQ(list->GetScrollRange().cy, 4 * 142 - 224);
    // Scrolling goes just as far as needed: tile 6 lies in the last line, so its bottom meets the
    // lower edge of the list at 224.
    list->EnsureVisible(6);
    EXPECT_EQ(list->GetItemAt(6)->GetPos().bottom, 224);
}
