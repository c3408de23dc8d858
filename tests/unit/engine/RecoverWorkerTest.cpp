// The recovery worker on real images: a run written back byte-exact, flat and with the former
// folders, the output folder of each file, a stop in the middle of a file, a destination without
// room, a source that is gone and an unknown file system.
#include "EngineImageSupport.h"

#include "app/AppGlobals.h"
#include "app/LangTextCache.h"
#include "app/MessageKeys.h"
#include "app/WindowMessages.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/recovery/RecoverWorker.h"
#include "platform/FileOps.h"
#include "platform/RawFile.h"

#include "app/Trace.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <map>
#include <set>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// The path is taken by value, so the replacement works on a copy. Turning backslashes into slashes
// lets a test state an expected path once for both platforms.
std::string Slashed(CString path) {
    path.Replace(u'\\', u'/');
    return path.ToUtf8();
}

// Every file below folder, by its "/"-separated path relative to it.
void ListTree(const CString& root, const std::string& prefix, std::map<std::string, std::string>* files) {
    std::vector<tagFolderEntry> entries;
    // A fatal assertion needs a function that returns void, which is why the result goes out
    // through files. It leaves only this call: after a failed listing the caller goes on with what
    // the map already holds, and the test is marked as failed.
    ASSERT_EQ(ListFolder(root, u"*", &entries), 0u);
    for (const tagFolderEntry& e : entries) {
#ifdef _WIN32
        const CString path = root + u"\\" + e.name;
#else
        const CString path = root + u"/" + e.name;
#endif
        // A folder adds nothing to the map by itself, only through the files below it, so an empty
        // folder does not show in the result. A file b.txt in folder a gets the key "a/b.txt" on
        // both platforms.
        if (e.isFolder)
            ListTree(path, prefix + e.name.ToUtf8() + "/", files);
        else
            (*files)[prefix + e.name.ToUtf8()] = Sha256Hex(ReadBytes(path));
    }
}

// The texts the worker's boxes name, in the order asked.
std::vector<std::string> BoxKeys(CScanOwnerQueue& owner) {
    std::vector<std::string> keys;
    // Repeated keys are kept, so a box shown twice makes a comparison with a single expected key
    // fail.
    for (const tagOwnerMessageBox& box : owner.TakeMessageBoxes())
        keys.push_back(box.m_Key.ToUtf8());
    return keys;
}

// Shared ground of the image tests: the fixture image is mapped as a drive and scanned once for
// each test, and the requests are then built from the scan's items. A request holds plain pointers
// into m_Scan, so it must not be used after the fixture is gone.
class RecoverWorkerNTFS : public ::testing::Test {
protected:
    // Without the image the test is skipped, not failed. Both the skip and a failed assertion
    // leave SetUp at once, so the members after that point stay empty and the test body does not
    // run.
    void SetUp() override {
        m_Image = FixturePath("ntfs.img");
        if (!FileExists(m_Image))
            GTEST_SKIP() << "fixture ntfs.img is missing in " << FixtureFolder().ToUtf8();
        ASSERT_TRUE(ReadManifest(m_Image, &m_Manifest));
        m_Drive = std::make_unique<CMappedDrive>(m_Image, u"NTFS");
        m_Scan = RunDeletedScan(m_Drive->Volume(), CString(), true);
        ASSERT_TRUE(m_Scan.finished);
        g_RecoverMode.store(kRecoverModeDeleted);
    }
    // This also runs after a skipped or failed SetUp, when m_Drive may still be null, so it
    // touches nothing but the global mode. Resetting it keeps the mode from leaking into the next
    // test.
    void TearDown() override { g_RecoverMode.store(kRecoverModeNone); }

    // The files of the scan that are whole on the disk (their clusters are free and unchanged).
    tagRecoverRequest WholeFiles(const CString& destination, bool keepStructure) const {
        tagRecoverRequest request;
        request.m_Destination = destination;
        request.m_KeepStructure = keepStructure;
        request.m_Mode = kRecoverModeDeleted;
        request.m_Volume = m_Drive->Volume();
        // Only items rated at 100 percent are taken, in the order of the scan. The request borrows
        // them by pointer while m_Scan keeps them alive.
        for (const auto& item : m_Scan.files)
            if (item->GetPercent() == 100)
                request.m_Files.push_back(item.get());
        return request;
    }
    // The manifest's hash of every deleted file that lies whole in a folder that still exists.
    std::map<std::string, std::string> ExpectedInFolders() const {
        // Searching backwards from position 0 can match only at the very start, so rfind here is a
        // prefix test: an extra text that merely contains "free" further on does not count.
        std::map<std::string, std::string> expected;
        for (const auto& m : m_Manifest)
            if (m.deleted && m.extra.rfind("free", 0) == 0)
                expected[m.path] = m.sha256;
        return expected;
    }

