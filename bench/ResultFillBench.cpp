// The results page's fill and filters over a synthetic result of 200,000 found files: items moved
// per second, the longest tick, and the time of each filter change over every row.
#include "engine/ScanOwnerQueue.h"
#include "ui/results/ApplyKeys.h"
#include "ui/results/ResultModel.h"
#include "ui/results/ResultSort.h"

#include "app/LangTextCache.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// The steady clock cannot jump backwards when the system time is adjusted, so a measured span is
// never negative.
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// The rows the fill adds, as the result list keeps them.
class CBenchRows : public IResultRows, public IResultListSink {
public:
    // The file pointer is borrowed, as AddFileRow stores the item's address, so an item must
    // outlive its row.
    struct Row {
        CFileItem* file;
        bool visible;
        bool checked;
    };
    std::vector<Row> rows;
    // The first flag is ignored, and a new row starts unchecked whatever the fill passes. The
    // row's index is its position in the vector, which is what the accessors below expect, without
    // a range check.
    void AddFileRow(CFileItem& item, bool, bool visible) override { rows.push_back({&item, visible, false}); }
    // Hits are dropped because the bench queues found files only; GetRowHit accordingly answers
    // null for every row.
    void AddHitRow(tagDeepScanHit&, bool, bool) override {}
    size_t GetRowCount() const override { return rows.size(); }
    CFileItem* GetRowFile(size_t row) const override { return rows[row].file; }
    tagDeepScanHit* GetRowHit(size_t) const override { return nullptr; }
    bool IsRowVisible(size_t row) const override { return rows[row].visible; }
    void SetRowVisible(size_t row, bool visible) override { rows[row].visible = visible; }
    void SetRowChecked(size_t row, bool checked) override { rows[row].checked = checked; }
    size_t CountVisible() const {
        return static_cast<size_t>(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.visible; }));
    }
};

CString Text(const std::string& s) { return CString::FromUtf8(s); }

} // namespace

