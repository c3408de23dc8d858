// The filter trees' models: check propagation, the checked and selected keys of each tree, the labels
// and counts of the date and type trees, sorted insertion into the view, and emptying.
#include "ui/results/PathTreeModel.h"
#include "ui/results/TimeTreeModel.h"
#include "ui/results/TypeTreeModel.h"

#include "UiTestTexts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

/// A view that keeps what the model showed: each node's label, box and place among its siblings.
class CRecordingView : public ITreeView {
public:
    struct Node {
        std::string label;
        bool checked = false;
        uintptr_t parent = 0;
        std::vector<uintptr_t> children;
    };
    // Nodes are kept by the id that InsertNode returned; the model stores that id in m_Item, which
    // is how later calls find the node again.
    std::map<uintptr_t, Node> nodes;
    std::vector<uintptr_t> top;
    // Ids start at 1 because InsertNode returns 0 for a failure, and a parent of 0 marks a
    // top-level node.
    uintptr_t next = 1;
    uintptr_t selected = 0;
    std::vector<uintptr_t> expanded;
    int failAfter = -1; ///< insertions that succeed before every further one fails

    uintptr_t InsertNode(CTreeCacheNode& node, CTreeCacheNode* parent, CTreeCacheNode* after) override {
        // With 2, two insertions count down to 0 and every later one fails; -1 passes both tests
        // and so never fails.
        if (failAfter == 0)
            return 0;
        if (failAfter > 0)
            --failAfter;
        const uintptr_t id = next++;
        std::vector<uintptr_t>& siblings = parent ? nodes[parent->m_Item].children : top;
        auto at = siblings.begin();
        // A null `after` means first among the siblings; otherwise the node goes directly behind
        // `after`. The view does no sorting, so the order in Dump is the one the model asked for.
        if (after)
            at = std::find(siblings.begin(), siblings.end(), after->m_Item) + 1;
        siblings.insert(at, id);
        nodes[id] = {node.GetLabel().ToUtf8(), node.m_Checked, parent ? parent->m_Item : 0, {}};
        return id;
    }
    void SetNodeLabel(CTreeCacheNode& node) override { nodes[node.m_Item].label = node.GetLabel().ToUtf8(); }
    void SetNodeCheck(CTreeCacheNode& node) override { nodes[node.m_Item].checked = node.m_Checked; }
    void ExpandNode(CTreeCacheNode& node) override { expanded.push_back(node.m_Item); }
    void SelectNode(CTreeCacheNode& node) override { selected = node.m_Item; }
    // Selection, expansion records and the id counter stay as they are, so ids from before the
    // emptying are not handed out again.
    void DeleteAllViewNodes() override {
        nodes.clear();
        top.clear();
    }
    /// The tree as "label[*]" lines, children indented, in the view's order.
    std::string Dump() const {
        std::string out;
        DumpLevel(top, 0, &out);
        return out;
    }

private:
    void DumpLevel(const std::vector<uintptr_t>& level, int depth, std::string* out) const {
        for (uintptr_t id : level) {
            // at() throws for an id without a node, so a broken child list fails the test instead
            // of printing an empty line.
            const Node& n = nodes.at(id);
            *out += std::string(static_cast<size_t>(depth) * 2, ' ') + n.label + (n.checked ? "*" : "") + "\n";
            DumpLevel(n.children, depth + 1, out);
        }
    }
};

// Walks down from the root by stored name, not by label: a day is found as "06-20" although it is
// shown as "06月20日(1)". Once a name is missing the result stays null, which lets a test check for
// absence.
CTreeCacheNode* Path(CCheckTreeModel& tree, std::initializer_list<const char16_t*> names) {
    CTreeCacheNode* node = &tree.GetRootNode();
    for (const char16_t* name : names) {
        node = node ? node->FindChild(name) : nullptr;
    }
    return node;
}

std::vector<std::string> Utf8(const tagFilterKeys& keys) {
    std::vector<std::string> out;
    for (const CString& key : keys.m_Keys)
        out.push_back(key.ToUtf8());
    return out;
}

} // namespace

