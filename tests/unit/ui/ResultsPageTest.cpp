// The results page against a headless layout of its controls and a host that records what the page
// asks of the window: the fill across ticks and its end, pause, resume and stop with late items, the
// name and tree filters, ticking a folder with the status line, the check-all box, and leaving.
#include "ui/results/ResultsPage.h"

#include "app/WindowMessages.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/controls/progress/ProgressUI.h"
#include "dui/layout/TabLayoutUI.h"
#include "dui/markup/DialogBuilder.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"

#include "UiTestTexts.h"

#include <gtest/gtest.h>

#include <map>

using namespace DuiLib;

namespace {

// Drives the results page without a real window: the page's controls come from this markup, its
// calls to the window land in CHostForTest, and its files come from the queue inside that host. A
// test enters the page, hands files over and calls Tick, which advances a fake clock and runs one
// fill step. It then reads the host's rows and recorded calls, the control states and the three
// tree models. The fill stops its timer only at a tick that finds the queue empty after the
// producer has ended, so the last files need one tick more than their transfer. Control names here
// must match those the page and the tests look up.
const char16_t* const kLayout =
    u"<Window size='880,620'><VerticalLayout>"
    u"<HorizontalLayout name='scanProgressCtl' height='37'>"
    u"<Label name='scanProgressText'/><Progress name='scanProgress' min='0' max='1000'/>"
    u"<Button name='btnPause'/><Button name='btnResume' visible='false'/><Button name='btnStop'/>"
    u"</HorizontalLayout>"
    u"<Option name='optTypeFilter' group='k' selected='true'/><Option name='optPathFilter' group='k'/>"
    u"<Option name='optTimeFilter' group='k'/><Edit name='NameFilter'/>"
    u"<Container name='filterCtl' width='220'/>"
    u"<TabLayout name='ScanTab'><Container/><Container/></TabLayout>"
    u"<CheckBox name='checkSelectAll'/><Label name='BottomStatus'/>"
    u"<Button name='btnPrev_ScanResult'/><Button name='SaveScanResultButton'/>"
    u"<Button name='btnReview' enabled='false'/><Button name='btnRestoreFiles' enabled='false'/>"
    u"</VerticalLayout></Window>";

/// The window's side, recorded.
class CHostForTest : public IResultsPageHost, public IResultRows, public IResultListSink {
public:
    // The record pointers don't own anything; they dangle once the model releases its items, so
    // rows have to be removed with them. The box is what the list shows and is kept apart from the
    // record's m_Checked, so tests can compare the two.
    struct Row {
        CFileItem* file;
        tagDeepScanHit* hit;
        bool visible;
        bool box;
    };
    std::vector<Row> rows;
    CScanOwnerQueue handOver;
    // joinEnds is the answer to a join, and running the answer to whether the worker is still
    // alive. Setting them to false and true plays a worker that outlasts the join.
    bool timer = false, busy = false, animating = false, frontmost = true, joinEnds = true, running = false;
    // Calls keep their order, so a comparison with a whole vector also proves the sequence.
    std::vector<std::string> messages, calls;
    std::vector<uint32_t> posted;
    std::map<int, bool> treeVisible;
    // Time stands still unless Tick moves it, which makes throttled updates repeatable.
    uint64_t now = 100000;

    void SetFillTimer(bool on) override { timer = on; }
    // Just the message number is kept; the two parameters are dropped.
    void PostToWindow(uint32_t message, uintptr_t, intptr_t) override { posted.push_back(message); }
    void GetWindowSize(int* w, int* h) override { *w = 880, *h = 620; }
    bool IsFrontmost() override { return frontmost; }
    void ShowInfoMessage(const char16_t* key) override { messages.push_back(CString(key).ToUtf8()); }
    void WaitForHelperThreads() override { calls.push_back("helpers"); }
    void CloseSource() override { calls.push_back("close-source"); }
    void SetWaitCursor(bool) override {}
    uint64_t GetTickMs() override { return now; }
    bool IsBusyVisible() override { return busy; }
    void ShowBusy(bool show) override { busy = show; }
    void AnimateBusy(bool run) override { animating = run; }
    void ShowTree(EFilterKind kind, bool show) override { treeVisible[static_cast<int>(kind)] = show; }
    // Looking up a kind that was never shown inserts it as false, so it counts as hidden.
    bool IsTreeVisible(EFilterKind kind) override { return treeVisible[static_cast<int>(kind)]; }
    void MoveTree(EFilterKind, int, int, int, int) override {}
    void SyncTreeCaret(EFilterKind) override {}
    // The host is its own row list and sink, so what the fill adds is at once what filters and
    // ticks work on.
    IResultRows* GetRows() override { return this; }
    IResultListSink* GetSink() override { return this; }
    void RemoveAllRows() override { rows.clear(); }
    CScanHandOver* GetHandOver() override { return &handOver; }
    void PauseScan() override { calls.push_back("pause"); }
    void ResumeScan() override { calls.push_back("resume"); }
    void StopScan() override { calls.push_back("stop"); }
    void SetScanStopFlag() override { calls.push_back("stop-flag"); }
    bool JoinScan() override { return joinEnds; }
    bool IsScanRunning() override { return running; }

