// The path list's tree: where rows go, which are shown, and how the boxes tick.
#include "ui/PathListUI.h"

#include <gtest/gtest.h>

namespace {

// Drives the path list through its tree and reads the result back from the rows. The list is flat:
// each row's tag points to its node, the node's m_Row points back, and a parent's row is followed
// by its whole subtree. Closing a branch hides rows but does not remove them, and the tick is read
// from the row's text. The wheel helper is tested apart from the list: Wheel adds momentum, and
// Tick turns it into moves until it runs out.
std::vector<CString> VisibleTexts(CPathListUI& list) {
    std::vector<CString> out;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItemAt(i)->IsVisible())
            out.push_back(reinterpret_cast<tagPathNode*>(list.GetItemAt(i)->GetTag())->m_Text);
    return out;
}

std::vector<CString> Texts(std::initializer_list<const char16_t*> texts) {
    std::vector<CString> out;
    for (const char16_t* t : texts)
        out.push_back(t);
    return out;
}

// The tick is read from the row's markup, so the node must have a row; the tree's root has none.
bool Ticked(const tagPathNode* n) { return IsPathRowTicked(n->m_Row->GetText()); }

} // namespace

TEST(PathListUI, RowTextsIndentAndPickTheirFrames) {
    tagPathNode top;
    top.m_Level = 0;
    top.m_Text = u"C:";
    // The node's expanded and leaf flags are left at their defaults, which gives frame 1, an open
    // top-level branch.
    EXPECT_EQ(MakePathRowText(top, false),
              CString(u"<x 6><x 8><i control/checkbox3.png 8 0><a><i control/tree_expand.png 6 1></a>C:"));
    tagPathNode deep;
    deep.m_Level = 2;
    deep.m_Expanded = false;
    deep.m_Text = u"Photos";
    // Each level adds one <x 10> gap, so level 2 has two. The tick moves the box from frame 0 to
    // 4, and a closed branch below the top takes expander frame 2.
    EXPECT_EQ(MakePathRowText(deep, true), CString(u"<x 6><x 10><x 10><x 8><i control/checkbox3.png 8 4>"
                                                   u"<a><i control/tree_expand.png 6 2></a>Photos"));
    // Branches use 0 and 1 at the top level and 2 and 3 below it, closed before open. Leaves use 4
    // at the top and 5 below, and the leaf flag wins over the expanded one, as the fifth row
    // shows.
    static const struct {
        int m_Level;
        bool m_Expanded, m_Leaf;
        int m_Frame;
    } kFrames[] = {{0, false, false, 0}, {0, true, false, 1}, {1, false, false, 2},
                   {3, true, false, 3},  {0, true, true, 4},  {1, false, true, 5}};
    for (const auto& c : kFrames) {
        tagPathNode n;
        n.m_Level = c.m_Level;
        n.m_Expanded = c.m_Expanded;
        n.m_Leaf = c.m_Leaf;
        EXPECT_EQ(PathExpanderFrame(n), c.m_Frame) << c.m_Level << c.m_Expanded << c.m_Leaf;
    }
}

TEST(PathListUI, RowsFollowTheirParentsSubtree) {
    CPathListUI list;
    tagPathNode* c = list.AddNode(u"C:", nullptr, false);
    tagPathNode* d = list.AddNode(u"D:", nullptr, false);
    // Added after "D:", yet its row goes in before it, at the end of the subtree of "C:".
    tagPathNode* users = list.AddNode(u"Users", c, false);
    tagPathNode* windows = list.AddNode(u"Windows", c, false);
    tagPathNode* anna = list.AddNode(u"anna", users, true);
    ASSERT_TRUE(c && d && users && windows && anna);
    std::vector<CString> order;
    for (int i = 0; i < list.GetCount(); ++i)
        order.push_back(reinterpret_cast<tagPathNode*>(list.GetItemAt(i)->GetTag())->m_Text);
    EXPECT_EQ(order, Texts({u"C:", u"Users", u"anna", u"Windows", u"D:"}));
    EXPECT_EQ(users->m_Level, 1);
    // A new top-level branch starts open, a deeper one closed.
    EXPECT_FALSE(users->m_Expanded);
    EXPECT_TRUE(c->m_Expanded);
    // "anna" went under the closed branch "Users": hidden until it opens.
    EXPECT_EQ(VisibleTexts(list), Texts({u"C:", u"Users", u"Windows", u"D:"}));
    list.SetChildVisible(users, true);
    EXPECT_EQ(VisibleTexts(list), Texts({u"C:", u"Users", u"anna", u"Windows", u"D:"}));
    EXPECT_NE(users->m_Row->GetText().Find(CString(u"tree_expand.png 6 3")), -1);
    int left = 0, right = 0;
    list.GetExpanderRange(anna, &left, &right);
    // The gaps of a level 2 row add up to 6 + 10 + 10 + 8 = 34, and the tick box fills the rest up
    // to 50.
    EXPECT_EQ(left, 50);
    EXPECT_EQ(right, 74);
    list.GetExpanderRange(list.GetRoot(), &left, &right);
    // The root has no row to click on, so its range ends at 0.
    EXPECT_EQ(right, 0);
}

