// The save and load workers: their threads, their thinned progress, the user's stop, and the texts they name.
#include "SrfTestFiles.h"
#include "app/LangFile.h"
#include "app/WindowMessages.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/resultfile/LoadResultWorker.h"
#include "engine/resultfile/SaveResultWorker.h"
#include "platform/Event.h"
#include "platform/FileOps.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace srftest;

namespace {

/// A dialog whose first progress report holds the worker until the test lets it go.
class CHoldingDialog : public CScanOwnerQueue {
public:
    EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        // exchange returns the earlier value, so only the first progress report enters this
        // branch. The message is tested first, so a message of another kind neither blocks nor
        // uses up the one hold.
        if (message == WM_RECOVER_PROGRESS && !m_Held.exchange(true)) {
            // This signal has to come before the wait: the test waits for m_Holding and only then
            // sets m_Release, so the other order would leave both threads waiting for each other.
            m_Holding.Set();
            (void)m_Release.Wait(-1);
        }
        return CScanOwnerQueue::PostOwnerMessage(message, wParam, lParam);
    }
    CManualResetEvent m_Holding{false};
    CManualResetEvent m_Release{false};

private:
    std::atomic<bool> m_Held{false};
};

// Item i is named file<i>.jpg and has a size of 1000 + i bytes, so no two are alike: with a count
// of 2500 the last is file2499.jpg of 3499 bytes.
std::vector<std::unique_ptr<CFileItem>> ManyItems(int count) {
    std::vector<std::unique_ptr<CFileItem>> items;
    for (int i = 0; i < count; ++i)
        items.push_back(std::make_unique<CFileItem>(FormatText(u"file%d.jpg", i), u"E:\\DCIM\\",
                                                    u"2019-03-04  05:06", 1000u + i, 0));
    return items;
}

// The request takes bare pointers to the items, so the caller's vector has to outlive the save.
// The drive letter and size match the image that CMappedSources puts behind E:, which each test
// here sets up first.
tagSaveRequest VolumeRequest(const CString& path, const std::vector<std::unique_ptr<CFileItem>>& items) {
    tagSaveRequest request;
    request.m_Path = path;
    request.m_Source.m_Mode = 1;
    request.m_Source.m_DriveLetter = u'E';
    request.m_Source.m_Size = kVolumeSize;
    for (const auto& item : items)
        request.m_FoundFiles.push_back(item.get());
    return request;
}

// The WM_RECOVER_PROGRESS reports among messages: each a new per mille, in order.
std::vector<tagOwnerMessage> ProgressReports(std::vector<tagOwnerMessage> messages) {
    std::vector<tagOwnerMessage> reports;
    // Starting at -1 lets a first report of 0 per mille pass the strictly-greater check below.
    int64_t last = -1;
    for (auto& m : messages) {
        if (m.m_Message != WM_RECOVER_PROGRESS)
            continue;
        // wParam is the position and lParam the total, which must not be 0. Of 2500, positions 0,
        // 1 and 2 all give 0 per mille and position 3 gives 1, so a worker that reported each item
        // would fail the next check.
        const int64_t perMille = static_cast<int64_t>(m.m_WParam * 1000 / static_cast<uint64_t>(m.m_LParam));
        EXPECT_GT(perMille, last) << "a report that shows nothing new";
        last = perMille;
        reports.push_back(std::move(m));
    }
    return reports;
}

} // namespace

TEST(SrfWorker, SaveAndLoadRunOnTheirThreadsAndReportEachNewPerMille) {
    CMappedSources sources;
    const CString path = sources.Folder().Join(u"many.srf");
    const auto items = ManyItems(2500);
    const CResultFileKey key(kProgramFolder);

    auto saveDialog = std::make_shared<CScanOwnerQueue>();
    CSaveResultWorker saver(saveDialog, key);
    // Counting the calls, rather than setting a flag, also shows an end that is told twice.
    std::atomic<int> saveEnds{0};
    ASSERT_TRUE(saver.Start(VolumeRequest(path, items), [&](ESaveResult r) {
        EXPECT_EQ(ESaveResult::kSaved, r);
        ++saveEnds;
    }));
    // The end callback writes to locals of this test by reference, so the worker has to be
    // finished before they are read or go out of scope.
    ASSERT_TRUE(saver.Wait(30000));
    EXPECT_EQ(1, saveEnds.load());
    EXPECT_EQ(1, saver.GetResult());
    const auto saveReports = ProgressReports(saveDialog->TakeMessages());
    ASSERT_FALSE(saveReports.empty());
    // Strictly rising values from 0 to 1000 per mille leave room for at most 1001 reports. The
    // save's last one is 2500 of 2500, which is 1000 per mille.
    EXPECT_LE(saveReports.size(), 1001u);
    EXPECT_EQ(2500u, saveReports.back().m_WParam);
    EXPECT_EQ(2500, saveReports.back().m_LParam);

    auto loadDialog = std::make_shared<CScanOwnerQueue>();
    auto mainWindow = std::make_shared<CScanOwnerQueue>();
    CLoadResultWorker loader(loadDialog, mainWindow, key);
    std::unique_ptr<tagLoadedResult> loaded;
    ASSERT_TRUE(loader.Start(path, 1, [&](ELoadResult r, std::unique_ptr<tagLoadedResult> l) {
        EXPECT_EQ(ELoadResult::kLoaded, r);
        // Every record reached the main window before the load's end is told.
        EXPECT_EQ(2500u, mainWindow->GetFoundFileTotal());
        // Nothing has been posted to the main window at this point, yet three messages are there
        // after Wait: they follow this callback, so the callback has the loaded record before the
        // window hears of it.
        EXPECT_TRUE(mainWindow->TakeMessages().empty());
        loaded = std::move(l);
    }));
    EXPECT_EQ(1, loader.GetMode());
    ASSERT_TRUE(loader.Wait(30000));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(1, loaded->m_RecoverMode);
    const auto files = mainWindow->TakeFoundFiles();
    ASSERT_EQ(2500u, files.size());
    EXPECT_EQ(CString(u"file2499.jpg"), files.back()->GetName());
    const auto loadReports = ProgressReports(loadDialog->TakeMessages());
    ASSERT_FALSE(loadReports.empty());
    // One fewer than for the save, because a report made ahead of its block stops at 999 per
    // mille. Positions 2498 and 2499 both give 999, so the last report is compared below by per
    // mille and not by position.
    EXPECT_LE(loadReports.size(), 1000u);
    EXPECT_EQ(0u, loadReports.front().m_WParam);
    // Blocks are reported before they are read: the last report is the last block's per mille.
    EXPECT_EQ(999u, loadReports.back().m_WParam * 1000 / 2500);
    EXPECT_EQ(3u, mainWindow->TakeMessages().size());
}

