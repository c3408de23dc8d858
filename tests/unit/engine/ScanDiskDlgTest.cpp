// The scan engine control runs a real worker over a real file: start, pause, resume, stop, the bounded
// waits, the reports it posts and the ones it thins out.
#include "engine/scan/ScanDiskDlg.h"

#include "app/EngineTexts.h"
#include "app/WindowMessages.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

namespace {

// The source is 600 chunks of 4096 bytes, 2457600 bytes in all. WalkFileBody lists one item per
// chunk, so kChunks is also the number of found files, the examined count and the progress total
// that the tests expect.
constexpr uint32_t kChunk = 4096;
constexpr uint32_t kChunks = 600;
// MakeEngine registers its walk under this name and gives it to the volume by default. A volume
// with another name, such as RAW, therefore finds no directory walk to run.
const CString kTestFs(u"TESTFS");

// What the test bodies see and do; the bodies are plain functions, as the real walks are.
struct tagBodyControl {
    // Slept after each item. With 1 ms the 600 items take well over half a second, which leaves a
    // test time to pause or stop the walk before it ends by itself.
    std::atomic<uint32_t> itemDelayMs{0};
    // Indexed by the EScanBody value, so a kind numbered 4 or more would write past the end.
    std::atomic<int> kindsRun[4] = {};
    CManualResetEvent stuckRelease{true}; // reset: the body ignores its stop flag until set
    std::atomic<bool> stuckEntered{false};
    // Not atomic, unlike its neighbours: the worker writes it, so a test may read it only after
    // WaitThreadEnd has returned true.
    CString startFolderSeen;
    // When set, WalkFileBody arms five refusals on this queue as its last act, so they meet the
    // posts that close the scan and not the progress reports of the walk.
    std::atomic<CScanOwnerQueue*> failQueue{nullptr};
    std::atomic<uint64_t> fakeNowMs{0};
    std::atomic<size_t> fixedVolumesSeen{0};
    std::atomic<size_t> formatsSeen{0};
};
// The bodies are plain function pointers and can't capture the fixture, so they reach it through
// this global. A body must have returned before TearDown sets it to null, or it would dereference
// a null pointer.
tagBodyControl* g_Body = nullptr;

// Reads the source chunk by chunk through positional reads and lists one item per chunk, checking
// the stop flag and the pause event before each, as every walk does.
void WalkFileBody(CScanContext& scan) {
    g_Body->kindsRun[static_cast<int>(EScanBody::kDirectories)]++;
    g_Body->startFolderSeen = scan.GetStartFolder();
    CRawFile file;
    // Open answers 0 for success, so any other value takes the error path and the walk ends
    // without an item.
    if (file.Open(scan.GetImagePath()) != 0) {
        scan.RequestMessageBox(u"NTFSInvalid");
        return;
    }
    std::vector<uint8_t> buffer(kChunk);
    // The loop has no bound of its own. At i = 600 the offset is 2457600, the end of the source,
    // and a read that fails or brings no bytes ends the walk.
    for (uint32_t i = 0;; ++i) {
        // Blocks while the scan is paused and gives false once it is stopped. Because it comes
        // before the read, an item already begun is still finished and listed after a pause.
        if (!scan.WaitToContinue())
            break;
        uint32_t done = 0;
        if (file.ReadAt(uint64_t{i} * kChunk, buffer.data(), kChunk, &done) != 0 || done == 0)
            break;
        scan.AddExamined();
        // The reference holds the chunk number and the size holds the bytes really read, so a test
        // can check the order of the items and that their sizes add up to the source.
        scan.AddFoundFile(std::make_unique<CFileItem>(
            FormatText(u"chunk%d.bin", i), scan.GetVolume()->m_RootPath, u"2024-01-01  00:00", done, i));
        // Posted after AddFoundFile, so the item in hand is already counted: the first report
        // reads "Found 1", not "Found 0".
        scan.PostProgress(static_cast<int32_t>(i), kChunks, scan.FormatScanningText(scan.GetFoundCount()),
                          true, true);
        if (const uint32_t ms = g_Body->itemDelayMs.load())
            SleepMs(ms);
    }
    if (CScanOwnerQueue* q = g_Body->failQueue.load())
        q->FailNextPosts(5, EPostResult::kBusy);
}

// Stands for a read that hangs: it does not look at the stop flag until released.
void StuckBody(CScanContext& scan) {
    // Set before the wait, so a test that sees it knows the worker is inside the body and that a
    // stop can no longer keep the body from starting.
    g_Body->stuckEntered = true;
    // Waits without a time limit. The event is manual-reset and begins set, so the body passes
    // straight through unless a test has called Reset first, and one Set lets later runs through
    // as well.
    g_Body->stuckRelease.Wait(-1);
    scan.AddFoundFile(std::make_unique<CFileItem>(u"late.bin", u"E:\\", u"", 1, 0));
    scan.PostProgress(1, 2, u"", true, true);
}

// Moves the scan's clock on by 1 ms before each report and never sleeps, so 200000 reports cover
// 200 s of scan time however fast the machine runs them. It doesn't look at the stop flag.
void FloodBody(CScanContext& scan) {
    for (int i = 0; i < 200000; ++i) {
        g_Body->fakeNowMs += 1;
        scan.PostProgress(i, 200000, u"", true, true);
    }
}

// Instantiated once per kind, because a plain function pointer carries no data that could tell the
// body which kind it was registered for. It posts no progress and lists no files, so whatever the
// queue holds afterwards came from the engine.
template <EScanBody K> void CountingBody(CScanContext& scan) {
    g_Body->kindsRun[static_cast<int>(K)]++;
    g_Body->fixedVolumesSeen = scan.GetFixedVolumes().size();
    g_Body->formatsSeen = scan.GetSelectedFormats().size();
}

// Each test gets its own source file, queue and body controls. m_Body is declared first and so
// destroyed last, after the queue and the folder.
class ScanDiskDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Body = &m_Body;
        SetEngineLangTextSource([](const CString& key) -> CString {
            // Keys other than these two give an empty text.
            static const std::map<std::u16string, std::u16string> texts = {{u"ScanningFile", u"Found %d"},
                                                                           {u"RemainTime", u"Left %s"}};
            const auto it = texts.find(key.Str());
            return it == texts.end() ? CString() : CString(it->second);
        });
        std::vector<uint8_t> bytes(size_t{kChunk} * kChunks);
        // A fixed seed gives the same bytes in each run. Unsigned arithmetic wraps by definition,
        // so the generator can't overflow. The tests check lengths and counts, not the content.
        uint32_t x = 12345;
        for (auto& b : bytes) {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 16);
        }
        m_Image = m_Folder.Join(u"source.img");
        // A fatal failure here makes the test framework skip the test body, which would otherwise
        // use a queue not yet created.
        ASSERT_TRUE(WriteBytes(m_Image, bytes));
        m_Queue = std::make_shared<CScanOwnerQueue>();
        g_RecoverMode = kRecoverModeDeleted;
    }
    // The text source, the mode and g_Body are global to the process. They are put back here so
    // that the next test doesn't inherit them.
    void TearDown() override {
        SetEngineLangTextSource(nullptr);
        g_RecoverMode = kRecoverModeNone;
        g_Body = nullptr;
    }

    // The argument names only the volume's file system; the walk stays registered under kTestFs.
    // MakeEngine(u"RAW") thus gives an engine whose volume matches no registered directory walk.
    std::unique_ptr<CScanDiskDlg> MakeEngine(const CString& fs = kTestFs) {
        auto engine = std::make_unique<CScanDiskDlg>(m_Queue);
        const tagScanVolume volume{u"E:\\", fs};
        engine->SetVolume(&volume);
        engine->SetImagePath(m_Image);
        engine->SetScanBody(EScanBody::kDirectories, kTestFs, &WalkFileBody);
        return engine;
    }

    // Reads messages until WM_SCAN_FINISHED; false when it does not come within the bound.
    bool WaitFinished(std::vector<tagOwnerMessage>* before = nullptr, int64_t timeoutMs = 30000) {
        tagOwnerMessage m;
        while (m_Queue->WaitMessage(&m, timeoutMs)) {
            if (m.m_Message == WM_SCAN_FINISHED)
                return true;
            if (before)
                before->push_back(std::move(m));
        }
        return false;
    }

    tagBodyControl m_Body;
    CTempFolder m_Folder;
    CString m_Image;
    std::shared_ptr<CScanOwnerQueue> m_Queue;
};

} // namespace