    CString m_Image;
    std::vector<tagManifestEntry> m_Manifest;
    std::unique_ptr<CMappedDrive> m_Drive;
    tagScanOutcome m_Scan;
};

std::vector<CString> g_Traces;
void KeepTrace(const char16_t* text) { g_Traces.push_back(CString(text)); }

TEST_F(RecoverWorkerNTFS, WritesEveryFileBackByteExactUnderItsFormerFolderOrFlat) {
    const std::map<std::string, std::string> expected = ExpectedInFolders();
    ASSERT_FALSE(expected.empty());
    std::multiset<std::string> wholeHashes;
    for (const auto& m : m_Manifest)
        if (m.deleted && (m.extra.rfind("free", 0) == 0 || m.extra.rfind("lost", 0) == 0))
            wholeHashes.insert(m.sha256);

    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "former folders" : "flat");
        CTempFolder out;
        const CString destination = out.Join(u"to");
        tagRecoverRequest request = WholeFiles(destination, keep);
        CScanOwnerQueue dialog;
        size_t tried = 0;
        g_Traces.clear();
        SetTraceListener(&KeepTrace);
        const tagRecoverRunResult run = CRecoverWorker::RunRecover(
            request, dialog, nullptr, [&](size_t, const CFileItem&, ERecoverResult result, uint32_t) {
                EXPECT_EQ(result, ERecoverResult::kRecovered);
                ++tried;
            });
        SetTraceListener(nullptr);
        EXPECT_EQ(run.m_End, ERecoverRunEnd::kDone);
        // The run's traces: its count and folder choice once, then each file's output folder.
        ASSERT_EQ(g_Traces.size(), request.m_Files.size() + 1);
        EXPECT_EQ(g_Traces[0], FormatText(u"RecoverFile total %d, RemainFullPath %d\n",
                                          static_cast<int32_t>(request.m_Files.size()), keep ? 1 : 0));
        for (size_t i = 1; i < g_Traces.size(); ++i)
            EXPECT_EQ(g_Traces[i].Left(11 + destination.GetLength()), CString(u"Recover to ") + destination) << i;
        EXPECT_EQ(run.m_Recovered, request.m_Files.size());
        EXPECT_EQ(tried, request.m_Files.size());
        EXPECT_TRUE(BoxKeys(dialog).empty());
        // Before each file the dialog hears (index, count), which a recoverer's per mille never is.
        size_t announced = 0;
        for (const tagOwnerMessage& m : dialog.TakeMessages())
            if (m.m_Message == WM_RECOVER_PROGRESS && m.m_LParam != 0) {
                EXPECT_EQ(m.m_WParam, announced);
                EXPECT_EQ(static_cast<size_t>(m.m_LParam), request.m_Files.size());
                ++announced;
            }
        EXPECT_EQ(announced, request.m_Files.size());

        std::map<std::string, std::string> written;
        ListTree(destination, "", &written);
        EXPECT_EQ(written.size(), request.m_Files.size());
        if (keep) {
            for (const auto& [path, hash] : expected) {
                auto it = written.find(path);
                ASSERT_NE(it, written.end()) << path << " is not under its former folder";
                EXPECT_EQ(it->second, hash) << path;
            }
        }
        std::multiset<std::string> writtenHashes;
        for (const auto& [path, hash] : written)
            writtenHashes.insert(hash);
        EXPECT_EQ(writtenHashes, wholeHashes);
    }
}

