// Benchmark: the results page's list over 200,000 deep-scan hits, natively: the fill in the timer's
// slices through the page, then a sort by each column, a wheel notch, a drag of the scroll position
// to the end, tick all, a tree tick and a name filter, each timed with the layout and paint of the
// screen that follows, and the bytes the list keeps per row. The same actions in the real window
// under Wine are timed by result-list.sh.
#include "app/LangTextCache.h"
#include "dui/controls/button/OptionUI.h"
#include "bench/CountingRender.h"
#include "dui/controls/list/ListUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "platform/Format.h"
#include "ui/results/ResultListRows.h"
#include "ui/results/ResultsPage.h"
#include "ui/results/ThumbLayout.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace DuiLib;

namespace {

const tagUIRect kClient{0, 0, 1000, 700};

// The main window's side, with the type tree shown and nothing else of a window.
class CBenchHost : public IResultsPageHost {
public:
    CResultListRows rows;
    CScanOwnerQueue handOver;
    bool typeTreeShown = true;

    void SetFillTimer(bool) override {}
    void PostToWindow(uint32_t, uintptr_t, intptr_t) override {}
    void GetWindowSize(int* w, int* h) override { *w = kClient.right, *h = kClient.bottom; }
    bool IsFrontmost() override { return true; }
    void ShowInfoMessage(const char16_t*) override {}
    void WaitForHelperThreads() override {}
    void CloseSource() override {}
    void SetWaitCursor(bool) override {}
    uint64_t GetTickMs() override { return 0; }
    bool IsBusyVisible() override { return false; }
    void ShowBusy(bool) override {}
    void AnimateBusy(bool) override {}
    void ShowTree(EFilterKind kind, bool show) override {
        if (kind == EFilterKind::kType)
            typeTreeShown = show;
    }
    bool IsTreeVisible(EFilterKind kind) override { return kind == EFilterKind::kType && typeTreeShown; }
    void MoveTree(EFilterKind, int, int, int, int) override {}
    void SyncTreeCaret(EFilterKind) override {}
    IResultRows* GetRows() override { return &rows; }
    IResultListSink* GetSink() override { return &rows; }
    void RemoveAllRows() override { rows.RemoveAll(); }
    CScanHandOver* GetHandOver() override { return &handOver; }
    void PauseScan() override {}
    void ResumeScan() override {}
    void StopScan() override {}
    void SetScanStopFlag() override {}
    bool JoinScan() override { return true; }
    bool IsScanRunning() override { return false; }
};

double Ms(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // large blocks are mapped on their own
}

const char* kExtensions[] = {"jpg", "png", "doc", "pdf", "zip", "mp3"};

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200000;
    // The texts the trees and the size column show come from the language file in the program.
    g_LangTextCache.AllType = u"All types";
    g_LangTextCache.Picture = u"Pictures";
    g_LangTextCache.Audio = u"Audio";
    g_LangTextCache.Document = u"Documents";
    g_LangTextCache.Vedio = u"Video";
    g_LangTextCache.Email = u"Mail";
    g_LangTextCache.Other = u"Other";
    g_LangTextCache.Byte = u"bytes";
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    manager.AttachDialog(builder.CreateFromText(
        u"<Window size='1000,700'><VerticalLayout><CheckBox name='checkSelectAll' height='20'/>"
        u"<List name='listFile' vscrollbar='true'><ListHeader height='26'><ListHeaderItem width='20'/>"
        u"<ListHeaderItem name='FileName' width='200'/><ListHeaderItem name='FileSize' width='75'/>"
        u"<ListHeaderItem name='FilePath'/><ListHeaderItem name='LastModify' width='115'/>"
        u"<ListHeaderItem width='55'/></ListHeader></List></VerticalLayout></Window>",
        u"bench.xml", nullptr, &manager));
    auto* list = static_cast<CListUI*>(manager.FindControl(u"listFile"));
    CBenchHost host;
    host.rows.SetList(list);
    CTypeTreeModel typeTree;
    CResultsPage page(host, tagResultTrees{&typeTree, nullptr, nullptr});
    page.Attach(&manager);