TEST(PathTree, AddPathBuildsDrivesFoldersAndRootFilesInSortedOrder) {
    // Labels such as 根目录 come from the global text cache, so it has to be filled before the tree
    // builds its nodes. The destructor puts the previous texts back for the next test.
    CCachedTextsForTest texts;
    CRecordingView view;
    CPathTreeModel tree;
    tree.SetView(&view);
    EXPECT_TRUE(tree.AddPath(u"C:\\a\\b\\", true));
    EXPECT_EQ(view.Dump(), "C:*\n  a*\n    b*\n");
    EXPECT_EQ(view.expanded.size(), 1u);
    // The first fill also makes the drive the selected node, which later tests rely on when they
    // expect no selected keys.
    EXPECT_EQ(view.selected, Path(tree, {u"C:"})->m_Item);
    EXPECT_EQ(tree.GetLastChangedItem(), tree.GetFirstTopLevel());
    // An unchecked file below a ticked folder: only the new node takes its state.
    EXPECT_TRUE(tree.AddPath(u"C:\\a\\c\\", false));
    EXPECT_TRUE(tree.AddPath(u"C:\\", false));
    // The root-files node already exists and keeps its unticked state; adding it again with true
    // neither ticks it nor creates a second one.
    EXPECT_TRUE(tree.AddPath(u"C:\\", true));
    // The drive is matched without regard to case, so this lands below the existing "C:".
    EXPECT_TRUE(tree.AddPath(u"c:\\Z\\", true));
    EXPECT_TRUE(tree.AddPath(u"C:\\B\\", true));
    // Siblings are sorted by character code, which puts B and Z before a. The root-files node is
    // pinned ahead of them all, although its first character has a higher code than any Latin
    // letter.
    EXPECT_EQ(view.Dump(), "C:*\n  根目录\n  B*\n  Z*\n  a*\n    b*\n    c\n");
    EXPECT_EQ(Path(tree, {u"C:", u"a", u"b"})->m_Key, u"C:\\a\\b\\");
    EXPECT_EQ(Path(tree, {u"C:"})->FindPinnedChild(u"根目录")->m_Key, u"C:\\根目录");
    EXPECT_FALSE(tree.AddPath(u"", true));
}

TEST(PathTree, LostPartitionPathsGetALabelledTopNode) {
    CCachedTextsForTest texts;
    CRecordingView view;
    CPathTreeModel tree;
    tree.SetView(&view);
    tree.SetEmptyDriveLabel(u"分区1");
    // A path that starts with a backslash has an empty drive name. The node keeps that empty name
    // for lookups and keys, and only its label shows the text set above.
    EXPECT_TRUE(tree.AddPath(u"\\a\\", true));
    EXPECT_TRUE(tree.AddPath(u"\\", true));
    EXPECT_EQ(view.Dump(), "分区1*\n  根目录*\n  a*\n");
    EXPECT_EQ(Path(tree, {u"", u"a"})->m_Key, u"\\a\\");
    EXPECT_EQ(Path(tree, {u""})->FindPinnedChild(u"根目录")->m_Key, u"\\根目录");
}