    size_t GetRowCount() const override { return rows.size(); }
    CFileItem* GetRowFile(size_t r) const override { return rows[r].file; }
    tagDeepScanHit* GetRowHit(size_t r) const override { return rows[r].hit; }
    bool IsRowVisible(size_t r) const override { return rows[r].visible; }
    void SetRowVisible(size_t r, bool v) override { rows[r].visible = v; }
    void SetRowChecked(size_t r, bool c) override { rows[r].box = c; }
    // The row's box starts from the record's check state, which the model must therefore have set
    // before it adds the row. A hit row always starts unticked.
    void AddFileRow(CFileItem& item, bool, bool visible) override { rows.push_back({&item, nullptr, visible, item.m_Checked != 0}); }
    void AddHitRow(tagDeepScanHit& hit, bool, bool visible) override { rows.push_back({nullptr, &hit, visible, false}); }

    // Filtered rows stay in the vector and are merely marked invisible, so this can be less than
    // rows.size().
    size_t Visible() const {
        size_t n = 0;
        for (const Row& r : rows)
            n += r.visible ? 1 : 0;
        return n;
    }
};

class ResultsPage : public ::testing::Test {
protected:
    // The parsed controls must hang on the manager before the page is attached to it. The
    // assertion leaves at once on a markup error, since later lookups would meet a null control.
    void SetUp() override {
        manager.Init(nullptr);
        CControlUI* root = builder.CreateFromText(kLayout, u"results_test.xml", nullptr, &manager);
        ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
        manager.AttachDialog(root);
        page.Attach(&manager);
        tagResultPageTexts texts;
        // The formats are set by hand, so the expected strings in the tests depend on these three
        // lines and not on a language file.
        texts.m_ScanProgressText = u"扫描进度：%s    %s";
        texts.m_RemainTime = u"剩余时间：%s";
        texts.m_BottomStatus = u"共找到 %I64d 个文件，已选中 %I64d 个文件，共 %s";
        page.SetTexts(texts);
    }
    CString Text(const char16_t* name) { return manager.FindControl(name)->GetText(); }
    bool Visible(const char16_t* name) { return manager.FindControl(name)->IsVisible(); }
    bool Enabled(const char16_t* name) { return manager.FindControl(name)->IsEnabled(); }
    void Hand(const char16_t* name, const char16_t* folder, const char16_t* time, uint64_t size = 10) {
        host.handOver.AddFoundFile(std::make_unique<CFileItem>(name, folder, time, size, 0));
    }
    void Tick() {
        // One millisecond over a second, because the once-a-second throttle refuses a gap of
        // exactly 1000.
        host.now += 1001;
        page.OnFillTimer();
    }

    CCachedTextsForTest cached;
    CPaintManagerUI manager;
    CDialogBuilder builder;
    CHostForTest host;
    CTypeTreeModel type;
    CPathTreeModel path;
    CTimeTreeModel time;
    // The page comes last because it refers to the host and the trees: members are destroyed in
    // reverse order, so it goes before what it uses.
    CResultsPage page{host, {&type, &path, &time}};
};

} // namespace