TEST_F(ScanDiskDlgTest, WalksTheWholeSourceThenReportsAndFinishes) {
    auto engine = MakeEngine();
    EXPECT_TRUE(engine->IsStopped());
    // StartScan only starts the worker. The order below matters: WaitFinished shows that the end
    // was posted, WaitThreadEnd that the thread is done, and only then is the context expected to
    // be gone.
    ASSERT_TRUE(engine->StartScan(u"", true));
    std::vector<tagOwnerMessage> reports;
    ASSERT_TRUE(WaitFinished(&reports));
    EXPECT_TRUE(engine->IsStopped());
    EXPECT_TRUE(engine->WaitThreadEnd());
    EXPECT_FALSE(engine->GetContext());

    const auto files = m_Queue->TakeFoundFiles();
    ASSERT_EQ(kChunks, files.size());
    uint64_t bytes = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        // A reference equal to the index shows that no item was lost, repeated or moved on its way
        // through the queue.
        EXPECT_EQ(i, files[i]->GetReference());
        EXPECT_EQ(CString(u"E:\\"), files[i]->GetFolder());
        bytes += files[i]->GetSize();
    }
    EXPECT_EQ(uint64_t{kChunk} * kChunks, bytes);
    EXPECT_EQ(kChunks, engine->GetFoundCount());
    EXPECT_EQ(kChunks, engine->GetExaminedCount());

    ASSERT_FALSE(reports.empty());
    const tagScanProgress& first = *reports.front().m_Progress;
    EXPECT_EQ(1, first.m_Visible);
    EXPECT_EQ(CString(u"Found 1"), first.m_Text);
    // The closing report hides the progress and zeroes both counts but keeps the total in its
    // text, here "Found 600".
    const tagScanProgress& last = *reports.back().m_Progress;
    EXPECT_EQ(0, last.m_Visible);
    EXPECT_EQ(0, last.m_Done);
    EXPECT_EQ(0, last.m_Total);
    EXPECT_EQ(FormatText(u"Found %d", kChunks), last.m_Text);
    for (const auto& r : reports)
        EXPECT_EQ(1, r.m_LParam);
}