TEST_F(RecoverWorkerNTFS, AStopInTheMiddleOfAFileDeletesItAndEndsTheRun) {
    CTempFolder out;
    tagRecoverRequest request = WholeFiles(out.Path(), false);
    ASSERT_GE(request.m_Files.size(), 2u);
    // The largest file goes first; the first per mille its copy reports sets the stop.
    std::sort(request.m_Files.begin(), request.m_Files.end(),
              [](const CFileItem* a, const CFileItem* b) { return a->GetSize() > b->GetSize(); });
    // The file must span several chunks, so that a per mille above zero can arrive while part of
    // the copy is still to be done.
    ASSERT_GT(request.m_Files[0]->GetSize(), 4u * kRecoverChunkBytes);
    // The dialog's Stop, pressed when the first per mille of the copy arrives.
    class CStopper : public CScanOwnerQueue {
    public:
        // An lParam of 0 marks a per mille and not the announcement of a file, and a per mille of
        // 0 is passed over, so the stop falls after some of the file has been copied. The message
        // is still handed on to the queue afterwards.
        EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
            if (message == WM_RECOVER_PROGRESS && lParam == 0 && wParam > 0 && worker)
                worker->Stop();
            return CScanOwnerQueue::PostOwnerMessage(message, wParam, lParam);
        }
        CRecoverWorker* worker = nullptr;
    };
    // Queue and worker need each other: the worker takes the queue when it is constructed, so the
    // queue learns of the worker only afterwards. This must be done before Start, since the run's
    // posts read the pointer.
    auto stopper = std::make_shared<CStopper>();
    CRecoverWorker worker(stopper);
    stopper->worker = &worker;
    std::vector<ERecoverResult> results;
    bool ended = false;
    ASSERT_TRUE(worker.Start(
        request,
        [&](size_t, const CFileItem&, ERecoverResult result, uint32_t) { results.push_back(result); },
        [&](const tagRecoverRunResult&) { ended = true; }));
    // results and ended are plain variables filled by the callbacks, so they may be read only once
    // Wait has returned.
    ASSERT_TRUE(worker.Wait(-1));
    EXPECT_TRUE(ended);
    const tagRecoverRunResult run = worker.GetResult();
    EXPECT_EQ(run.m_End, ERecoverRunEnd::kStopped);
    EXPECT_EQ(run.m_Recovered, 0u);
    // A single entry shows two things: the file that was cut off is still reported, with its own
    // result, and the second file was never tried.
    EXPECT_EQ(results, std::vector<ERecoverResult>{ERecoverResult::kStopped});
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(out.Path(), u"*", &left), 0u);
    EXPECT_TRUE(left.empty()); // no partial file
    EXPECT_TRUE(stopper->TakeMessageBoxes().empty());
}

TEST_F(RecoverWorkerNTFS, AStopSetBeforeTheRunWritesNothing) {
    CTempFolder out;
    const tagRecoverRequest request = WholeFiles(out.Path(), true);
    CScanOwnerQueue dialog;
    const std::atomic<int> stop{1};
    // The run takes an empty callback too, so a caller that does not want the result of each file
    // can pass none.
    const tagRecoverRunResult run = CRecoverWorker::RunRecover(request, dialog, &stop, {});
    EXPECT_EQ(run.m_End, ERecoverRunEnd::kStopped);
    EXPECT_EQ(run.m_Recovered, 0u);
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(out.Path(), u"*", &left), 0u);
    EXPECT_TRUE(left.empty());
}

TEST_F(RecoverWorkerNTFS, AFileLargerThanTheFreeSpaceEndsTheRunBeforeAnythingIsWritten) {
    CTempFolder out;
    tagRecoverRequest request = WholeFiles(out.Path(), false);
    // 2 to the power of 62 bytes is 4 EiB, far beyond the free space of a real disk, so the
    // outcome does not depend on the machine. The item stands second in the list, to show that the
    // file before it is still recovered.
    CFileItem huge(u"huge.bin", u"E:\\", u"", uint64_t{1} << 62, 0);
    request.m_Files.insert(request.m_Files.begin() + 1, &huge);
    CScanOwnerQueue dialog;
    size_t tried = 0;
    const tagRecoverRunResult run = CRecoverWorker::RunRecover(
        request, dialog, nullptr, [&](size_t, const CFileItem&, ERecoverResult, uint32_t) { ++tried; });
    EXPECT_EQ(run.m_End, ERecoverRunEnd::kNoSpace);
    // The huge file never reaches the callback: the lack of room ends the run before that file
    // counts as tried, so it gets no result of its own.
    EXPECT_EQ(tried, 1u); // the file before it stays
    EXPECT_EQ(run.m_Recovered, 1u);
    EXPECT_EQ(BoxKeys(dialog),
              std::vector<std::string>{DecodeMessageKey(g_MessageKeyTable.DiskNoSpace).ToUtf8()});
}

TEST_F(RecoverWorkerNTFS, ASourceThatIsGoneEndsTheRunAfterItsFirstFile) {
    CTempFolder out;
    tagRecoverRequest request = WholeFiles(out.Path(), false);
    ASSERT_GE(request.m_Files.size(), 2u);
    CMappedDrive gone(out.Join(u"no-such.img"), u"NTFS");
    CScanOwnerQueue dialog;
    size_t tried = 0;
    const tagRecoverRunResult run = CRecoverWorker::RunRecover(
        request, dialog, nullptr, [&](size_t, const CFileItem&, ERecoverResult result, uint32_t outputError) {
            EXPECT_EQ(result, ERecoverResult::kFailed);
            EXPECT_EQ(outputError, 0u); // the source's failure, not the destination's
            ++tried;
        });
    EXPECT_EQ(run.m_End, ERecoverRunEnd::kSourceGone);
    // The request holds at least two files, so a count of one proves that the run ended instead of
    // failing each file in turn.
    EXPECT_EQ(tried, 1u);
    EXPECT_EQ(run.m_Failed, 1u);
    EXPECT_EQ(BoxKeys(dialog),
              std::vector<std::string>{DecodeMessageKey(g_MessageKeyTable.ErrorWhenRecover).ToUtf8()});
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(out.Path(), u"*", &left), 0u);
    EXPECT_TRUE(left.empty());
}