TEST_F(ResultsPage, AScanFillsTheListAndTheTreesAndEndsAfterTheJoin) {
    page.EnterResultsPage(kRecoverModeDeleted, 1);
    EXPECT_TRUE(host.timer);
    EXPECT_TRUE(host.busy && host.animating);
    EXPECT_TRUE(host.treeVisible[1] && !host.treeVisible[0]); // the folder tree first
    EXPECT_FALSE(Enabled(u"btnPrev_ScanResult"));
    // With i from 0 to 1499, every fifth file is dated 2014, which gives the 300 expected of that
    // year at the end.
    for (int i = 0; i < 1500; ++i)
        Hand(i % 3 ? u"a.jpg" : u"b.doc", i % 2 ? u"C:\\x\\" : u"C:\\y\\", i % 5 ? u"2015-06-20  10:30" : u"2014-01-02  08:00");
    // One tick takes a slice of 1002, leaving 498 files in the queue.
    Tick();
    EXPECT_EQ(host.rows.size(), 1002u);
    EXPECT_FALSE(host.busy);
    EXPECT_TRUE(Enabled(u"btnRestoreFiles") && Enabled(u"btnReview"));
    EXPECT_EQ(static_cast<CTabLayoutUI*>(manager.FindControl(u"ScanTab"))->GetCurSel(), 1);

    // The stop: the worker appends after it, the end's join lets the fill take the rest.
    page.OnStopButton();
    // Handed over after the stop, this file makes 499 waiting ones: 1002 + 499 = 1501.
    Hand(u"late.txt", u"C:\\x\\", u"2015-06-20  10:30");
    page.OnScanFinished(false);
    EXPECT_TRUE(Enabled(u"btnPrev_ScanResult") && Enabled(u"SaveScanResultButton"));
    EXPECT_FALSE(Visible(u"btnStop"));
    Tick();
    EXPECT_EQ(host.rows.size(), 1501u);
    // That tick still moved files, so the fill can't yet know the queue is dry. The next one moves
    // none and stops the timer.
    EXPECT_TRUE(host.timer);
    Tick();
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(Text(u"BottomStatus"), u"共找到 1501 个文件，已选中 0 个文件，共 0字节");
    EXPECT_EQ(path.GetRootNode().FindChild(u"C:")->FindChild(u"x")->m_Count, 1);
    EXPECT_EQ(type.GetFirstTopLevel()->m_Count, 1501);
    EXPECT_EQ(time.GetFirstTopLevel()->FindChild(u"2014")->m_Count, 300);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ResultsPage, AWorkerThatOutlivesTheJoinIsWaitedForByTheFill) {
    page.EnterResultsPage(kRecoverModeDeleted, 1);
    // The join gives up while the worker lives on, so the finish message alone may not end the
    // fill.
    host.joinEnds = false;
    host.running = true;
    Hand(u"a.jpg", u"C:\\", u"2015-06-20  10:30");
    page.OnScanFinished(false);
    Tick();
    // The first tick takes a.jpg and this one finds nothing. Had the page counted the producer as
    // ended, the timer would stop here and b.jpg would be lost.
    Tick();
    EXPECT_TRUE(host.timer); // the worker may still hand items over
    Hand(u"b.jpg", u"C:\\", u"2015-06-20  10:30");
    host.running = false;
    // With the worker gone, this tick takes b.jpg and the following empty one ends the fill.
    Tick();
    Tick();
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(host.rows.size(), 2u);
}

TEST_F(ResultsPage, ProgressBandValueTextsAndThrottle) {
    page.EnterResultsPage(kRecoverModeDeleted, 1);
    auto report = [](int32_t done, int32_t total, uint8_t visible) {
        auto r = std::make_unique<tagScanProgress>();
        r->m_Done = done;
        r->m_Total = total;
        r->m_Visible = visible;
        return r;
    };
    // 250 of 1000 fills a quarter of the bar, whose range is 0 to 1000. The report carries no
    // remaining time, so the placeholder 99:99:99 stands in the text.
    page.ShowScanProgress(report(250, 1000, 1), 1);
    EXPECT_EQ(static_cast<CProgressUI*>(manager.FindControl(u"scanProgress"))->GetValue(), 250);
    EXPECT_EQ(Text(u"scanProgressText"), u"扫描进度：25.00%    剩余时间：99:99:99");
    // The fake clock hasn't moved since the last report, so the bar stays at 250.
    page.ShowScanProgress(report(500, 1000, 1), 1); // within the second: dropped
    EXPECT_EQ(static_cast<CProgressUI*>(manager.FindControl(u"scanProgress"))->GetValue(), 250);
    // Earlier posts are dropped so that the next comparison sees just what hiding the band causes.
    host.posted.clear();
    page.ShowScanProgress(report(0, 0, 0), 1); // a change of the band's visibility always shows
    EXPECT_FALSE(Visible(u"scanProgressCtl"));
    EXPECT_EQ(host.posted, (std::vector<uint32_t>{0x0005}));
    // The second argument has to match the number given on entering, here 1. The visibility is
    // unchanged, and the 0 left by the previous report must survive.
    page.ShowScanProgress(report(900, 1000, 0), 0); // the other receiver's report: dropped
    EXPECT_EQ(static_cast<CProgressUI*>(manager.FindControl(u"scanProgress"))->GetValue(), 0);
    // A null report has to be tolerated; nothing is expected beyond returning.
    page.ShowScanProgress(nullptr, 1);
}