TEST(PathListUI, ClosingHidesEverythingBelowAndReopeningShowsOnlyOpenBranches) {
    CPathListUI list;
    tagPathNode* c = list.AddNode(u"C:", nullptr, false);
    tagPathNode* a = list.AddNode(u"a", c, false);
    tagPathNode* b = list.AddNode(u"b", c, false);
    list.AddNode(u"a1", a, true);
    list.AddNode(u"b1", b, true);
    list.SetChildVisible(a, true);
    // Hides the grandchildren too but leaves each branch's own open flag alone, which is what lets
    // the reopening below restore "a1" and keep "b1" hidden.
    list.SetChildVisible(c, false);
    EXPECT_EQ(VisibleTexts(list), Texts({u"C:"}));
    list.SetChildVisible(c, true);
    // "a" stayed open, "b" closed.
    EXPECT_EQ(VisibleTexts(list), Texts({u"C:", u"a", u"a1", u"b"}));
}

TEST(PathListUI, TickingUnticksDescendantsAndTicksAncestors) {
    CPathListUI list;
    tagPathNode* c = list.AddNode(u"C:", nullptr, false);
    tagPathNode* mid = list.AddNode(u"mid", c, false);
    tagPathNode* low = list.AddNode(u"low", mid, false);
    tagPathNode* leaf = list.AddNode(u"leaf", low, true);
    list.ToggleCheck(leaf);
    EXPECT_TRUE(Ticked(leaf) && Ticked(low) && Ticked(mid) && Ticked(c));
    // Unticking clears everything below and leaves the ancestors ticked. Ticking the same row
    // again does not bring its descendants back.
    list.ToggleCheck(mid);
    EXPECT_FALSE(Ticked(mid));
    EXPECT_FALSE(Ticked(low) || Ticked(leaf));
    EXPECT_TRUE(Ticked(c));
    list.ToggleCheck(mid);
    EXPECT_TRUE(Ticked(mid) && Ticked(c));
    EXPECT_FALSE(Ticked(low) || Ticked(leaf));
    list.ToggleCheck(nullptr);
}

TEST(PathListUI, RemovingANodeRemovesItsSubtreeAndForeignRowsAreRefused) {
    CPathListUI list;
    tagPathNode* c = list.AddNode(u"C:", nullptr, false);
    tagPathNode* d = list.AddNode(u"D:", nullptr, false);
    for (const char16_t* name : {u"x", u"y", u"z"})
        list.AddNode(name, c, true);
    ASSERT_EQ(list.GetCount(), 5);
    // Takes "C:" and its three children, leaving one row of five. The parent must drop its pointer
    // as well, or the tree would still refer to a deleted node.
    list.RemoveNode(c);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetRoot()->m_Children, std::vector<tagPathNode*>{d});
    // The root and null are ignored, so the remaining row stays.
    list.RemoveNode(list.GetRoot());
    list.RemoveNode(nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    // The tree's own kind of row cannot be slipped in or out past the tree.
    EXPECT_FALSE(list.Remove(d->m_Row));
    EXPECT_FALSE(list.RemoveAt(0));
    auto* stray = new DuiLib::CListLabelElementUI;
    EXPECT_FALSE(list.Add(stray));
    EXPECT_FALSE(list.AddAt(stray, 0));
    // A refused row still belongs to the caller.
    delete stray;
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.GetRoot()->m_Children.empty());
    EXPECT_NE(list.AddNode(u"E:", nullptr, false), nullptr);
}

TEST(PathListUI, WheelBurstsAccelerateAndStopAtTheEnds) {
    CSmoothWheel wheel;
    // False means down and gives a negative delta, although the moves Tick reports for it are
    // positive.
    wheel.Wheel(false);
    EXPECT_EQ(wheel.Delta(), -8);
    EXPECT_EQ(wheel.StepsLeft(), 5 * 2); // 5 x the integer square root of 8
    int last = 0;
    for (int i = 0; i < 20; ++i) {
        wheel.Wheel(false);
        EXPECT_LE(wheel.Delta(), last);
        last = wheel.Delta();
    }
    // The delta stops at 100 in size, where the step count is 5 * 10 = 50.
    EXPECT_EQ(wheel.Delta(), -100);
    EXPECT_EQ(wheel.StepsLeft(), 50);
    // Down moves the position down, ever less, until the steps run out.
    int position = 0, move = 0, previous = 1000;
    ASSERT_TRUE(wheel.Tick(position, 5000, &move));
    EXPECT_GT(move, 0);
    // Tick only reports the move; adding it to the position is left to the caller.
    while (wheel.Tick(position, 5000, &move)) {
        EXPECT_LE(move, previous);
        previous = move;
        position += move;
    }
    EXPECT_EQ(wheel.StepsLeft(), 0);
    EXPECT_EQ(wheel.Delta(), 0);
    // At the top, a wheel step up ends at once; against the running direction it turns by 12.
    wheel.Wheel(true);
    EXPECT_EQ(wheel.Delta(), 8);
    EXPECT_FALSE(wheel.Tick(0, 5000, &move));
    // The tick at the top cleared the delta, so this step starts from rest at -8. The opposite
    // step then adds 12 instead of 8 and leaves 4.
    wheel.Wheel(false);
    wheel.Wheel(true);
    EXPECT_EQ(wheel.Delta(), -8 + 12);
    // At the bottom, a step down ends at once too.
    CSmoothWheel down;
    down.Wheel(false);
    EXPECT_FALSE(down.Tick(5000, 5000, &move));
}