// The files of the scan, largest first, as a run over a copy of the image at copy.
tagRecoverRequest LargestFirst(tagRecoverRequest request) {
    // The stable sort keeps the scan's order among files of equal size. Only the order changes
    // here: a caller that reads from another image must set m_Volume itself afterwards.
    std::stable_sort(request.m_Files.begin(), request.m_Files.end(),
                     [](const CFileItem* a, const CFileItem* b) { return a->GetSize() > b->GetSize(); });
    return request;
}

TEST_F(RecoverWorkerNTFS, AReadThatFailsFailsThatFileAloneAndTheRunGoesOn) {
    CTempFolder work;
    // The output goes to a subfolder because the cut image is written to the same work folder and
    // would otherwise turn up in the listing of recovered files.
    tagRecoverRequest request = LargestFirst(WholeFiles(work.Join(u"out"), false));
    ASSERT_GE(request.m_Files.size(), 2u);
    const CFileItem& largest = *request.m_Files[0];
    ASSERT_GT(largest.GetSize(), 4u * kRecoverChunkBytes);
    // A copy of the image cut 8 KiB into the largest file's bytes: its later chunks read short,
    // while the volume's start still answers.
    std::vector<uint8_t> original;
    {
        CScanOwnerQueue dialog;
        CTempFolder whole;
        // The largest file is first recovered alone from the intact image. Its bytes serve as the
        // pattern that finds its place in the image, so the test needs no knowledge of the cluster
        // layout.
        tagRecoverRequest one = request;
        one.m_Destination = whole.Path();
        one.m_Files = {&largest};
        ASSERT_EQ(CRecoverWorker::RunRecover(one, dialog, nullptr, {}).m_Recovered, 1u);
        original = ReadBytes(whole.Join(largest.GetName()));
        ASSERT_EQ(original.size(), largest.GetSize());
    }
    std::vector<uint8_t> image = ReadBytes(m_Image);
    // The search looks only at multiples of 4096, so the file's data must begin on such a boundary
    // of the image. Without a match the loop ends with less than 4096 bytes left after at, and the
    // assertion below then fails instead of cutting at a wrong place.
    size_t at = 0;
    for (; at + 4096 <= image.size(); at += 4096)
        if (std::memcmp(image.data() + at, original.data(), 4096) == 0)
            break;
    ASSERT_LT(at + 8192, image.size());
    // The first two 4 KiB blocks of the file remain and everything behind them is gone, including
    // other files that lie further on in the image.
    image.resize(at + 8192);
    const CString cut = work.Join(u"cut.img");
    ASSERT_TRUE(WriteBytes(cut, image));
    CMappedDrive drive(cut, u"NTFS");
    request.m_Volume = drive.Volume();

    CScanOwnerQueue dialog;
    std::vector<ERecoverResult> results;
    const tagRecoverRunResult run = CRecoverWorker::RunRecover(
        request, dialog, nullptr, [&](size_t, const CFileItem&, ERecoverResult result, uint32_t outputError) {
            EXPECT_EQ(outputError, 0u);
            results.push_back(result);
        });
    EXPECT_EQ(run.m_End, ERecoverRunEnd::kDone);
    ASSERT_EQ(results.size(), request.m_Files.size()); // every file was tried
    EXPECT_EQ(results[0], ERecoverResult::kFailed);
    EXPECT_EQ(run.m_Incomplete, 0u);                   // nothing is written with holes
    // How many other files lie behind the cut depends on the image, so only the sum is fixed: each
    // file ends up either recovered or failed.
    EXPECT_EQ(run.m_Recovered + run.m_Failed, request.m_Files.size());
    EXPECT_TRUE(BoxKeys(dialog).empty());              // a folder destination shows no box
    // What was written is whole; the failed files left nothing behind.
    std::map<std::string, std::string> written;
    ListTree(request.m_Destination, "", &written);
    EXPECT_EQ(written.size(), run.m_Recovered);
    // In a flat run the key in the map is the bare file name, so this lookup proves that the
    // largest file left no partial output.
    EXPECT_EQ(written.count(largest.GetName().ToUtf8()), 0u);
}

