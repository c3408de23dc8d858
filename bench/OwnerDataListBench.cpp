// Benchmark: the result list of a large scan. 200,000 rows in owner-data mode: the fill in the
// fill timer's slices (each followed by a layout, as the timer's repaint does), a filter to half
// and back, and one layout and paint of a screen of rows and of tiles; then the same rows as one
// element each, for comparison.
#include "bench/CountingRender.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"
#include "platform/Format.h"

#include <chrono>
#include <cstdio>
#include <functional>

using namespace DuiLib;

namespace {

// Times a list that asks its owner for row contents against one that holds an element per row.
// MakeList builds each list under a manager without a window, and painting goes to a renderer that
// only counts calls, so the figures contain layout and text formatting but no real drawing. The
// owner-data steps share one list and run in a fixed order, each starting from the rows, filter
// and mode the step before left behind.
constexpr int kRows = 200000;
constexpr int kSlice = 1002; // items the fill timer moves per tick
const tagUIRect kClient{0, 0, 800, 600};

// The owner: a name and a size text per row, drawn as the result rows draw their columns.
class CSource : public IListDataSourceUI {
public:
    void PaintRow(CListUI&, IRenderUI& render, int row, const tagUIRect& rect, uint32_t) override {
        render.DrawPlainText(rect, FormatText(u"File%07d.jpg", row), 0xFF333333, 0, kTextLeft | kTextVCenter);
        render.DrawPlainText(rect, FormatText(u"%d KB", row % 4096), 0xFF333333, 0,
                             kTextRight | kTextVCenter);
    }
};

double Seconds(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

CListUI* MakeList(CPaintManagerUI& manager) {
    manager.Init(nullptr);
    CDialogBuilder builder;
    manager.AttachDialog(builder.CreateFromText(u"<List name='listFile' vscrollbar='true' header='hidden'/>",
                                                u"bench.xml", nullptr, &manager));
    // Gives the list its size before any row is added.
    manager.UpdateLayout(kClient);
    // The cast is unchecked; it holds because the markup gives this name to its one List element.
    return static_cast<CListUI*>(manager.FindControl(u"listFile"));
}

void LayoutAndPaint(CPaintManagerUI& manager, CListUI& list, long* calls) {
    // Setting the position the list already has stands for the layout half of the step.
    list.SetPos(list.GetPos());
    CCountingRender render;
    manager.Paint(render, kClient);
    *calls = render.calls;
}

} // namespace

int main() {
    CPaintManagerUI manager;
    CListUI& list = *MakeList(manager);
    CSource source;
    list.SetOwnerData(&source);

    int slices = 0;
    const double fill = Seconds([&] {
        for (int count = 0; count < kRows; ++slices) {
            count = std::min(kRows, count + kSlice);
            list.SetRowCount(count);
            manager.UpdateLayout(kClient);
        }
    });
    std::printf("owner data, %d rows: fill in %d slices %.1f us (%.2f us a slice with its layout)\n", kRows,
                slices, fill * 1e6, fill * 1e6 / slices);
    // The same fill while a filter hides every other row, so that each slice rebuilds the positions.
    list.SetRowCount(0);
    list.FilterRows([](int) { return true; });
    const double filteredFill = Seconds([&] {
        for (int count = 0; count < kRows;) {
            const int from = count;
            count = std::min(kRows, count + kSlice);
            list.SetRowCount(count);
            for (int row = from; row < count; row += 2)
                list.SetRowShown(row, false);
            manager.UpdateLayout(kClient);
        }
    });
    std::printf("owner data, %d rows, every other one hidden as it comes: fill %.1f ms\n", kRows,
                filteredFill * 1e3);
    list.ShowAllRows();
    const double half = Seconds([&] {
        list.FilterRows([](int row) { return row % 2 == 0; });
        manager.UpdateLayout(kClient);
    });
    const double back = Seconds([&] {
        list.ShowAllRows();
        manager.UpdateLayout(kClient);
    });
    const double selectAll = Seconds([&] { list.SelectRowRange(0, kRows - 1); });
    std::printf(
        "owner data: filter to half %.2f ms, back to all %.3f ms (each with its layout), select all %.3f ms "
        "(%lld selected)\n",
        half * 1e3, back * 1e3, selectAll * 1e3, static_cast<long long>(list.GetSelectedRows().Count()));

    constexpr int kRepeats = 1000;
    for (const bool tiles : {false, true}) {
        list.SetTileMode(tiles);
        manager.UpdateLayout(kClient);
        list.SetScrollPos(tagUISize{0, list.GetScrollRange().cy / 2});
        long calls = 0;
        const double screen = Seconds([&] {
            for (int i = 0; i < kRepeats; ++i)
                LayoutAndPaint(manager, list, &calls);
        });
        int first = 0, last = -1;
        list.GetPositionsInView(&first, &last);
        std::printf(
            "owner data, %s: one layout and paint of a screen (%d rows in sight, %ld draw calls) %.1f us\n",
            tiles ? "tiles" : "rows", last - first + 1, calls, screen * 1e6 / kRepeats);
    }

    // The same rows as one element each.
    CPaintManagerUI elementManager;
    CListUI& elements = *MakeList(elementManager);
    const double elementFill = Seconds([&] {
        for (int row = 0; row < kRows; ++row) {
            auto* element = new CListTextElementUI;
            element->SetFixedHeight(22);
            element->SetText(0, FormatText(u"File%07d.jpg", row));
            elements.Add(element);
        }
    });
    long calls = 0;
    const double elementScreen = Seconds([&] { LayoutAndPaint(elementManager, elements, &calls); });
    const double elementFilter = Seconds([&] {
        for (int row = 1; row < kRows; row += 2)
            elements.GetItemAt(row)->SetVisible(false);
        LayoutAndPaint(elementManager, elements, &calls);
    });
    std::printf(
        "elements, %d rows: fill %.1f ms, one layout and paint of a screen %.1f ms, filter to half %.1f ms\n",
        kRows, elementFill * 1e3, elementScreen * 1e3, elementFilter * 1e3);
    return 0;
}