TEST(PathTree, CheckedKeysFollowTheTicks) {
    CCachedTextsForTest texts;
    CPathTreeModel tree;
    tree.AddPath(u"C:\\a\\b\\", false);
    tree.AddPath(u"C:\\a\\c\\", false);
    tree.AddPath(u"C:\\d\\", false);
    tagFilterKeys keys;
    // Right after the first fill: the sentinel of the top node's state.
    tree.GetCheckedKeys(&keys);
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"Telquaris_UNCHECKALL"}));
    EXPECT_EQ(keys.m_Kind, EFilterKind::kFolder);

    // ToggleBox returns the new state of the box, so true means that the node is now ticked.
    EXPECT_TRUE(tree.ToggleBox(Path(tree, {u"C:", u"a", u"b"})));
    tree.GetCheckedKeys(&keys);
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"C:\\a\\b\\"}));
    // The sibling c is still unticked, so the tick does not climb to a.
    EXPECT_FALSE(Path(tree, {u"C:", u"a"})->m_Checked);

    EXPECT_TRUE(tree.ToggleBox(Path(tree, {u"C:", u"a"})));
    EXPECT_TRUE(Path(tree, {u"C:", u"a", u"c"})->m_Checked);
    tree.GetCheckedKeys(&keys);
    // Ticking a folder ticks its subtree, and the folder's own key is listed with those of its
    // children. The order is part of the expectation: a's key stands between the keys of b and c.
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"C:\\a\\b\\", "C:\\a\\", "C:\\a\\c\\"}));
    CString last;
    EXPECT_TRUE(tree.GetLastChangedKey(&last));
    EXPECT_EQ(last, u"C:\\a\\");
    EXPECT_FALSE(tree.IsLastChangedRoot());

    EXPECT_TRUE(tree.ToggleBox(Path(tree, {u"C:"})));
    tree.GetCheckedKeys(&keys);
    // With a single drive and everything below it ticked, one sentinel replaces the list of
    // folders.
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"Telquaris_CHECKALL"}));
    EXPECT_TRUE(tree.IsLastChangedRoot());
    // A top-level node has no filter key of its own, so the call fails and IsLastChangedRoot has
    // to be asked instead.
    EXPECT_FALSE(tree.GetLastChangedKey(&last));

    // Every leaf unticked: the sentinel that lets nothing through.
    tree.ToggleBox(Path(tree, {u"C:", u"a"}));
    tree.ToggleBox(Path(tree, {u"C:", u"d"}));
    tree.GetCheckedKeys(&keys);
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"Telquaris_UNCHECKALL"}));
}

TEST(PathTree, TwoDrivesAreCheckedOneByOne) {
    CCachedTextsForTest texts;
    CPathTreeModel tree;
    tree.AddPath(u"C:\\a\\", false);
    tree.AddPath(u"D:\\b\\", false);
    tree.ToggleBox(Path(tree, {u"C:"}));
    tagFilterKeys keys;
    tree.GetCheckedKeys(&keys);
    // The ticked drive adds no key; only its folder does.
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"C:\\a\\"}));
    tree.ToggleBox(Path(tree, {u"D:", u"b"}));
    tree.GetCheckedKeys(&keys);
    // Everything is ticked now, yet with two drives the folders are listed one by one instead of
    // the CHECKALL sentinel.
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"C:\\a\\", "D:\\b\\"}));
}

TEST(PathTree, SelectedKeys) {
    CCachedTextsForTest texts;
    CPathTreeModel tree;
    tree.AddPath(u"C:\\a\\b\\", true);
    tagFilterKeys keys;
    EXPECT_FALSE(tree.GetSelectedKeys(&keys)); // the drive is the caret after the fill
    // Clicking a label moves the selection and leaves the ticks alone; the selected keys follow
    // the selection only.
    EXPECT_TRUE(tree.ClickLabel(Path(tree, {u"C:", u"a"})));
    EXPECT_TRUE(tree.GetSelectedKeys(&keys));
    // Only the clicked folder's key is returned, although b lies below it.
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"C:\\a\\"}));
    EXPECT_EQ(keys.m_Role, EKeyRole::kVisibility);
    tree.ClickLabel(Path(tree, {u"C:"}));
    EXPECT_FALSE(tree.GetSelectedKeys(&keys));
}

TEST(CheckTree, PropagationDownAndUp) {
    CCachedTextsForTest texts;
    CRecordingView view;
    CPathTreeModel tree;
    tree.SetView(&view);
    tree.AddPath(u"C:\\a\\x\\", true);
    tree.AddPath(u"C:\\a\\y\\deep\\", true);
    tree.AddPath(u"C:\\b\\", true);
    // Unticking a deep leaf unticks every ancestor and leaves the siblings alone.
    EXPECT_FALSE(tree.ToggleBox(Path(tree, {u"C:", u"a", u"y", u"deep"})));
    EXPECT_EQ(view.Dump(), "C:\n  a\n    x*\n    y\n      deep\n  b*\n");
    // Ticking the last unticked child ticks its parents as far as they become full.
    EXPECT_TRUE(tree.ToggleBox(Path(tree, {u"C:", u"a", u"y"})));
    EXPECT_EQ(view.Dump(), "C:*\n  a*\n    x*\n    y*\n      deep*\n  b*\n");
    // Unticking a node unticks its whole subtree.
    EXPECT_FALSE(tree.ToggleBox(Path(tree, {u"C:", u"a"})));
    EXPECT_EQ(view.Dump(), "C:\n  a\n    x\n    y\n      deep\n  b*\n");
}