#ifndef _WIN32
// The volume is opened once per run: once it is open, the image may go from the folder (its
// descriptor stays valid) and every later file still comes back.
TEST_F(RecoverWorkerNTFS, OpensTheVolumeOncePerRun) {
    CTempFolder work;
    const CString copy = work.Join(u"copy.img");
    // The test works on a copy, because the image is deleted during the run and the fixture must
    // survive for the other tests.
    ASSERT_TRUE(WriteBytes(copy, ReadBytes(m_Image)));
    CMappedDrive drive(copy, u"NTFS");
    tagRecoverRequest request = WholeFiles(work.Join(u"out"), false);
    request.m_Volume = drive.Volume();
    ASSERT_GE(request.m_Files.size(), 2u);
    CScanOwnerQueue dialog;
    const tagRecoverRunResult run =
        CRecoverWorker::RunRecover(request, dialog, nullptr, [&](size_t index, const CFileItem&, ERecoverResult, uint32_t) {
            if (index == 0) {
                EXPECT_EQ(DeleteFileAt(copy), 0u);
            }
        });
    EXPECT_EQ(run.m_End, ERecoverRunEnd::kDone);
    EXPECT_EQ(run.m_Recovered, request.m_Files.size());
}

// A source that goes away in the middle of a copy (the image cut to nothing under the open volume):
// the file in progress is deleted, the volume error is shown and the run ends there.
TEST_F(RecoverWorkerNTFS, ASourceThatGoesAwayInACopyEndsTheRunWithoutAPartialFile) {
    CTempFolder work;
    const CString copy = work.Join(u"copy.img");
    ASSERT_TRUE(WriteBytes(copy, ReadBytes(m_Image)));
    CMappedDrive drive(copy, u"NTFS");
    tagRecoverRequest request = LargestFirst(WholeFiles(work.Join(u"out"), false));
    request.m_Volume = drive.Volume();
    ASSERT_GE(request.m_Files.size(), 2u);
    ASSERT_GT(request.m_Files[0]->GetSize(), 4u * kRecoverChunkBytes);
    class CUnplug : public CScanOwnerQueue {
    public:
        EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
            // Cutting the file to zero length is needed here: after a mere deletion the open
            // descriptor could still read all the data. The flag is set only when truncate
            // succeeds, so a failed call is tried again at the next per mille, and later posts
            // leave the image alone.
            if (message == WM_RECOVER_PROGRESS && lParam == 0 && wParam > 0 && !unplugged)
                unplugged = truncate(path.c_str(), 0) == 0;
            return CScanOwnerQueue::PostOwnerMessage(message, wParam, lParam);
        }
        std::string path;
        bool unplugged = false;
    };
    CUnplug dialog;
    dialog.path = copy.ToUtf8();
    std::vector<ERecoverResult> results;
    const tagRecoverRunResult run = CRecoverWorker::RunRecover(
        request, dialog, nullptr,
        [&](size_t, const CFileItem&, ERecoverResult result, uint32_t) { results.push_back(result); });
    ASSERT_TRUE(dialog.unplugged);
    // In the test with the cut image the start of the volume still answered and the run went on.
    // Here nothing of the source can be read any more, so the first failure ends the run although
    // further files are waiting.
    EXPECT_EQ(run.m_End, ERecoverRunEnd::kSourceGone);
    EXPECT_EQ(results, std::vector<ERecoverResult>{ERecoverResult::kFailed});
    EXPECT_EQ(BoxKeys(dialog),
              std::vector<std::string>{DecodeMessageKey(g_MessageKeyTable.ErrorWhenRecover).ToUtf8()});
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(request.m_Destination, u"*", &left), 0u);
    EXPECT_TRUE(left.empty());
}
#endif

TEST_F(RecoverWorkerNTFS, ASingleFileGoesToThePathChosenForIt) {
    CTempFolder work;
    tagRecoverRequest request = WholeFiles(CString(), false);
    request.m_Files.resize(1);
    // With m_DestinationIsFile set, the destination names the output file itself, so the item's
    // own name plays no part.
    request.m_Destination = work.Join(u"chosen.name");
    request.m_DestinationIsFile = true;
    CScanOwnerQueue dialog;
    const tagRecoverRunResult run = CRecoverWorker::RunRecover(request, dialog, nullptr, {});
    EXPECT_EQ(run.m_Recovered, 1u);
    EXPECT_EQ(ReadBytes(request.m_Destination).size(), request.m_Files[0]->GetSize());
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(work.Path(), u"*", &left), 0u);
    // One entry means that no extra folder and no second file was made beside the chosen one.
    EXPECT_EQ(left.size(), 1u);
}