TEST_F(ScanDiskDlgTest, PauseHoldsTheWorkerUntilResume) {
    m_Body.itemDelayMs = 1;
    auto engine = MakeEngine();
    ASSERT_TRUE(engine->StartScan(u"", true));
    // Waiting for five items makes sure that the pause meets a walk under way and not a thread
    // still starting.
    ASSERT_TRUE(m_Queue->WaitFoundFileTotal(5, 20000));
    engine->Pause();
    EXPECT_TRUE(engine->IsPaused());
    SleepMs(100); // the item in hand when the pause came is finished
    const size_t held = m_Queue->GetFoundFileTotal();
    SleepMs(300);
    EXPECT_EQ(held, m_Queue->GetFoundFileTotal());
    // Without this check a walk that had already ended would also show a steady count, and the
    // comparison above would prove nothing.
    EXPECT_LT(held, kChunks);
    EXPECT_FALSE(engine->IsStopped());
    engine->Resume();
    EXPECT_FALSE(engine->IsPaused());
    ASSERT_TRUE(WaitFinished());
    EXPECT_TRUE(engine->WaitThreadEnd());
    // The full count after the resume shows that the pause neither skipped a chunk nor listed one
    // twice.
    EXPECT_EQ(kChunks, m_Queue->GetFoundFileTotal());
}