int main(int argc, char** argv) {
    // An argument that is not a number parses as 0 and leaves the queue empty.
    const size_t count = argc > 1 ? static_cast<size_t>(std::strtoul(argv[1], nullptr, 10)) : 200000;
    // The texts are assigned here by hand, before the models exist; RootDir and Picture are read
    // back further down for the filter options.
    g_LangTextCache.AllType = u"所有类型";
    g_LangTextCache.AllDate = u"所有日期";
    g_LangTextCache.DateFormat = u"%s月%s日";
    g_LangTextCache.RootDir = u"根目录";
    g_LangTextCache.Picture = u"图片";
    g_LangTextCache.Audio = u"音频";
    g_LangTextCache.Document = u"文档";
    g_LangTextCache.Vedio = u"视频";
    g_LangTextCache.Email = u"邮件";
    g_LangTextCache.Other = u"其他";

    // A result of many folders three deep, a few dozen extensions and three years of days.
    const char* const exts[] = {"jpg", "png", "doc", "docx", "xls", "pdf", "txt", "mp3", "mp4", "avi", "eml",
                                "zip", "rar", "exe", "dll", "psd", "cr2", "wav", "mov", "html", "xml", "c"};
    CScanOwnerQueue handOver;
    for (size_t i = 0; i < count; ++i) {
        const std::string folder = "C:\\Users\\u" + std::to_string(i % 7) + "\\d" + std::to_string(i % 211) + "\\s" +
                                   std::to_string(i % 13) + "\\";
        const std::string name = "file" + std::to_string(i) + "." + exts[i % (sizeof exts / sizeof *exts)];
        char time[32];
        // Days stop at 28, so every month has a valid date. Item 1999 gets "2014-08-12  07:19";
        // the text takes 17 characters and fits the buffer.
        std::snprintf(time, sizeof time, "%04d-%02d-%02d  %02d:%02d", 2013 + static_cast<int>(i % 3),
                      1 + static_cast<int>(i % 12), 1 + static_cast<int>(i % 28), static_cast<int>(i % 24),
                      static_cast<int>(i % 60));
        // Everything is queued before the fill clock starts, so building the items is not part of
        // the measured time.
        handOver.AddFoundFile(std::make_unique<CFileItem>(Text(name), Text(folder), Text(time), 1000 + i, i));
    }

    CTypeTreeModel type;
    CPathTreeModel path;
    CTimeTreeModel timeTree;
    // The model is given the addresses of the three trees; being declared before it, they are
    // destroyed after it.
    CResultModel model({&type, &path, &timeTree});
    model.CheckedKeys().Set(EFilterKind::kType, {kCheckAllKey});
    CBenchRows rows;
    // The queue is already complete, so the end is announced before the first tick; the loop below
    // leaves only through m_Finished.
    model.SetProducerEnded(true);
    double longestTick = 0;
    size_t ticks = 0;
    const Clock::time_point fillStart = Clock::now();
    for (;;) {
        const Clock::time_point tickStart = Clock::now();
        const tagFillTick tick = model.FillResultListTick(&handOver, rows);
        longestTick = std::max(longestTick, MsSince(tickStart));
        // The finishing call counts towards the longest tick and the total time, but not towards
        // the printed number of ticks.
        if (tick.m_Finished)
            break;
        ++ticks;
    }
    const double fillMs = MsSince(fillStart);
    // The rate divides by seconds: 200,000 rows in 500 ms print as 400000 items/s.
    std::printf("fill: %zu items in %zu ticks, %.1f ms, %.0f items/s, longest tick %.2f ms\n", rows.rows.size(),
                ticks, fillMs, static_cast<double>(rows.rows.size()) / (fillMs / 1000.0), longestTick);

    const CString rootDir = g_LangTextCache.RootDir;
    // The time is taken before CountVisible runs, so counting the visible rows does not add to the
    // filter's figure.
    auto timeFilter = [&](const char* what, const tagFilterKeys& keys, const tagApplyOptions& options) {
        const Clock::time_point start = Clock::now();
        ApplyKeysToList(keys, options, rows);
        const double ms = MsSince(start);
        std::printf("filter %-28s %8.1f ms over %zu rows, %zu visible\n", what, ms, rows.rows.size(),
                    rows.CountVisible());
    };
    tagApplyOptions visibility;
    visibility.m_RootDirText = rootDir;
    // One key set serves all four timings and gains another filter kind before each, so the date
    // run still carries the name, type and folder keys.
    tagFilterKeys keys;
    keys.Set(EFilterKind::kName, {u"file1999"});
    timeFilter("name \"file1999\"", keys, visibility);
    keys.Set(EFilterKind::kType, {u"jpg", u"png", u"psd", u"cr2"});
    timeFilter("type (picture category)", keys, visibility);
    keys.Set(EFilterKind::kFolder, {u"C:\\Users\\u3\\"});
    timeFilter("folder C:\\Users\\u3\\", keys, visibility);
    keys.Set(EFilterKind::kDate, {u"2014"});
    timeFilter("date 2014", keys, visibility);

    // The copy keeps the root folder text and redirects the result from visibility to check marks.
    tagApplyOptions checks = visibility;
    checks.m_Target = EApplyTarget::kCheckMarks;
    checks.m_LastChanged = {true, u"C:\\Users\\u3\\", false};
    // Check marks use their own key set, so the visibility keys above do not take part; its folder
    // key is still set when the picture types are added.
    tagFilterKeys checked;
    checked.m_Role = EKeyRole::kCheckMarks;
    checked.Set(EFilterKind::kFolder, {u"C:\\Users\\u3\\"});
    timeFilter("check folder C:\\Users\\u3\\", checked, checks);
    checks.m_LastChanged = {true, g_LangTextCache.Picture, false};
    checked.Set(EFilterKind::kType, {u"jpg", u"png"});
    timeFilter("check picture category", checked, checks);

    // Sorting gets its own vector, which leaves the order of the bench rows alone; both refer to
    // the same items.
    std::vector<tagSortRow> sortRows;
    for (const auto& row : rows.rows)
        sortRows.push_back({nullptr, row.file, nullptr});
    CHeaderSortState sort;
    for (const char16_t* header : {u"FileName", u"FileSize", u"FilePath", u"LastModify"}) {
        const Clock::time_point start = Clock::now();
        // All four sorts work on the same vector, so each starts from the order the previous one
        // left, and reordering the headers can change the times.
        sort.Sort(header, false, &sortRows);
        std::printf("sort by %-10s %8.1f ms\n", CString(header).ToUtf8().c_str(), MsSince(start));
    }
    return 0;
}