TEST(RecoverWorker, AnUnknownFileSystemEndsTheRunWithItsBox) {
    CTempFolder out;
    CFileItem item(u"a.txt", u"E:\\", u"", 10, 0);
    tagRecoverRequest request;
    request.m_Destination = out.Path();
    request.m_Mode = kRecoverModeDeleted;
    // The volume is made up by hand and has no image behind it. The name of the file system alone
    // has to end the run, so this test does not need the fixture image.
    request.m_Volume.m_RootPath = u"E:\\";
    request.m_Volume.m_FileSystemName = u"HFS";
    request.m_Files = {&item, &item};
    CScanOwnerQueue dialog;
    const tagRecoverRunResult run = CRecoverWorker::RunRecover(request, dialog, nullptr, {});
    EXPECT_EQ(run.m_End, ERecoverRunEnd::kUnknownFileSystem);
    EXPECT_EQ(BoxKeys(dialog),
              std::vector<std::string>{DecodeMessageKey(g_MessageKeyTable.FileSystemUnknow).ToUtf8()});
    // Other messages may be in the queue too; it is enough that one WM_RECOVER_STOP with a wParam
    // of 1 is among them.
    bool stopped = false;
    for (const tagOwnerMessage& m : dialog.TakeMessages())
        stopped = stopped || (m.m_Message == WM_RECOVER_STOP && m.m_WParam == 1);
    EXPECT_TRUE(stopped);
}

TEST(RecoverWorker, MakesEachFilesFormerFolderInsideTheDestination) {
    const CString savedRecycle = g_LangTextCache.Recycle;
    g_LangTextCache.Recycle = u"Recycle";
    struct tagCase {
        const char16_t* folder;
        const char* expected; ///< below the destination, "/"-separated
    };
    const tagCase cases[] = {
        {u"E:\\Photos\\2019\\", "Photos/2019"},
        {u"E:\\$RECYCLE.BIN\\S-1-5-21\\", "Recycle/S-1-5-21"},
        {u"E:\\a$RECYCLE.BIN\\", "a$RECYCLE.BIN"},
        {u"\\LostDir\\x\\", "LostDir/x"}, // a lost partition's folders have no drive
        {u"E:\\", ""},
        {u"E:\\..\\..\\up\\", "__/__/up"},
    };
    CTempFolder out;
    for (const tagCase& c : cases) {
        SCOPED_TRACE(CString(c.folder).ToUtf8());
        CFileItem item(u"a.jpg", c.folder, u"", 1, 0);
        COutputFolder folder;
        ASSERT_EQ(MakeRecoverOutputFolder(item, out.Path(), true, &folder), 0u);
        EXPECT_TRUE(FolderExists(folder.GetPath()));
        const std::string below = Slashed(folder.GetPath()).substr(Slashed(out.Path()).size());
        EXPECT_EQ(below, *c.expected ? "/" + std::string(c.expected) : std::string());
        ASSERT_EQ(MakeRecoverOutputFolder(item, out.Path(), false, &folder), 0u);
        EXPECT_EQ(folder.GetPath(), out.Path());
    }
    g_LangTextCache.Recycle = savedRecycle;
}

// Carving deep-scan hits: the bar follows the hit shown and moves within it, and a stop inside a
// large hit ends it there.

std::unique_ptr<tagDeepScanHit> CarveHit(int64_t start, int64_t size, const char* name) {
    auto hit = std::make_unique<tagDeepScanHit>();
    // The start is split into a 4 KiB boundary and the rest: 5000 becomes 4096 plus 904, and
    // 290000 becomes 286720 plus 3280. The sum of the two fields is the hit's place in the source.
    hit->m_WindowBase = start / 4096 * 4096;
    hit->m_Offset = start % 4096;
    hit->m_Size = size;
    hit->m_Status = 1;
    // At most all but the last byte is written, so a long name is cut. The text is terminated only
    // as long as the struct starts out zeroed.
    std::strncpy(hit->m_Name, name, sizeof(hit->m_Name) - 1);
    std::strncpy(hit->m_Extension, "bin", sizeof(hit->m_Extension) - 1);
    return hit;
}

