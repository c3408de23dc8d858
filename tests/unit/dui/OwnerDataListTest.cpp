// The owner-data list: rows without controls, filtering, range selection, painting what is in sight.
#include "dui/controls/list/ListRowSetUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"

#include "RecordingRender.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace DuiLib;

namespace {

// The owner: it remembers which rows it was asked to draw, and takes presses in a check zone at
// the left of each row, as the result rows do.
class CRowSource : public IListDataSourceUI, public INotifyUI {
public:
    void PaintRow(CListUI&, IRenderUI&, int row, const tagUIRect& rect, uint32_t state) override {
        painted.push_back(row);
        states[row] = state;
        lastRect = rect;
    }
    bool OnRowEvent(CListUI&, int row, const tagUIRect& rect, const tagEventUI& event) override {
        if (event.type != EUIEvent::kButtonDown || event.point.x >= rect.left + 18)
            return false;
        checked.insert(row);
        return true;
    }
    void Notify(tagNotifyUI& msg) override {
        if (msg.type != notify::kWindowInit && msg.type != notify::kSetFocus && msg.type != notify::kKillFocus)
            seen.push_back(msg.type.ToUtf8() + ":" + std::to_string(static_cast<intptr_t>(msg.wParam)));
    }

    std::vector<int> painted;
    std::map<int, uint32_t> states;
    tagUIRect lastRect;
    std::set<int> checked;
    std::vector<std::string> seen;
};

struct tagListWindow {
    explicit tagListWindow(int rows, tagUIRect client = tagUIRect{0, 0, 400, 300}) {
        manager.Init(nullptr);
        CDialogBuilder builder;
        CControlUI* root =
            builder.CreateFromText(u"<List name='list' vscrollbar='true' header='hidden'/>", u"list.xml", nullptr, &manager);
        EXPECT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
        manager.AttachDialog(root);
        manager.AddNotifier(&source);
        list = static_cast<CListUI*>(manager.FindControl(u"list"));
        list->SetOwnerData(&source);
        list->SetRowCount(rows);
        manager.UpdateLayout(client);
    }
    std::vector<int> Paint() {
        source.painted.clear();
        CRecordingRender render;
        manager.Paint(render, manager.GetClientRect());
        return source.painted;
    }
    tagUIPoint RowPoint(int row, int dx = 40) {
        const tagUIRect r = list->GetRowRect(row);
        return tagUIPoint{r.left + dx, (r.top + r.bottom) / 2};
    }
    void Click(int row, uint32_t keys = 0, int dx = 40) {
        const tagUIPoint p = RowPoint(row, dx);
        manager.OnMouseMove(p, keys);
        manager.OnButtonDown(p, keys);
        manager.OnButtonUp(p, keys);
    }

    CPaintManagerUI manager;
    CRowSource source;
    CListUI* list = nullptr;
};

} // namespace

TEST(RowRanges, KeepsSortedDisjointRuns) {
    struct tagStep {
        bool add;
        int first, end;
        std::vector<std::pair<int, int>> after;
    };
    const tagStep steps[] = {
        {true, 10, 20, {{10, 20}}},
        {true, 30, 40, {{10, 20}, {30, 40}}},
        {true, 20, 30, {{10, 40}}},            // adjacent runs join
        {false, 15, 35, {{10, 15}, {35, 40}}}, // a hole splits a run
        {true, 0, 5, {{0, 5}, {10, 15}, {35, 40}}},
        {true, 3, 12, {{0, 15}, {35, 40}}},
        {false, 0, 100, {}},
        {true, 7, 7, {}}, // an empty run adds nothing
    };
    CRowRangesUI set;
    for (const tagStep& s : steps) {
        if (s.add)
            set.Add(s.first, s.end);
        else
            set.Remove(s.first, s.end);
        std::vector<std::pair<int, int>> got;
        for (const tagRowRangeUI& r : set.Ranges())
            got.emplace_back(r.first, r.end);
        EXPECT_EQ(got, s.after) << (s.add ? "add " : "remove ") << s.first << ".." << s.end;
    }
    set.Add(5, 9);
    EXPECT_FALSE(set.Contains(4));
    EXPECT_TRUE(set.Contains(5));
    EXPECT_TRUE(set.Contains(8));
    EXPECT_FALSE(set.Contains(9));
    EXPECT_EQ(set.Count(), 4);
}