    // The hits arrive as the deep scan hands them over; the page fills them a slice per tick.
    const size_t heapBefore = HeapInUse();
    for (int i = 0; i < count; ++i) {
        auto hit = std::make_unique<tagDeepScanHit>();
        const char* ext = kExtensions[i % 6];
        SetHitText(hit->m_Name, sizeof hit->m_Name, FormatText(u"File%07d.%S", i, ext).ToUtf8());
        SetHitText(hit->m_Extension, sizeof hit->m_Extension, ext);
        hit->m_Size = 512 + static_cast<int64_t>((i * 7919) % 100000);
        hit->m_Status = 1;
        host.handOver.AddDeepScanHit(std::move(hit));
    }
    page.EnterResultsPage(kRecoverModeDeepScan, 1);
    page.Model().SetProducerEnded(true);
    // The model holds the records now, before any row is made.
    page.Model().TakeHandedOver(host.handOver);
    const size_t heapHits = HeapInUse();
    int ticks = 0;
    double longest = 0;
    const double fill = Ms([&] {
        while (page.Model().GetProcessedCount() < static_cast<uint64_t>(count) || ticks == 0) {
            longest = std::max(longest, Ms([&] {
                                   page.OnFillTimer();
                                   manager.UpdateLayout(kClient);
                               }));
            ++ticks;
        }
    });
    const size_t heapFilled = HeapInUse();
    std::printf("fill: %d hits in %d ticks, %.1f ms (longest tick with its layout %.2f ms)\n", count, ticks, fill,
                longest);
    std::printf("memory: hit records %.1f bytes a hit, the list and its rows %.1f bytes a row beyond them\n",
                static_cast<double>(heapHits - heapBefore) / count,
                static_cast<double>(heapFilled - heapHits) / count);

    long calls = 0;
    const auto repaint = [&] {
        manager.UpdateLayout(kClient);
        CCountingRender render;
        manager.Paint(render, kClient);
        calls = render.calls;
    };
    repaint();
    CHeaderSortState sort;
    for (const char16_t* header : {u"FileName", u"FileSize", u"FilePath", u"LastModify"}) {
        bool sorted = false;
        const double ms = Ms([&] {
            sorted = host.rows.SortRows(sort, header, true);
            repaint();
        });
        std::printf("sort by %-10s %8.2f ms%s\n", CString(header).ToUtf8().c_str(), ms,
                    sorted ? "" : " (does not sort hits)");
    }
    const double wheel = Ms([&] {
        list->SetScrollPos(tagUISize{0, list->GetScrollPos().cy + 3 * kResultRowHeight});
        repaint();
    });
    std::printf("wheel notch        %8.2f ms\n", wheel);
    const double drag = Ms([&] {
        list->SetScrollPos(tagUISize{0, list->GetScrollRange().cy});
        repaint();
    });
    int first = 0, last = -1;
    list->GetPositionsInView(&first, &last);
    std::printf("drag to the end    %8.2f ms (positions %d to %d of %d in view, %ld draw calls)\n", drag, first,
                last, list->GetRows().GetShownCount(), calls);
    auto* box = static_cast<COptionUI*>(manager.FindControl(u"checkSelectAll"));
    const double tickAll = Ms([&] {
        box->Selected(true, false);
        page.OnCheckSelectAll(true);
        repaint();
    });
    std::printf("tick all           %8.2f ms (%llu checked)\n", tickAll,
                static_cast<unsigned long long>(page.Model().GetCheckedCount()));
    CTreeCacheNode* node = typeTree.GetFirstTopLevel();
    for (CTreeCacheNode* n = node; n; n = n->GetFirstChild())
        node = n; // the first extension under the first category
    const double treeTick = Ms([&] {
        typeTree.SetLastChangedItem(node);
        typeTree.SetCheckState(node, false);
        typeTree.PropagateCheck(node, false);
        page.OnTreeCheck();
        repaint();
    });
    std::printf("tree tick          %8.2f ms (%llu checked)\n", treeTick,
                static_cast<unsigned long long>(page.Model().GetCheckedCount()));
    const double filter = Ms([&] {
        page.OnTextChanged(u"File00001");
        repaint();
    });
    std::printf("name filter        %8.2f ms (%d shown)\n", filter, list->GetRows().GetShownCount());
    const double clear = Ms([&] {
        page.OnTextChanged(CString());
        repaint();
    });
    std::printf("filter cleared     %8.2f ms (%d shown)\n", clear, list->GetRows().GetShownCount());
    std::printf("rows=%d fill_ms=%.1f wheel_ms=%.2f drag_ms=%.2f tick_all_ms=%.2f tree_tick_ms=%.2f "
                "name_filter_ms=%.2f list_bytes_per_row=%.1f record_bytes_per_row=%.1f\n",
                count, fill, wheel, drag, tickAll, treeTick, filter,
                static_cast<double>(heapFilled - heapHits) / count, static_cast<double>(heapHits - heapBefore) / count);
    return 0;
}