TEST_F(ResultsPage, TheFilterTabFollowsTheTreeShownAfterALoad) {
    auto selected = [&](const char16_t* name) {
        return static_cast<COptionUI*>(manager.FindControl(name))->IsSelected();
    };
    page.EnterResultsPage(kRecoverModeDeleted, 1);
    page.OnFilterOption(EFilterKind::kDate);
    EXPECT_TRUE(selected(u"optTimeFilter"));
    (void)page.LeaveResultsPage();
    // A loaded deep-scan result shows the type tree, and its tab, not the date tab of before.
    page.ShowResultsPage(kRecoverModeDeepScan);
    EXPECT_TRUE(host.treeVisible[0]);
    EXPECT_TRUE(selected(u"optTypeFilter"));
    EXPECT_FALSE(selected(u"optTimeFilter"));
    (void)page.LeaveResultsPage();
    page.ShowResultsPage(kRecoverModeDeleted);
    EXPECT_TRUE(selected(u"optPathFilter"));
}

TEST_F(ResultsPage, PauseResumeAndTheDeepScansPauseButton) {
    page.EnterResultsPage(kRecoverModeDeleted, 1);
    page.OnPauseButton();
    EXPECT_FALSE(Visible(u"btnPause"));
    EXPECT_TRUE(Visible(u"btnResume"));
    EXPECT_FALSE(host.animating);
    page.OnResumeButton();
    EXPECT_TRUE(Visible(u"btnPause") && !Visible(u"btnResume") && host.animating);
    // The same button acts by mode: here it pauses the scan, while in the deep scan below it sets
    // the stop flag instead.
    page.OnPauseScanButton();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"pause", "resume", "pause"}));
    // Entering again without leaving must reset the page: the path option is hidden, the type
    // option selected and its tree shown.
    page.EnterResultsPage(kRecoverModeDeepScan, 1);
    EXPECT_FALSE(Visible(u"optPathFilter"));
    EXPECT_TRUE(static_cast<COptionUI*>(manager.FindControl(u"optTypeFilter"))->IsSelected());
    EXPECT_TRUE(host.treeVisible[0]);
    page.OnPauseScanButton();
    EXPECT_EQ(host.calls.back(), "stop-flag");
}

TEST_F(ResultsPage, NothingFoundTellsTheUserOnlyWhenNoDialogStandsOver) {
    page.EnterResultsPage(kRecoverModeDeleted, 1);
    host.frontmost = false;
    // Despite its name this query can also bring up the message, so the test first makes the
    // window not frontmost to get the bare answer.
    EXPECT_FALSE(page.HasResults()); // the truth, without a box
    EXPECT_TRUE(host.messages.empty());
    host.frontmost = true;
    // Exactly one message is expected, although the page had already been asked for results
    // before.
    page.OnScanFinished(false);
    EXPECT_EQ(host.messages, (std::vector<std::string>{"NoFileCanRecovered"}));
    EXPECT_FALSE(Enabled(u"btnReview"));
    EXPECT_FALSE(Enabled(u"SaveScanResultButton"));
    // One tick is enough here: the queue is empty and the producer has ended, so this first fill
    // moves nothing and finishes.
    Tick();
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(Text(u"BottomStatus"), u"共找到 0 个文件，已选中 0 个文件，共 0字节");
}