std::vector<uint8_t> CarveSourceBytes() {
    // 300 KiB are 307200 bytes, enough for the last hit used below, which ends at 293000. The seed
    // is fixed and unsigned overflow wraps, so the bytes are the same in every run, while their
    // irregular pattern exposes data read from a wrong offset.
    std::vector<uint8_t> bytes(300 * 1024);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

/// The posts of WM_RECOVER_PROGRESS, split by the item they belong to: item index to its per mille
/// values in order. Checks that items come in order and that every per mille follows an item.
std::map<size_t, std::vector<uintptr_t>> PerMilleByItem(const std::vector<tagOwnerMessage>& messages, intptr_t count) {
    std::map<size_t, std::vector<uintptr_t>> items;
    // item starts at 0, which is also a valid index. Without this flag the first announcement,
    // with index 0, would look like a step that did not go forward.
    bool any = false;
    size_t item = 0;
    for (const tagOwnerMessage& m : messages) {
        if (m.m_Message != WM_RECOVER_PROGRESS)
            continue;
        if (m.m_LParam != 0) {
            EXPECT_EQ(m.m_LParam, count);
            // The index must grow strictly, but gaps are allowed: with several threads not every
            // hit has to be shown.
            EXPECT_TRUE(!any || m.m_WParam > item) << "the items went back from " << item << " to " << m.m_WParam;
            item = m.m_WParam;
            any = true;
            // The bare lookup creates an empty entry, so an item that was announced without a per
            // mille still counts as shown.
            items[item];
            continue;
        }
        EXPECT_TRUE(any) << "a per mille before any item";
        EXPECT_LE(m.m_WParam, 1000u);
        items[item].push_back(m.m_WParam);
    }
    return items;
}

TEST(RecoverWorkerCarve, TheBarMovesWithinALargeHitAndFollowsTheHitShown) {
    const std::vector<uint8_t> bytes = CarveSourceBytes();
    struct tagCase {
        unsigned m_Threads;
        bool m_ToFile; ///< the one large hit to a chosen file that exists already
    } cases[] = {{1, false}, {4, false}, {1, true}};
    for (const tagCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_Threads << " threads, to a file " << c.m_ToFile);
        CTempFolder folder;
        const CString image = folder.Join(u"src.img");
        ASSERT_TRUE(WriteBytes(image, bytes));
        CRawFile source;
        ASSERT_EQ(source.Open(image), 0u);
        std::vector<std::unique_ptr<tagDeepScanHit>> hits;
        // A chosen file can take only one hit, so the two small hits around the large one are left
        // out in that case.
        if (!c.m_ToFile)
            hits.push_back(CarveHit(0, 1000, "File0000001.bin"));
        hits.push_back(CarveHit(5000, 256 * 1024, "File0000002.bin")); // 64 chunks, unaligned
        if (!c.m_ToFile)
            hits.push_back(CarveHit(290000, 3000, "File0000003.bin"));
        tagCarveRequest request;
        for (const auto& h : hits)
            request.m_Hits.push_back(h.get());
        request.m_DestinationIsFile = c.m_ToFile;
        const CString out = folder.Join(u"out");
        ASSERT_EQ(CreateFolders(out), 0u);
        request.m_Destination = c.m_ToFile ? JoinPath(out, u"chosen.bin") : out;
        if (c.m_ToFile) {
            // The three old bytes must vanish completely: the comparison at the end of the loop
            // covers the file's length as well as its contents.
            ASSERT_TRUE(WriteBytes(request.m_Destination, {1, 2, 3})); // the user said to replace it
        }
        CHitCarver carver(&source, nullptr);
        // Small chunks make the progress fine enough to measure: 256 KiB in steps of 4096 bytes
        // are 64 chunks, about 15.6 per mille each.
        carver.SetChunkSize(4096);
        carver.SetThreadCount(c.m_Threads);
        CScanOwnerQueue dialog;
        const tagCarveStats stats = CRecoverWorker::RunCarve(carver, request, dialog);
        EXPECT_EQ(stats.m_Written, hits.size());
        EXPECT_TRUE(dialog.TakeMessageBoxes().empty());

        // The large hit is the only one when a file was chosen, otherwise it comes second, after
        // the small one.
        const size_t large = c.m_ToFile ? 0 : 1;
        const auto items = PerMilleByItem(dialog.TakeMessages(), static_cast<intptr_t>(hits.size()));
        ASSERT_EQ(items.count(large), 1u) << "the large hit was never shown";
        if (c.m_Threads == 1) {
            EXPECT_EQ(items.size(), hits.size()) << "one thread shows every hit";
        }
        const std::vector<uintptr_t>& values = items.at(large);
        ASSERT_FALSE(values.empty());
        // Equal neighbours pass, a step back does not, and the last value must be exactly 1000.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(values.back(), 1000u);
        // The values 0 and 1000 are not counted, as a bar that only jumped from start to end would
        // post them too. At one post per chunk 63 values could lie between, so asking for 30
        // leaves room for posts that are not shown.
        const auto within = std::count_if(values.begin(), values.end(), [](uintptr_t v) { return v > 0 && v < 1000; });
        EXPECT_GE(within, 30) << "the bar stood still within the hit";

        const CString largePath = c.m_ToFile ? request.m_Destination : JoinPath(JoinPath(out, u"Quelvar"), u"File0000002.bin");
        EXPECT_TRUE(ReadBytes(largePath) == std::vector<uint8_t>(bytes.begin() + 5000, bytes.begin() + 5000 + 256 * 1024));
    }
}