TEST(CheckTree, EmptyingClearsTheRememberedNodes) {
    CCachedTextsForTest texts;
    CRecordingView view;
    CPathTreeModel tree;
    tree.SetView(&view);
    tree.AddPath(u"C:\\a\\", true);
    tree.ToggleBox(Path(tree, {u"C:", u"a"}));
    tree.ClickLabel(Path(tree, {u"C:", u"a"}));
    // The model remembers the last changed, the selected and the caret node by pointer. All three
    // must be cleared along with the nodes, or they would point at freed memory.
    tree.DeleteAllNodes();
    EXPECT_EQ(tree.GetLastChangedItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetCaret(), nullptr);
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(view.Dump(), "");
    tagFilterKeys keys;
    tree.GetCheckedKeys(&keys);
    // An empty tree gives the sentinel that lets nothing through, not an empty key list.
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"Telquaris_UNCHECKALL"}));
    EXPECT_FALSE(tree.GetSelectedKeys(&keys));
    // Filling again starts a fresh tree.
    EXPECT_TRUE(tree.AddPath(u"D:\\z\\", true));
    EXPECT_EQ(view.Dump(), "D:*\n  z*\n");
}

TEST(CheckTree, ANodeTheViewCannotShowIsNotAdded) {
    CCachedTextsForTest texts;
    CRecordingView view;
    CPathTreeModel tree;
    tree.SetView(&view);
    view.failAfter = 2;
    // C: and a use up the two insertions, b fails, and c is not tried under a missing parent. The
    // call still reports success, and the tree keeps the part that could be shown.
    EXPECT_TRUE(tree.AddPath(u"C:\\a\\b\\c\\", true));
    EXPECT_EQ(view.Dump(), "C:*\n  a*\n");
    EXPECT_EQ(Path(tree, {u"C:", u"a", u"b"}), nullptr);
}

TEST(TimeTree, LabelsCountsAndKeys) {
    CCachedTextsForTest texts;
    CRecordingView view;
    CTimeTreeModel tree;
    tree.SetView(&view);
    EXPECT_TRUE(tree.AddTime(u"2015-06-20  10:30", true));
    EXPECT_TRUE(tree.AddTime(u"2015-06-21  11:00", true));
    EXPECT_TRUE(tree.AddTime(u"2014-01-02  08:00", true));
    // The counts are compared after FlushLabels, which brings the labels in the view up to date
    // with the counts in the model.
    tree.FlushLabels();
    EXPECT_EQ(view.Dump(), "所有日期(3)*\n  2014(1)*\n    01月02日(1)*\n  2015(2)*\n    06月20日(1)*\n    06月21日(1)*\n");
    // A second time on a known day adds no node but raises the count on all three levels: 3 to 4
    // in total, 2 to 3 for the year, 1 to 2 for the day.
    EXPECT_TRUE(tree.AddTime(u"2015-06-20  23:59", true));
    tree.FlushLabels();
    EXPECT_EQ(view.Dump(), "所有日期(4)*\n  2014(1)*\n    01月02日(1)*\n  2015(3)*\n    06月20日(2)*\n    06月21日(1)*\n");
    // A text too short for a full date, or one with other separators, is refused.
    EXPECT_FALSE(tree.AddTime(u"2015", true));
    EXPECT_FALSE(tree.AddTime(u"2015/06/20", true));

    tagFilterKeys keys;
    // The top node stands for all dates and gives no selected key, just as a drive does in the
    // path tree.
    EXPECT_FALSE(tree.GetSelectedKeys(&keys));
    tree.ClickLabel(Path(tree, {u"所有日期", u"2015"}));
    EXPECT_TRUE(tree.GetSelectedKeys(&keys));
    // A year's key is the bare year and a day's key the full date, so the length of a key shows
    // which level was clicked.
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"2015"}));
    tree.ClickLabel(Path(tree, {u"所有日期", u"2015", u"06-20"}));
    EXPECT_TRUE(tree.GetSelectedKeys(&keys));
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"2015-06-20"}));

    tree.ToggleBox(Path(tree, {u"所有日期", u"2015", u"06-21"}));
    tree.GetCheckedKeys(&keys);
    // The year 2014 is still ticked but adds no key of its own; only ticked days are listed.
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"2014-01-02", "2015-06-20"}));
    EXPECT_EQ(keys.m_Kind, EFilterKind::kDate);
}