TEST_F(ResultsPage, NameFilterTreeSelectionAndTickingAFolder) {
    page.EnterResultsPage(kRecoverModeDeleted, 1);
    Hand(u"report.doc", u"C:\\work\\", u"2015-06-20  10:30", 100);
    Hand(u"photo.jpg", u"C:\\pics\\", u"2014-01-02  08:00", 200);
    Hand(u"notes.doc", u"C:\\work\\old\\", u"2014-03-04  09:00", 300);
    page.OnScanFinished(false);
    Tick();
    ASSERT_EQ(host.rows.size(), 3u);

    page.OnTextChanged(u"doc");
    EXPECT_EQ(host.Visible(), 2u);
    EXPECT_EQ(host.posted.back(), WM_START_THUMBNAILS);
    page.OnTextChanged(u"");
    EXPECT_EQ(host.Visible(), 3u);

    // The date tree: a year shows only that year's files.
    page.OnFilterOption(EFilterKind::kDate);
    EXPECT_TRUE(host.treeVisible[2] && !host.treeVisible[1]);
    time.ClickLabel(time.GetFirstTopLevel()->FindChild(u"2014"));
    page.OnTreeSelect();
    EXPECT_EQ(host.Visible(), 2u);
    EXPECT_FALSE(host.rows[0].visible);

    // The folder tree: ticking "work" checks exactly the files under it, and the status line says so.
    page.OnFilterOption(EFilterKind::kFolder);
    path.ToggleBox(path.GetRootNode().FindChild(u"C:")->FindChild(u"work"));
    page.OnTreeCheck();
    EXPECT_EQ(host.rows[0].file->m_Checked, 1u);
    EXPECT_EQ(host.rows[1].file->m_Checked, 0u);
    EXPECT_EQ(host.rows[2].file->m_Checked, 1u);
    EXPECT_TRUE(host.rows[0].box && host.rows[2].box);
    EXPECT_EQ(Text(u"BottomStatus"), u"共找到 3 个文件，已选中 2 个文件，共 400字节");

    // The check-all box over the folder tree's caret (the drive): every file, though the box still
    // shows its old state when its click is reported; and unticked, none.
    path.SetCaret(path.GetFirstTopLevel());
    page.OnCheckSelectAll(false);
    EXPECT_EQ(page.Model().GetCheckedCount(), 0u);
    EXPECT_EQ(Text(u"BottomStatus"), u"共找到 3 个文件，已选中 0 个文件，共 0字节");
    page.OnCheckSelectAll(true);
    EXPECT_EQ(page.Model().GetCheckedCount(), 3u);
    EXPECT_TRUE(host.rows[0].box && host.rows[1].box && host.rows[2].box);
    static_cast<COptionUI*>(manager.FindControl(u"checkSelectAll"))->Selected(true, false);
    EXPECT_TRUE(path.GetFirstTopLevel()->m_Checked);
    // One row unticked by hand: the check-all box follows.
    host.rows[1].box = false;
    page.OnThumbCheck(host.rows[1].file, nullptr, false);
    EXPECT_FALSE(static_cast<COptionUI*>(manager.FindControl(u"checkSelectAll"))->IsSelected());
    EXPECT_EQ(Text(u"BottomStatus"), u"共找到 3 个文件，已选中 2 个文件，共 400字节");
}

TEST_F(ResultsPage, LeavingClearsEverythingAndNamesThePageToReturnTo) {
    page.EnterResultsPage(kRecoverModeFormatted, 1);
    Hand(u"a.jpg", u"C:\\x\\", u"2015-06-20  10:30");
    // The tick is needed to put a file into rows, model and trees; without it the checks for
    // emptiness below would prove nothing.
    Tick();
    manager.FindControl(u"NameFilter")->SetText(u"a");
    // Leaving while the scan runs stops it before its records go.
    EXPECT_EQ(page.LeaveResultsPage(), 2);
    // The order counts: the scan is stopped first, then the helper threads are waited for, and the
    // source is closed last.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"stop", "helpers", "close-source"}));
    EXPECT_TRUE(host.rows.empty());
    EXPECT_FALSE(host.timer);
    EXPECT_TRUE(path.IsEmpty() && type.IsEmpty() && time.IsEmpty());
    EXPECT_FALSE(page.Model().HasResults());
    EXPECT_EQ(Text(u"NameFilter"), u"");
    EXPECT_FALSE(Enabled(u"btnRestoreFiles"));
    EXPECT_TRUE(Visible(u"scanProgressCtl"));
    // Only the mode changes here. Leaving a page that is already empty must work too, and the
    // returned number depends on the mode: 2 for formatted, 0 for the recycle bin, 5 for a lost
    // partition.
    page.SetMode(kRecoverModeRecycleBin);
    EXPECT_EQ(page.LeaveResultsPage(), 0);
    page.SetMode(kRecoverModeLostPartition);
    EXPECT_EQ(page.LeaveResultsPage(), 5);
}

TEST_F(ResultsPage, ALoadedResultIsShownAndEnds) {
    Hand(u"a.jpg", u"C:\\x\\", u"2015-06-20  10:30");
    page.ShowResultsPage(kRecoverModeDeleted);
    // The button is enabled before any tick has run, so the page has to count files still waiting
    // in the queue as results.
    EXPECT_TRUE(Enabled(u"btnRestoreFiles"));
    // The argument is true for a loaded result, and saving stays disabled despite the file in it.
    // After a scan with results, where it is false, saving is enabled.
    page.OnScanFinished(true);
    EXPECT_FALSE(Enabled(u"SaveScanResultButton"));
    Tick();
    Tick();
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(host.rows.size(), 1u);
}