TEST_F(ScanDiskDlgTest, StoppingAPausedWorkerReleasesItWithinTheBound) {
    // Both the user's stop and the end-of-scan wait wake a paused worker.
    for (const bool userStop : {true, false}) {
        // A fresh queue for each pass: the total counts all files ever added, so the old one would
        // satisfy the wait for five items at once.
        m_Queue = std::make_shared<CScanOwnerQueue>();
        m_Body.itemDelayMs = 1;
        auto engine = MakeEngine();
        ASSERT_TRUE(engine->StartScan(u"", true));
        ASSERT_TRUE(m_Queue->WaitFoundFileTotal(5, 20000));
        engine->Pause();
        SleepMs(50);
        if (userStop) {
            EXPECT_TRUE(engine->Stop());
            EXPECT_TRUE(engine->IsStopped());
            EXPECT_TRUE(WaitFinished());
            EXPECT_TRUE(engine->WaitThreadEnd());
        } else {
            // No Stop comes first here: WaitThreadEnd alone has to release the paused worker. Once
            // it returns true the end is already queued, hence the timeout of 0.
            EXPECT_TRUE(engine->WaitThreadEnd());
            EXPECT_TRUE(WaitFinished(nullptr, 0));
        }
        EXPECT_FALSE(engine->IsPaused());
        EXPECT_FALSE(engine->GetContext());
        // Fewer than 600 files means that the worker was cut short and not just resumed and left
        // to run to its end.
        EXPECT_LT(m_Queue->GetFoundFileTotal(), kChunks);
    }
}

TEST_F(ScanDiskDlgTest, RefusesASecondStartWhileAWorkerRuns) {
    auto engine = MakeEngine();
    // Takes the place of the walk that MakeEngine registered for the same kind and file system.
    engine->SetScanBody(EScanBody::kDirectories, kTestFs, &StuckBody);
    // Must come before StartScan, or the body could pass the event before it is reset and the
    // second start would no longer meet a running worker.
    m_Body.stuckRelease.Reset();
    ASSERT_TRUE(engine->StartScan(u"", true));
    EXPECT_FALSE(engine->StartScan(u"", true));
    EXPECT_FALSE(engine->StartRecycleScan());
    m_Body.stuckRelease.Set();
    ASSERT_TRUE(WaitFinished());
    EXPECT_TRUE(engine->WaitThreadEnd());
    // The same engine can scan again once its thread has been waited for. The event is still set,
    // so this run isn't held.
    EXPECT_TRUE(engine->StartScan(u"", true));
    EXPECT_TRUE(WaitFinished());
}

TEST_F(ScanDiskDlgTest, AWorkerThatOutlivesItsWaitKeepsWhatItUses) {
    // A weak pointer doesn't prolong the context's life, so it shows when the last real owner lets
    // go.
    std::weak_ptr<CScanContext> context;
    {
        auto engine = MakeEngine();
        engine->SetScanBody(EScanBody::kDirectories, kTestFs, &StuckBody);
        // Both waits are cut to 20 ms so that Stop and WaitThreadEnd give up quickly on a body
        // that can't end yet.
        engine->SetWaitBounds(20, 20);
        m_Body.stuckRelease.Reset();
        ASSERT_TRUE(engine->StartScan(u"", true));
        context = engine->GetContext();
        while (!m_Body.stuckEntered)
            SleepMs(1);
        // False says that the worker didn't end within the bound. The stop still counts as made:
        // IsStopped is true below although the thread is running.
        EXPECT_FALSE(engine->Stop());
        EXPECT_FALSE(engine->WaitThreadEnd());
        EXPECT_FALSE(engine->StartScan(u"", true)); // the stale worker still uses the engine's state
        EXPECT_TRUE(engine->IsStopped());
    } // the control goes while its worker still runs
    // The engine is destroyed by now, so the context lives only through what the worker holds.
    EXPECT_FALSE(context.expired());
    m_Body.stuckRelease.Set();
    // The worker finishes its item, reports and posts the end into the owner it shares.
    std::vector<tagOwnerMessage> reports;
    ASSERT_TRUE(WaitFinished(&reports));
    EXPECT_EQ(1u, m_Queue->GetFoundFileTotal());
    // The worker can hold the context a little longer after it has posted the end, so the test
    // polls for the release, for at most 20 s, instead of expecting it at once.
    const uint64_t start = GetTickCountMs();
    while (!context.expired() && GetTickCountMs() - start < 20000)
        SleepMs(5);
    EXPECT_TRUE(context.expired());
}