TEST(SrfWorker, AStoppedSaveDeletesTheFileAndShowsNothing) {
    CMappedSources sources;
    const CString path = sources.Folder().Join(u"stopped.srf");
    const auto items = ManyItems(50);
    auto dialog = std::make_shared<CHoldingDialog>();
    CSaveResultWorker saver(dialog, CResultFileKey(kProgramFolder));
    // Starts as the opposite of the expected result, so a callback that never ran fails the check
    // below.
    ESaveResult ended = ESaveResult::kSaved;
    ASSERT_TRUE(saver.Start(VolumeRequest(path, items), [&](ESaveResult r) { ended = r; }));
    ASSERT_TRUE(dialog->m_Holding.Wait(30000));
    // The stop is set while the worker is held inside its first report. Releasing it first would
    // let it save all 50 items before the stop arrived.
    saver.Stop();
    dialog->m_Release.Set();
    ASSERT_TRUE(saver.Wait(30000));
    EXPECT_EQ(ESaveResult::kStopped, ended);
    EXPECT_EQ(0, saver.GetResult());
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(dialog->TakeMessageBoxes().empty());
}

TEST(SrfWorker, AStoppedLoadKeepsNothingAndShowsNothing) {
    CMappedSources sources;
    const CString path = sources.Folder().Join(u"result.srf");
    const auto items = ManyItems(50);
    // RunSave works without a worker object and returns its result directly. It leaves a complete
    // file, so the load below can end early only because of the stop.
    CScanOwnerQueue saveDialog;
    ASSERT_EQ(ESaveResult::kSaved,
              CSaveResultWorker::RunSave(VolumeRequest(path, items), CResultFileKey(kProgramFolder),
                                         saveDialog, nullptr));

    auto dialog = std::make_shared<CHoldingDialog>();
    auto mainWindow = std::make_shared<CScanOwnerQueue>();
    CLoadResultWorker loader(dialog, mainWindow, CResultFileKey(kProgramFolder));
    // Both start as a successful load would leave them, so the checks below hold only if the
    // callback ran with kStopped and a null record.
    ELoadResult ended = ELoadResult::kLoaded;
    bool gotRecord = true;
    ASSERT_TRUE(loader.Start(path, 1, [&](ELoadResult r, std::unique_ptr<tagLoadedResult> l) {
        ended = r;
        gotRecord = l != nullptr;
    }));
    ASSERT_TRUE(dialog->m_Holding.Wait(30000));
    loader.Stop();
    dialog->m_Release.Set();
    ASSERT_TRUE(loader.Wait(30000));
    EXPECT_EQ(ELoadResult::kStopped, ended);
    EXPECT_FALSE(gotRecord);
    EXPECT_EQ(0u, mainWindow->GetFoundFileTotal());
    EXPECT_TRUE(mainWindow->TakeMessages().empty());
    EXPECT_TRUE(dialog->TakeMessageBoxes().empty());
}

TEST(SrfWorker, EveryMessageTheWorkersShowIsInTheShippedLanguageFile) {
    // Results are taken by number from 0 to kStopped, so a value added after kStopped would not be
    // looked up here.
    std::vector<const char16_t*> keys;
    for (int r = 0; r <= static_cast<int>(ESaveResult::kStopped); ++r)
        keys.push_back(SaveResultMessageKey(static_cast<ESaveResult>(r)));
    for (int r = 0; r <= static_cast<int>(ELoadResult::kStopped); ++r)
        keys.push_back(LoadResultMessageKey(static_cast<ELoadResult>(r)));
    keys.push_back(u"ReadResultDataError"); // the refusal before a load starts
    const CString file = BuildPath("language/cn.dat");
    for (const char16_t* key : keys) {
        // A null key stands for a result that has no message, so there is no text to find.
        if (!key)
            continue;
        char16_t buffer[8] = {};
        EXPECT_TRUE(ReadLangString(u"Message", key, u"", buffer, 8, file)) << CString(key).ToUtf8();
    }
    char16_t buffer[8] = {};
    EXPECT_TRUE(ReadLangString(u"UI", u"ScanningFile", u"", buffer, 8, file));
}