TEST(RecoverWorkerCarve, AStopWithinALargeHitEndsItThereAndLeavesNoFile) {
    const std::vector<uint8_t> bytes = CarveSourceBytes();
    struct tagCase {
        bool m_ToFile;
    } cases[] = {{false}, {true}};
    for (const tagCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "to a file " << c.m_ToFile);
        CTempFolder folder;
        const CString image = folder.Join(u"src.img");
        ASSERT_TRUE(WriteBytes(image, bytes));
        CRawFile source;
        ASSERT_EQ(source.Open(image), 0u);
        std::vector<std::unique_ptr<tagDeepScanHit>> hits;
        if (!c.m_ToFile)
            hits.push_back(CarveHit(0, 1000, "File0000001.bin"));
        hits.push_back(CarveHit(5000, 256 * 1024, "File0000002.bin"));
        if (!c.m_ToFile)
            hits.push_back(CarveHit(290000, 3000, "File0000003.bin"));
        tagCarveRequest request;
        for (const auto& h : hits)
            request.m_Hits.push_back(h.get());
        request.m_DestinationIsFile = c.m_ToFile;
        const CString out = folder.Join(u"out");
        ASSERT_EQ(CreateFolders(out), 0u);
        request.m_Destination = c.m_ToFile ? JoinPath(out, u"chosen.bin") : out;
        const size_t large = c.m_ToFile ? 0 : 1;

        // The dialog's Stop, pressed once the bar of the large hit has passed a tenth.
        class CStopper : public CScanOwnerQueue {
        public:
            EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
                // An announcement only records which hit is on the bar. A per mille counts when
                // that hit is the large one, and the check of stop keeps stoppedAt at the value
                // that set it.
                if (message == WM_RECOVER_PROGRESS && lParam != 0)
                    shown = wParam;
                else if (message == WM_RECOVER_PROGRESS && shown == large && wParam >= 100 && stop.load() == 0) {
                    stop.store(1);
                    stoppedAt = wParam;
                }
                return CScanOwnerQueue::PostOwnerMessage(message, wParam, lParam);
            }
            size_t large = 0;
            // No index equals this start value, so a per mille that came before any announcement
            // could not be taken for the large hit's.
            size_t shown = SIZE_MAX;
            uintptr_t stoppedAt = 0;
            // The carver gets the address of this flag, so the dialog is declared before the
            // carver and outlives it.
            std::atomic<int> stop{0};
        } dialog;
        dialog.large = large;
        CHitCarver carver(&source, &dialog.stop);
        carver.SetChunkSize(4096);
        // One thread fixes the order: the small hit is finished, the large one is under way and
        // the last one has not begun when the stop is set.
        carver.SetThreadCount(1);
        const tagCarveStats stats = CRecoverWorker::RunCarve(carver, request, dialog);
        ASSERT_EQ(dialog.stop.load(), 1) << "the stop was never pressed";
        // With 64 chunks the sixth ends at 93 per mille and the seventh at 109, so the first value
        // from 100 on lies well below 200 unless the bar moves in large jumps.
        EXPECT_LT(dialog.stoppedAt, 200u);
        EXPECT_EQ(stats.m_Written, c.m_ToFile ? 0u : 1u) << "only the hit finished before the stop counts";
        // A hit cut off by the stop is neither written nor failed, so it appears in neither count.
        EXPECT_EQ(stats.m_Failed, 0u);
        const auto items = PerMilleByItem(dialog.TakeMessages(), static_cast<intptr_t>(hits.size()));
        // The last key of the map is the highest index shown. The map cannot be empty here,
        // because the stop is set only after the large hit was announced.
        EXPECT_EQ(items.rbegin()->first, large) << "a hit after the stopped one was begun";
        // The dialog passes on the very message that set the stop, so that value is the last one
        // allowed for the large hit.
        EXPECT_EQ(items.at(large).back(), dialog.stoppedAt) << "the carve went on after the stop";
        std::map<std::string, std::string> left;
        // ListTree records files only, so a folder that was made but left empty does not count as
        // something left behind.
        ListTree(out, "", &left);
        std::vector<std::string> names;
        for (const auto& f : left)
            names.push_back(f.first);
        EXPECT_EQ(names, c.m_ToFile ? std::vector<std::string>{} : std::vector<std::string>{"Quelvar/File0000001.bin"});
        EXPECT_TRUE(dialog.TakeMessageBoxes().empty());
    }
}

} // namespace