TEST_F(ScanDiskDlgTest, EachModeRunsItsBodyAndEndsWithFinished) {
    // Each row gives a mode and a file system and names the one body that must run. RAW and
    // lower-case testfs match no body, as names are compared exactly, yet such a scan still ends
    // with its report and finish message. Deep scan is the one mode here that ends without a final
    // report.
    struct {
        int mode;
        bool recycle;
        const char16_t* fs;
        int kind; // -1: no body runs
        bool finalReport;
    } const cases[] = {
        {kRecoverModeDeleted, false, u"TESTFS", static_cast<int>(EScanBody::kDirectories), true},
        {kRecoverModeRemovable, false, u"TESTFS", static_cast<int>(EScanBody::kDirectories), true},
        {kRecoverModeFormatted, false, u"TESTFS", static_cast<int>(EScanBody::kFormatted), true},
        {kRecoverModeDeepScan, false, u"TESTFS", static_cast<int>(EScanBody::kDeepScan), false},
        {kRecoverModeRecycleBin, true, u"TESTFS", static_cast<int>(EScanBody::kRecycleBin), true},
        {kRecoverModeDeleted, false, u"RAW", -1, true},
        {kRecoverModeDeleted, false, u"testfs", -1, true},
    };
    for (const auto& c : cases) {
        m_Queue = std::make_shared<CScanOwnerQueue>();
        // m_Body lives for the whole test, so the counts of the previous row have to be cleared.
        for (auto& k : m_Body.kindsRun)
            k = 0;
        g_RecoverMode = c.mode;
        auto engine = MakeEngine(c.fs);
        engine->SetScanBody(EScanBody::kDirectories, kTestFs, &CountingBody<EScanBody::kDirectories>);
        engine->SetScanBody(EScanBody::kFormatted, kTestFs, &CountingBody<EScanBody::kFormatted>);
        engine->SetScanBody(EScanBody::kRecycleBin, u"", &CountingBody<EScanBody::kRecycleBin>);
        engine->SetScanBody(EScanBody::kDeepScan, u"", &CountingBody<EScanBody::kDeepScan>);
        engine->SetFixedVolumes({{u"C:\\", u"NTFS"}, {u"D:\\", u"FAT32"}});
        engine->SetSelectedFormats({u"FILE_TYPE_PNG"});
        // The recycle bin scan has a start call of its own; the other modes share StartScan and
        // are told apart by g_RecoverMode.
        ASSERT_TRUE(c.recycle ? engine->StartRecycleScan() : engine->StartScan(u"", true));
        std::vector<tagOwnerMessage> reports;
        ASSERT_TRUE(WaitFinished(&reports)) << c.mode;
        EXPECT_TRUE(engine->WaitThreadEnd());
        // All four counters are checked, so a wrong body that ran beside the right one is noticed
        // too.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(k == c.kind ? 1 : 0, m_Body.kindsRun[k].load()) << "mode " << c.mode << " kind " << k;
        EXPECT_EQ(c.finalReport ? 1u : 0u, reports.size()) << c.mode;
        // When no body ran, these two fields still hold the values of an earlier row and would
        // prove nothing.
        if (c.kind >= 0) {
            EXPECT_EQ(2u, m_Body.fixedVolumesSeen.load()) << c.mode;
            EXPECT_EQ(1u, m_Body.formatsSeen.load()) << c.mode;
        }
    }
}

TEST_F(ScanDiskDlgTest, StartWithoutVolumeOrOwnerStartsNothing) {
    auto engine = MakeEngine();
    engine->SetVolume(nullptr);
    EXPECT_FALSE(engine->IsSupportedFileSystem());
    EXPECT_FALSE(engine->StartScan(u"", true));
    EXPECT_FALSE(engine->IsWorkerRunning());
    // A refused start still posts the finish message, so an owner that waits for the end of the
    // scan isn't left waiting.
    auto messages = m_Queue->TakeMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(WM_SCAN_FINISHED, messages[0].m_Message);

    // Without a queue nothing can be posted, so both starts refuse. Stop gives true, as there is
    // no worker to wait for.
    CScanDiskDlg orphan(nullptr);
    EXPECT_FALSE(orphan.StartScan(u"", true));
    EXPECT_FALSE(orphan.StartRecycleScan());
    EXPECT_TRUE(orphan.IsStopped());
    EXPECT_TRUE(orphan.Stop());
}