TEST(TimeTree, ADateFormatThatDoesNotFitStillGivesDistinctDays) {
    CCachedTextsForTest texts;
    // The format expects two strings, and this one asks for numbers. The label then falls back to
    // the month-day name, so two days still look different. The destructor of `texts` undoes this
    // change as well.
    g_LangTextCache.DateFormat = u"%d/%d";
    CTimeTreeModel tree;
    tree.AddTime(u"2015-06-20  10:30", true);
    tree.AddTime(u"2015-07-01  10:30", true);
    // No view is set here: the model keeps names, counts and keys by itself, and GetLabel already
    // includes the count.
    EXPECT_EQ(Path(tree, {u"所有日期", u"2015", u"06-20"})->GetLabel(), u"06-20(1)");
    EXPECT_EQ(Path(tree, {u"所有日期", u"2015", u"07-01"})->m_Key, u"2015-07-01");
}

TEST(TypeTree, CategoriesExtensionsAndCounts) {
    CCachedTextsForTest texts;
    CRecordingView view;
    CTypeTreeModel tree;
    tree.SetView(&view);
    for (const char16_t* ext : {u"jpg", u"png", u"jpg", u"unknow"})
        EXPECT_TRUE(tree.AddExtension(ext, false));
    tree.FlushLabels();
    // The extension "unknow" goes into the category for other files. 其他 comes before 图片 by
    // character code, and the repeated jpg raises its count to 2 instead of adding a node.
    EXPECT_EQ(view.Dump(), "所有类型(4)\n  其他(1)\n    unknow(1)\n  图片(3)\n    jpg(2)\n    png(1)\n");

    tagFilterKeys keys;
    CTreeCacheNode* pictures = Path(tree, {u"所有类型", u"图片"});
    tree.ToggleBox(Path(tree, {u"所有类型", u"图片", u"png"}));
    tree.ClickLabel(pictures);
    EXPECT_TRUE(tree.GetSelectedKeys(&keys)); // every extension of the category, ticked or not
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"jpg", "png"}));

    // Only png was ticked, so the category was still unticked and this toggle ticks it together
    // with jpg.
    tree.ToggleBox(pictures);
    CString last;
    EXPECT_TRUE(tree.GetLastChangedKey(&last));
    // The last changed key can be a category's name, while the checked keys below list only
    // extensions.
    EXPECT_EQ(last, u"图片");
    tree.GetCheckedKeys(&keys);
    EXPECT_EQ(Utf8(keys), (std::vector<std::string>{"jpg", "png"}));
    EXPECT_EQ(keys.m_Kind, EFilterKind::kType);
}

TEST(TreeModels, BatchAddsTickEveryItemAndCountAsSingleAdds) {
    CCachedTextsForTest texts;
    CRecordingView typeView, timeView, pathView;
    CTypeTreeModel types;
    types.SetView(&typeView);
    types.AddExtensions({u"jpg", u"png", u"jpg"});
    types.FlushLabels();
    EXPECT_EQ(typeView.Dump(), "所有类型(3)*\n  图片(3)*\n    jpg(2)*\n    png(1)*\n");
    CTimeTreeModel times;
    times.SetView(&timeView);
    // The text that is not a time is skipped without stopping the batch, so the two valid ones are
    // counted.
    times.AddTimes({u"2015-06-20  10:30", u"not a time", u"2015-06-20  11:30"});
    times.FlushLabels();
    EXPECT_EQ(timeView.Dump(), "所有日期(2)*\n  2015(2)*\n    06月20日(2)*\n");
    CPathTreeModel paths;
    paths.SetView(&pathView);
    // The second path extends the branch made by the first, so a appears only once.
    paths.AddPaths({u"C:\\a\\", u"C:\\a\\b\\"});
    EXPECT_EQ(pathView.Dump(), "C:*\n  a*\n    b*\n");
}