TEST(OwnerDataList, TwoHundredThousandRowsFilterToHalfAndBackAndSelectARange) {
    constexpr int kRows = 200000;
    tagListWindow w(kRows);
    CListUI& list = *w.list;
    EXPECT_EQ(list.GetCount(), 0) << "owner-data rows have no elements";
    // 300 pixels of 22-pixel rows: only the 14 rows in sight are drawn.
    EXPECT_EQ(w.Paint(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(list.GetScrollRange().cy, kRows * 22 - 300);

    list.FilterRows([](int row) { return row % 2 == 0; });
    EXPECT_EQ(list.GetRows().GetShownCount(), kRows / 2);
    w.manager.UpdateLayout(w.manager.GetClientRect());
    EXPECT_EQ(list.GetScrollRange().cy, kRows / 2 * 22 - 300);
    list.SetScrollPos(tagUISize{0, list.GetScrollRange().cy / 2});
    const std::vector<int> middle = w.Paint();
    ASSERT_FALSE(middle.empty());
    for (int row : middle)
        EXPECT_EQ(row % 2, 0) << "hidden row " << row << " drawn";
    EXPECT_NEAR(middle.front(), kRows / 2, 40);
    EXPECT_EQ(list.RowAtPoint(w.RowPoint(middle[3])), middle[3]);

    // A range over the filtered rows selects the shown rows in it only.
    list.SelectRowRange(100, 120);
    EXPECT_EQ(list.GetSelectedRows().Count(), 11);
    EXPECT_TRUE(list.IsRowSelected(120));
    EXPECT_FALSE(list.IsRowSelected(101));
    EXPECT_EQ(list.GetCurSel(), 120);

    list.ShowAllRows();
    EXPECT_EQ(list.GetRows().GetShownCount(), kRows);
    EXPECT_EQ(list.GetSelectedRows().Count(), 11) << "showing rows again selects nothing new";
    EXPECT_FALSE(list.IsRowSelected(101));

    // Unfiltered, one range of 150,001 rows is one run.
    list.SelectRowRange(20000, 170000);
    EXPECT_EQ(list.GetSelectedRows().Count(), 150001);
    EXPECT_EQ(list.GetSelectedRows().Ranges().size(), 1u);
    // Hiding rows takes them out of the selection; the current row goes with them.
    list.FilterRows([](int row) { return row >= 160000; });
    EXPECT_EQ(list.GetSelectedRows().Count(), 10001);
    EXPECT_EQ(list.GetCurSel(), 170000);
    list.FilterRows([](int row) { return row < 160000; });
    EXPECT_TRUE(list.GetSelectedRows().IsEmpty());
    EXPECT_EQ(list.GetCurSel(), -1);

    // Emptying the list as the results page does, by its element call, empties the rows.
    list.SelectRowRange(5, 6);
    list.RemoveAll();
    w.manager.UpdateLayout(w.manager.GetClientRect());
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_TRUE(w.Paint().empty());
}

TEST(OwnerDataList, ClicksKeysAndTheOwnersZones) {
    tagListWindow w(1000);
    CListUI& list = *w.list;
    w.Click(3);
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_EQ(w.source.seen, (std::vector<std::string>{"itemselect:3", "itemclick:3"}));
    w.source.seen.clear();
    // Shift extends from the last plain click, Ctrl toggles one row.
    w.Click(7, kModShift);
    EXPECT_EQ(list.GetSelectedRows().Count(), 5);
    w.Click(5, kModControl);
    EXPECT_EQ(list.GetSelectedRows().Count(), 4);
    EXPECT_FALSE(list.IsRowSelected(5));
    // A press in the owner's check zone is the owner's: no selection change, no notification.
    w.source.seen.clear();
    w.Click(9, 0, 5);
    EXPECT_EQ(w.source.checked, (std::set<int>{9}));
    EXPECT_EQ(w.source.seen, std::vector<std::string>{});
    EXPECT_EQ(list.GetCurSel(), 5);

    // Keys move the current row and scroll it into view; End reaches the last row.
    w.manager.SetFocus(&list);
    w.manager.OnKeyDown(kKeyDown, 0);
    EXPECT_EQ(list.GetCurSel(), 6);
    EXPECT_EQ(list.GetSelectedRows().Count(), 1);
    w.source.seen.clear();
    w.manager.OnKeyDown(kKeyEnd, 0);
    EXPECT_EQ(list.GetCurSel(), 999);
    EXPECT_EQ(list.GetRowRect(999).bottom, 300);
    EXPECT_EQ(w.source.seen, (std::vector<std::string>{"scroll:" + std::to_string(999 * 22 + 22 - 300), "itemselect:999"}));
    w.manager.OnKeyDown(kKeyUp, kModShift);
    w.manager.OnKeyDown(kKeyUp, kModShift);
    EXPECT_EQ(list.GetSelectedRows().Count(), 3);
    const std::vector<int> painted = w.Paint();
    EXPECT_EQ(painted.back(), 999);
    EXPECT_TRUE(w.source.states[998] & kStateSelected);

    // A double click activates the row; Return the current one.
    w.source.seen.clear();
    const tagUIPoint p = w.RowPoint(990);
    w.manager.OnDoubleClick(p, 0);
    w.manager.OnButtonUp(p, 0);
    w.manager.OnKeyDown(kKeyReturn, 0);
    EXPECT_EQ(w.source.seen, (std::vector<std::string>{"itemactivate:990", "itemactivate:997"}));
}

TEST(OwnerDataList, TilesFillLinesAndGrowAsTheFillAddsRows) {
    const tagUIRect client{0, 0, 480, 460};
    tagListWindow w(0, client);
    CListUI& list = *w.list;
    list.SetTileMode(true);
    EXPECT_EQ(list.SetAttribute(u"childpadding", u"8"), EAttributeResult::kOk);
    list.SetRowCount(7);
    w.manager.UpdateLayout(client);
    // 150-pixel tiles with 8-pixel gaps: three fit in 480 pixels; seven make three lines, which fit.
    EXPECT_EQ(list.GetRowRect(2), (tagUIRect{316, 0, 466, 142}));
    EXPECT_EQ(list.GetRowRect(3), (tagUIRect{0, 150, 150, 292}));
    EXPECT_EQ(list.GetScrollRange().cy, 0);
    EXPECT_EQ(list.RowAtPoint(tagUIPoint{155, 10}), -1) << "the gap between tiles";
    EXPECT_EQ(list.RowAtPoint(tagUIPoint{160, 200}), 4);
    list.SetRowCount(3000);
    w.manager.UpdateLayout(client);
    // The scroll bar took its width: two tiles a line now, four lines in sight.
    EXPECT_EQ(list.GetRowRect(2).top, 150);
    EXPECT_EQ(list.GetScrollRange().cy, 1500 * 150 - 8 - 460);
    EXPECT_EQ(w.Paint().size(), 8u);
}