TEST_F(ScanDiskDlgTest, SupportedFileSystemNamesAreExact) {
    // Upper and lower case count: exFAT is supported, EXFAT is not. MakeEngine registers its walk
    // for none of these names, yet the first four are supported.
    const struct {
        const char16_t* fs;
        bool supported;
    } cases[] = {{u"NTFS", true},  {u"FAT32", true},  {u"FAT", true},  {u"exFAT", true},
                 {u"ntfs", false}, {u"EXFAT", false}, {u"RAW", false}, {u"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.supported, MakeEngine(c.fs)->IsSupportedFileSystem()) << CString(c.fs).ToUtf8();
}

TEST_F(ScanDiskDlgTest, ABareRootAsStartFolderMeansTheWholeVolume) {
    // Only the root with its backslash turns into an empty start folder. "C:" lacks the backslash
    // and reaches the walk unchanged, as does a real folder.
    const struct {
        const char16_t* given;
        const char16_t* seen;
    } cases[] = {{u"", u""}, {u"C:\\", u""}, {u"C:\\Photos", u"C:\\Photos"}, {u"C:", u"C:"}};
    for (const auto& c : cases) {
        auto engine = MakeEngine();
        ASSERT_TRUE(engine->StartScan(c.given, true));
        ASSERT_TRUE(WaitFinished());
        EXPECT_TRUE(engine->WaitThreadEnd());
        EXPECT_EQ(CString(c.seen), m_Body.startFolderSeen) << CString(c.given).ToUtf8();
        // The engine forgets the folder when the scan ends, so "C:\Photos" can't limit a later
        // scan by accident.
        EXPECT_TRUE(engine->GetStartFolder().IsEmpty());
        m_Queue->TakeFoundFiles();
    }
}

TEST_F(ScanDiskDlgTest, VisibleReportsAreThinnedAtTheSender) {
    auto engine = MakeEngine();
    engine->SetScanBody(EScanBody::kDirectories, kTestFs, &FloodBody);
    // Set before the start, so that the whole scan runs on the clock that FloodBody moves.
    engine->SetClock([] { return g_Body->fakeNowMs.load(); });
    ASSERT_TRUE(engine->StartScan(u"", true));
    std::vector<tagOwnerMessage> reports;
    ASSERT_TRUE(WaitFinished(&reports));
    EXPECT_TRUE(engine->WaitThreadEnd());
    // 200000 reports over 200 s of the scan's clock: one per interval goes out, plus the final one.
    const size_t expected = 200000 / kProgressIntervalMs + 1;
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(reports.size()), 2.0);
    EXPECT_EQ(0, reports.back().m_Progress->m_Visible);
}

TEST_F(ScanDiskDlgTest, TheEndOfAScanSurvivesAFullOwnerQueue) {
    m_Body.failQueue = m_Queue.get();
    auto engine = MakeEngine();
    ASSERT_TRUE(engine->StartScan(u"", true));
    ASSERT_TRUE(WaitFinished());
    EXPECT_TRUE(engine->WaitThreadEnd());
    // The first refusal meets the final report and the other four the finish message, whose fifth
    // try gets through: 1 + 4 = 5.
    EXPECT_EQ(5, m_Queue->GetRefusedPosts()); // the final report was dropped and freed, the end retried

    // An owner that is gone is not waited for.
    m_Body.failQueue = nullptr;
    // After Close a post answers that the owner is gone. The worker must then give up its end
    // message, or WaitThreadEnd would run into its bound.
    m_Queue->Close();
    ASSERT_TRUE(engine->StartScan(u"", true));
    EXPECT_TRUE(engine->WaitThreadEnd());
}

TEST(ScanProgress, RemainingTimeFollowsTheFractionDone) {
    // The time left is the elapsed time multiplied by what remains and divided by what is done.
    // The first row gives 100 * 750 / 250 = 300 s, or 00:05:00. A done count or a total of 0
    // allows no estimate and gives an empty text.
    const struct {
        int64_t elapsed;
        int32_t done, total;
        const char16_t* text;
    } cases[] = {
        {100, 250, 1000, u"00:05:00"},
        {3599, 1, 2, u"00:59:59"},
        {3600, 1, 2, u"01:00:00"},
        {10, 1, 1000000, u"99:59:59"},         // 2777 hours: 100 hours or more show as the most
        {3000000, 1, 2147483647, u"99:59:59"}, // far past what an integer holds
        {50, 2000, 1000, u"00:00:00"},         // a count past its total
        {0, 5, 10, u"00:00:00"},
        {100, 0, 1000, u""},
        {100, 10, 0, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString(c.text), FormatRemainTime(c.elapsed, c.done, c.total))
            << c.elapsed << " " << c.done;
}

TEST(ScanProgress, RemainingTimeCountsOnlyRunningTime) {
    // This test has no fixture to clean up after it, so it sets the global text source itself and
    // clears it in its last line.
    SetEngineLangTextSource(
        [](const CString& key) { return key == u"RemainTime" ? CString(u"Left %s") : CString(); });
    auto queue = std::make_shared<CScanOwnerQueue>();
    std::atomic<uint64_t> now{0};
    // The context is driven directly, with no engine and no thread, so each report is made at
    // exactly the time the test sets.
    CScanContext scan(queue, tagScanSettings(), CScanBodyTable(), [&] { return now.load(); });
    // Sets the clock, posts one report and takes it out again at once. The timeout of 0 demands
    // that the report is queued by the time PostProgress returns.
    auto report = [&](uint64_t at, int32_t done) {
        now = at;
        scan.PostProgress(done, 1000, u"", true, false);
        tagOwnerMessage m;
        EXPECT_TRUE(queue->WaitMessage(&m, 0)) << at;
        return m.m_Progress ? m.m_Progress->m_RemainText : CString();
    };
    (void)report(0, 0);
    // The report at 0 started the clock, so 40 s have run when the pause stops it.
    now = 40000;
    scan.Pause();
    // While paused the clock stands: 40 s ran for a quarter, 120 s are left.
    EXPECT_EQ(report(70000, 250), CString(u"Left 00:02:00"));
    now = 100000;
    scan.Resume();
    // 60 s of pause are not counted: 50 s ran for half, 50 s are left.
    EXPECT_EQ(report(110000, 500), CString(u"Left 00:00:50"));
    SetEngineLangTextSource(nullptr);
}

TEST(ScanProgress, RemainingTextIsRecomputedAtMostOnceASecond) {
    SetEngineLangTextSource(
        [](const CString& key) { return key == u"RemainTime" ? CString(u"Left %s") : CString(); });
    auto queue = std::make_shared<CScanOwnerQueue>();
    std::atomic<uint64_t> now{0};
    tagScanSettings settings;
    CScanContext scan(queue, settings, CScanBodyTable(), [&] { return now.load(); });
    // Row two gives 100 * 750 / 250 = 300 s. Row three comes 500 ms later and keeps that text,
    // although a new estimate would be about 00:03:54. Row four is 1200 ms after the last estimate
    // and is worked out anew: 101 whole seconds for half the work leave 101 s. The last row is
    // empty even though it falls within the second.
    const struct {
        uint64_t at;
        int32_t done;
        const char16_t* remain;
    } steps[] = {
        {0, 0, u""}, // the first report starts the clock
        {100000, 250, u"Left 00:05:00"},
        {100500, 300, u"Left 00:05:00"}, // within the second: the same text
        {101200, 500, u"Left 00:01:41"},
        {101300, 0, u""},
    };
    for (const auto& s : steps) {
        now = s.at;
        scan.PostProgress(s.done, 1000, u"", s.done != 0, true);
        tagOwnerMessage m;
        ASSERT_TRUE(queue->WaitMessage(&m, 0)) << s.at;
        EXPECT_EQ(CString(s.remain), m.m_Progress->m_RemainText) << s.at;
    }
    SetEngineLangTextSource(nullptr);
}
