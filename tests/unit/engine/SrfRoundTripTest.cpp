// Scan-result files: what every mode saves loads back exactly, the bytes are the same on every build,
// and a save that cannot finish leaves no file behind.
#include "SrfTestFiles.h"
#include "app/LangTextCache.h"
#include "app/WindowMessages.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/resultfile/LoadResultWorker.h"
#include "engine/resultfile/ResultFileReader.h"
#include "engine/resultfile/ResultFileWriter.h"
#include "engine/resultfile/SaveResultWorker.h"
#include "platform/FileOps.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

using namespace srftest;

namespace {

// Exercises saving and loading of scan results through the real workers, with device paths mapped
// to image files in a temporary folder. MakeItems and MakeHits build edge-case results, Borrow
// turns the owning lists into the raw pointers a save request takes, and the ExpectSame helpers
// compare what came back. The round trip runs a save and then a load against the same target, key
// and source, and reads the outcome from owner queues in place of windows. The other tests pin the
// exact output bytes, the null-terminated list, refused requests, a stop in mid-save and a failing
// write. The fixture holds the mappings, so sources must be measured while it is alive.
std::vector<std::unique_ptr<CFileItem>> MakeItems() {
    std::vector<std::unique_ptr<CFileItem>> items;
    items.push_back(
        std::make_unique<CFileItem>(u"report.docx", u"E:\\Work\\", u"2014-05-06  07:08", 5000, 36));
    // A 300-character name goes past the 259 characters that ExpectSameItem allows a loaded name,
    // so this item covers the cut.
    items.push_back(std::make_unique<CFileItem>(CString(std::u16string(300, u'n')), u"E:\\", u"", 1, 37));
    // The size 5 << 32 is 21474836480, whose low 32 bits are all zero: a size cut to 32 bits
    // anywhere on the way would come back as 0. The name and folder also need characters outside
    // ASCII to survive.
    auto chinese = std::make_unique<CFileItem>(u"\u7167\u7247.jpg", u"E:\\\u7167\u7247\\",
                                               u"2020-01-02  03:04", uint64_t{5} << 32, 0);
    // A percent of -1 means unknown, and sends the text comparison to the UnknowPer branch instead
    // of a formatted number.
    chinese->SetPercent(-1);
    items.push_back(std::move(chinese));
    auto moved = std::make_unique<CFileItem>(u"a.txt", u"E:\\LostDir3\\", u"2001-01-01  00:00", 10, 0);
    // Gives the item a folder other than the one it was created with. A record has a single path,
    // and the loaded item must return it from both GetFolder and GetPath.
    moved->ReplaceFolder(u"E:\\Photos\\2014\\");
    moved->m_FirstCluster = 123456;
    moved->m_Contiguous = 0;
    moved->SetPercent(100);
    // The mark is set so that the check for 0 after loading proves something: a checked item comes
    // back unchecked.
    moved->m_Checked = 1;
    items.push_back(std::move(moved));
    // The last argument needs 37 bits; cut to 32 bits it would become 1.
    items.push_back(std::make_unique<CFileItem>(u"big.bin", u"E:\\", u"", 5000, 0x1400000001ull));
    return items;
}

// Builds three hits whose numbers stress the record. For a source of 1048576 bytes the third has
// base 1047552 and offset 512, together 1048064, just 512 below the source size. Its own size of
// 0x280000000 is larger than the source and does not fit in 32 bits, and the second hit has a
// negative status.
std::vector<tagDeepScanHit> MakeHits(uint64_t sourceSize) {
    std::vector<tagDeepScanHit> hits = {
        MakeHit(0, 512, 1500, 1, "jpg"), MakeHit(65536, 4096, 1, -5, "png"),
        MakeHit(static_cast<int64_t>(sourceSize) - 1024, 512, 0x280000000, 2, "iso")};
    hits[1].m_Checked = 1;
    // MakeHit sets the plugin index to 3, so a 0 here keeps the hits from all sharing one value.
    hits[1].m_PluginIndex = 0;
    return hits;
}

// The result points into the list and owns nothing, so the list must outlive any request that
// holds these pointers. Order and length stay the same, which lets the tests compare by index.
template <class T> std::vector<const T*> Borrow(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<const T*> out;
    for (const auto& p : list)
        out.push_back(p.get());
    return out;
}

// Compares the loaded item's texts with the record that Save fills from the original, since that
// is what reaches the file, and its numbers with the original itself. A failed ASSERT here leaves
// only this helper, and the calling test goes on with the next item.
void ExpectSameItem(const CFileItem& saved, const CFileItem& loaded) {
    tagFileItemRecord record;
    ASSERT_EQ(1, saved.Save(&record));
    // The name with 300 characters is expected back with at most 259; shorter names must match
    // whole.
    EXPECT_EQ(record.m_Name.Left(259).ToUtf8(), loaded.GetName().ToUtf8());
    EXPECT_EQ(record.m_Path.ToUtf8(), loaded.GetFolder().ToUtf8());
    EXPECT_EQ(record.m_Path.ToUtf8(), loaded.GetPath().ToUtf8());
    EXPECT_EQ(record.m_TimeText.ToUtf8(), loaded.GetTimeText().ToUtf8());
    EXPECT_EQ(saved.GetSize(), loaded.GetSize());
    EXPECT_EQ(saved.GetSizeText().ToUtf8(), loaded.GetSizeText().ToUtf8());
    EXPECT_EQ(saved.GetReference(), loaded.GetReference());
    EXPECT_EQ(saved.m_FirstCluster, loaded.m_FirstCluster);
    EXPECT_EQ(saved.m_Contiguous, loaded.m_Contiguous);
    EXPECT_EQ(saved.GetPercent(), loaded.GetPercent());
    // The loader rebuilds the percent text, also for items whose scanner never set one.
    const CString percentText =
        saved.GetPercent() == -1 ? g_LangTextCache.UnknowPer : FormatText(u"%d%%", saved.GetPercent());
    // A percent of 100 must read "100%", as the doubled sign in the format prints one, while -1
    // must give the text for an unknown percent.
    EXPECT_EQ(percentText.ToUtf8(), loaded.GetPercentText().ToUtf8());
    EXPECT_EQ(0u, loaded.m_Checked);
}

// Compares hits by their encoded records, so a new field is covered as soon as the encoder writes
// it. A field the encoder leaves out is not compared here.
void ExpectSameHit(const tagDeepScanHit& saved, const tagDeepScanHit& loaded) {
    std::vector<uint8_t> a(kDeepScanHitRecordSize), b(kDeepScanHitRecordSize);
    ASSERT_TRUE(EncodeDeepScanHit(saved, a.data(), a.size()));
    ASSERT_TRUE(EncodeDeepScanHit(loaded, b.data(), b.size()));
    EXPECT_EQ(a, b);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    // Room for two digits and the terminating NUL; a byte never needs more, and "%02x" keeps the
    // leading zero, so 10 becomes "0a".
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof(two), "%02x", b);
        s += two;
    }
    return s;
}

// GoogleTest builds a new fixture object for each test, so a target written by one test is not
// seen by the next. Destroying m_Sources also clears the device mappings.
class SrfRoundTrip : public ::testing::Test {
protected:
    CMappedSources m_Sources;
    CString Target(const char16_t* name = u"result.srf") const { return m_Sources.Folder().Join(name); }
};

} // namespace

// Runs one save and one load per row and checks the messages, the source description and the
// results. The rows share one target path, so from the second row on a save also replaces an
// earlier file.
TEST_F(SrfRoundTrip, EveryModeLoadsBackWhatItSaved) {
    struct {
        const char* what;
        int mode;
        // The kind is 1 for the volume rows and 2 for the deep scan of a numbered drive. The lost
        // partition row also has 1, although its path is a physical drive: there the mode decides.
        uint32_t kind;
        char16_t letter;
        int disk;
        uint64_t size;
        // The recover mode after loading, which can differ from the mode saved: a removable drive
        // is saved as 3 and comes back as 1, while m_FileMode still says 3.
        int loadedMode;
        // Used twice: to measure the source before the save, and as the path the loader must
        // rebuild from the file.
        const char16_t* path;
    } const cases[] = {
        {"deleted files", 1, 1, u'E', 0, kVolumeSize, 1, u"\\\\.\\E:"},
        {"formatted volume, kept as mode 2", 2, 1, u'E', 0, kVolumeSize, 2, u"\\\\.\\E:"},
        {"removable drive", 3, 1, u'E', 0, kVolumeSize, 1, u"\\\\.\\E:"},
        {"recycle bins, kept as mode 4", 4, 1, u'e', 0, kVolumeSize, 4, u"\\\\.\\e:"},
        {"lost partition", 5, 1, 0, 1, kDiskSize, 5, u"\\\\.\\PhysicalDrive1"},
        {"deep scan of a volume", 6, 1, u'E', 0, kVolumeSize, 6, u"\\\\.\\E:"},
        {"deep scan of drive 12", 6, 2, 0, 12, kDiskSize, 6, u"\\\\.\\PhysicalDrive12"},
    };
    const CResultFileKey key(kProgramFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto items = MakeItems();
        std::vector<std::unique_ptr<tagDeepScanHit>> hits;
        for (const auto& h : MakeHits(c.size))
            hits.push_back(std::make_unique<tagDeepScanHit>(h));
        tagSaveRequest request;
        request.m_Path = Target();
        request.m_Source.m_Mode = c.mode;
        request.m_Source.m_SourceKind = c.kind;
        request.m_Source.m_DriveLetter = c.letter;
        request.m_Source.m_DiskNumber = c.disk;
        // A return of 0 means success. The size comes from the image mapped to the path and must
        // be in the request before the save, because the loaded source is compared with it.
        ASSERT_EQ(0u, MeasureSourceSize(c.path, &request.m_Source.m_Size));
        EXPECT_EQ(c.size, request.m_Source.m_Size);
        request.m_Source.m_HasPartition = c.mode == 5;
        // Filled for all modes, while the flag above is set for mode 5 alone.
        request.m_Source.m_Partition = MakePartition(c.disk);
        // Both lists are filled whatever the mode, so the mode alone must pick which one is
        // written: three hits for mode 6, five items otherwise.
        request.m_FoundFiles = Borrow(items);
        request.m_DeepHits = Borrow(hits);
        const size_t count = c.mode == 6 ? hits.size() : items.size();

        CScanOwnerQueue saveDialog;
        ASSERT_EQ(ESaveResult::kSaved, CSaveResultWorker::RunSave(request, key, saveDialog, nullptr));
        EXPECT_TRUE(saveDialog.TakeMessageBoxes().empty());
        const auto saveMessages = saveDialog.TakeMessages();
        ASSERT_FALSE(saveMessages.empty());
        // The last message must report completion, with the number done in m_WParam and the total
        // in m_LParam, so 5 and 5 for a list of items.
        EXPECT_EQ(WM_RECOVER_PROGRESS, saveMessages.back().m_Message);
        EXPECT_EQ(count, saveMessages.back().m_WParam);
        EXPECT_EQ(static_cast<intptr_t>(count), saveMessages.back().m_LParam);

        CScanOwnerQueue loadDialog, mainWindow;
        std::unique_ptr<tagLoadedResult> loaded;
        // The callback takes over the loaded result. It writes to a local variable that is tested
        // right after the call, so RunLoad has to call it before returning. The 2 is the view
        // mode, expected back in the first message to the main window.
        const ELoadResult result = CLoadResultWorker::RunLoad(
            Target(), 2, key, loadDialog, mainWindow, nullptr,
            [&](ELoadResult, std::unique_ptr<tagLoadedResult> l) { loaded = std::move(l); });
        ASSERT_EQ(ELoadResult::kLoaded, result);
        ASSERT_TRUE(loaded);
        EXPECT_TRUE(loadDialog.TakeMessageBoxes().empty());
        EXPECT_EQ(c.mode, loaded->m_FileMode);
        EXPECT_EQ(c.loadedMode, loaded->m_RecoverMode);
        EXPECT_EQ(CString(c.path), loaded->m_SourcePath);
        // The loader opens the source itself, so the device path must still be mapped during the
        // load.
        EXPECT_TRUE(loaded->m_SourceHandle.IsOpen());
        EXPECT_EQ(c.size, loaded->m_Source.m_Size);
        EXPECT_EQ(count, loaded->m_StoredCount);
        EXPECT_EQ(0u, loaded->m_SkippedBlocks);
        if (c.mode == 5) {
            EXPECT_EQ(1, loaded->m_Source.m_DiskNumber);
            ASSERT_TRUE(loaded->m_Source.m_HasPartition);
            EXPECT_EQ(PartitionRecordBytes(MakePartition(1)),
                      PartitionRecordBytes(loaded->m_Source.m_Partition));
        } else if (c.mode == 6) {
            EXPECT_EQ(c.kind, loaded->m_Source.m_SourceKind);
            if (c.kind == 2) {
                EXPECT_EQ(c.disk, loaded->m_Source.m_DiskNumber);
            }
        }
        // The letter is compared exactly: the recycle bin row saves a lower-case e and must get it
        // back unchanged, in the path as well. Rows for physical drives have no letter to compare.
        if (c.kind == 1 && c.mode != 5) {
            EXPECT_EQ(c.letter, loaded->m_Source.m_DriveLetter);
        }

        // Results reach the main window through its queue, and a load may fill only the list that
        // fits the mode.
        const auto files = mainWindow.TakeFoundFiles();
        const auto gotHits = mainWindow.TakeDeepScanHits();
        if (c.mode == 6) {
            EXPECT_TRUE(files.empty());
            ASSERT_EQ(hits.size(), gotHits.size());
            for (size_t i = 0; i < hits.size(); ++i)
                ExpectSameHit(*hits[i], *gotHits[i]);
        } else {
            EXPECT_TRUE(gotHits.empty());
            ASSERT_EQ(items.size(), files.size());
            for (size_t i = 0; i < items.size(); ++i)
                ExpectSameItem(*items[i], *files[i]);
        }
        const auto end = mainWindow.TakeMessages();
        // The order is part of the check: view mode first, then the end of the scan, then one
        // final progress message.
        ASSERT_EQ(3u, end.size());
        EXPECT_EQ(WM_SET_VIEW_MODE, end[0].m_Message);
        EXPECT_EQ(2u, end[0].m_WParam);
        EXPECT_EQ(WM_SCAN_FINISHED, end[1].m_Message);
        EXPECT_EQ(0u, end[1].m_WParam);
        EXPECT_EQ(1, end[1].m_LParam);
        EXPECT_EQ(WM_SCAN_PROGRESS, end[2].m_Message);
        ASSERT_TRUE(end[2].m_Progress);
        EXPECT_EQ(static_cast<int32_t>(count), end[2].m_Progress->m_Done);
        EXPECT_EQ(static_cast<int32_t>(count), end[2].m_Progress->m_Total);
        EXPECT_EQ(0, end[2].m_Progress->m_Visible);
        EXPECT_EQ(1, end[2].m_LParam);
    }
}

// The same results give these bytes on every build; the Windows build runs this test under Wine.
// The expected bytes were checked once against tests/unit/engine/srf_golden_check.py, a separate
// reading of the layout and the coder.
TEST_F(SrfRoundTrip, GivesTheSameBytesOnEveryBuild) {
    std::vector<std::unique_ptr<CFileItem>> items;
    items.push_back(std::make_unique<CFileItem>(u"a.txt", u"E:\\Docs\\", u"2014-05-06  07:08", 1234, 0));
    auto second = std::make_unique<CFileItem>(u"\u7167.jpg", u"E:\\", u"", 99, 5);
    // Four different bytes, so a wrong byte order would show in the result.
    second->m_FirstCluster = 0x0A0B0C0D;
    second->m_Contiguous = 0;
    second->SetPercent(-1);
    items.push_back(std::move(second));
    tagSaveRequest request;
    request.m_Path = Target();
    request.m_Source.m_Mode = 1;
    request.m_Source.m_DriveLetter = u'E';
    request.m_Source.m_Size = kVolumeSize;
    request.m_FoundFiles = Borrow(items);
    CScanOwnerQueue dialog;
    ASSERT_EQ(ESaveResult::kSaved,
              CSaveResultWorker::RunSave(request, CResultFileKey(u"C:\\Dravolin"), dialog, nullptr));
    // This string depends on the header, the record layout, the coder and the key from the folder
    // used above, which is not kProgramFolder. A change to any of them breaks files already saved,
    // so a mismatch calls for more than pasting in the new output.
    const std::string expected =
        "796f713030303030315c005c002e005c0045003a000000000010000000000002000000f40000003c22436d4337433bb2"
        "b343b4bc4a4c584c6e4c7c4c124c204c364c43c44cda4ce84cfe4c8c4ca24cb04c465c43545c6a5c785c0e5c1c5c325c"
        "c05cd65ca3e45cfa5c885c9e5ca750064379bc431f4307432c4320404330ba53466c546c6a6c786c0e6c431c6c326cc0"
        "6cd66ce46cfa6c886c9e6c43ac6c427c507c667c747c0a7c187c2e7cc33c7cd27ce07cf67c847c9a7ca87c71bc437343"
        "724377436ef9bc73764601754363520373784374b45373437baf7c730c43010c170c250c3b0cc90cdf0ced0c830c4391"
        "0ca70cb50c4b1c591c6f1c7d1c131c43211c371cc51cdb1ce91cff1c8d1ca31c6db11c439147b71c424b27db000000c5"
        "5d4b143a503a4a3a395d3acdc533352135173505356b353a59354f35bd35a33591358735f535db353ac9353f252d2513"
        "250125772565254b25bab925af259d258325f125e725de297f353a003a66de25361524150a153a78156e155c154215b0"
        "15a6159415fa153ae815de15cc1532052005160504056a053a58054e05bc05a20590058605f405da053ac8053e752c75"
        "12750075767564754a753ab875ae759c758275f075e675d4753a653a28651e650c657265606556654465aa657a98658e"
        "65fc65e265d065ce6c59ce6e873fce6e37363130ce6bc53a245a";
    EXPECT_EQ(expected, Hex(ReadBytes(Target())));
}

TEST_F(SrfRoundTrip, StoresOnlyTheBlocksItWritesAndCountsThem) {
    // The list ends at its first null entry, and the count stored says how many blocks follow.
    const auto items = MakeItems();
    tagSaveRequest request;
    request.m_Path = Target();
    request.m_Source.m_Mode = 1;
    request.m_Source.m_DriveLetter = u'E';
    request.m_Source.m_Size = kVolumeSize;
    // The null sits third of four entries, so two items are stored and the one behind it is
    // dropped.
    request.m_FoundFiles = {items[0].get(), items[1].get(), nullptr, items[2].get()};
    CScanOwnerQueue dialog;
    ASSERT_EQ(ESaveResult::kSaved,
              CSaveResultWorker::RunSave(request, CResultFileKey(kProgramFolder), dialog, nullptr));
    // The extra parentheses are needed: without them the line would declare a function named
    // reader. Reading directly, without the worker, leaves the items in loaded.m_FoundFiles
    // instead of a window's queue.
    CResultFileReader reader((CResultFileKey(kProgramFolder)));
    tagLoadedResult loaded;
    ASSERT_EQ(ELoadResult::kLoaded, reader.Read(Target(), &loaded));
    EXPECT_EQ(2u, loaded.m_StoredCount);
    EXPECT_EQ(2u, loaded.m_FoundFiles.size());
}

// Each row breaks one condition of a save and names the result expected. The limit on drive
// numbers depends on the mode: a lost partition is refused on drives 10 and 15, while a deep scan
// is stored for drive 12 in the round trip and refused here for drive 100.
TEST_F(SrfRoundTrip, RefusedSavesLeaveNoFileAndOnlyTheDriveNumberIsShown) {
    const auto items = MakeItems();
    std::vector<std::unique_ptr<tagDeepScanHit>> hits;
    hits.push_back(std::make_unique<tagDeepScanHit>(MakeHit(0, 0, 512, 1, "jpg")));
    struct {
        const char* what;
        int mode;
        uint32_t kind;
        char16_t letter;
        int disk;
        uint64_t size;
        // Goes to m_HasPartition alone. The partition data is filled in either way, so the row
        // without a partition shows that the flag is what counts.
        bool partition;
        bool withResults;
        ESaveResult expected;
        // Key of the message box expected, or null when the refusal must stay silent.
        const char16_t* message;
    } const cases[] = {
        {"no results", 1, 1, u'E', 0, kVolumeSize, false, false, ESaveResult::kNothingToSave, nullptr},
        {"no mode chosen", 0, 1, u'E', 0, kVolumeSize, false, true, ESaveResult::kNothingToSave, nullptr},
        {"mode 7", 7, 1, u'E', 0, kVolumeSize, false, true, ESaveResult::kNothingToSave, nullptr},
        {"no drive letter", 1, 1, u'1', 0, kVolumeSize, false, true, ESaveResult::kBadSource, nullptr},
        {"lost partition on drive 10", 5, 1, 0, 10, kDiskSize, true, true, ESaveResult::kDriveNotStorable,
         u"SaveResultInterrupt"},
        {"lost partition on drive 15", 5, 1, 0, 15, kDiskSize, true, true, ESaveResult::kDriveNotStorable,
         u"SaveResultInterrupt"},
        {"lost partition without a disk", 5, 1, 0, 1, kNoDiskSize, true, true, ESaveResult::kNoDisk, nullptr},
        {"lost partition without a partition", 5, 1, 0, 1, kDiskSize, false, true, ESaveResult::kNoPartition,
         nullptr},
        {"deep scan of an image file", 6, 0, u'E', 0, kVolumeSize, false, true, ESaveResult::kBadSource,
         nullptr},
        {"deep scan of drive 100", 6, 2, 0, 100, kDiskSize, false, true, ESaveResult::kBadSource, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tagSaveRequest request;
        request.m_Path = Target();
        request.m_Source.m_Mode = c.mode;
        request.m_Source.m_SourceKind = c.kind;
        request.m_Source.m_DriveLetter = c.letter;
        request.m_Source.m_DiskNumber = c.disk;
        request.m_Source.m_Size = c.size;
        request.m_Source.m_HasPartition = c.partition;
        request.m_Source.m_Partition = MakePartition(c.disk);
        // When this is skipped both lists stay empty, which is the case with nothing to save.
        if (c.withResults) {
            request.m_FoundFiles = Borrow(items);
            request.m_DeepHits = Borrow(hits);
        }
        CScanOwnerQueue dialog;
        EXPECT_EQ(c.expected,
                  CSaveResultWorker::RunSave(request, CResultFileKey(kProgramFolder), dialog, nullptr));
        // All rows use the same target, so a file left by one of them would fail the rows after it
        // too.
        EXPECT_FALSE(FileExists(Target()));
        const auto boxes = dialog.TakeMessageBoxes();
        if (c.message) {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(CString(c.message), boxes[0].m_Key);
            EXPECT_EQ(kMessageIconError, boxes[0].m_Icon);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    // A target that cannot be created: false, and nothing shown.
    tagSaveRequest request;
    // The folder does not exist, so creating the file fails even though the request has results
    // and a drive letter.
    request.m_Path = m_Sources.Folder().Join(u"missing-folder\\result.srf");
    request.m_Source.m_Mode = 1;
    request.m_Source.m_DriveLetter = u'E';
    request.m_FoundFiles = Borrow(items);
    CScanOwnerQueue dialog;
    EXPECT_EQ(ESaveResult::kCannotCreate,
              CSaveResultWorker::RunSave(request, CResultFileKey(kProgramFolder), dialog, nullptr));
    EXPECT_TRUE(dialog.TakeMessageBoxes().empty());
}

// Uses the writer directly because the stop has to come at a known point, from inside its progress
// callback.
TEST_F(SrfRoundTrip, AStoppedSaveDeletesWhatItWrote) {
    const auto items = MakeItems();
    std::atomic<int> stop{0};
    CResultFileWriter writer((CResultFileKey(kProgramFolder)));
    writer.SetStopFlag(&stop);
    uint32_t reports = 0;
    writer.SetProgress([&](uint32_t done, uint32_t) {
        ++reports;
        // The flag is raised after the second of five items. Exactly two reports are expected, so
        // the writer must look at the flag before it reports a third.
        if (done == 2)
            stop.store(1);
    });
    tagResultSource source;
    source.m_Mode = 1;
    source.m_DriveLetter = u'E';
    EXPECT_EQ(ESaveResult::kStopped, writer.WriteFileItems(Target(), source, Borrow(items)));
    EXPECT_EQ(2u, reports);
    EXPECT_FALSE(FileExists(Target()));
}

TEST_F(SrfRoundTrip, AFailedWriteDeletesThePartialFileAndNeverReportsSuccess) {
#ifdef _WIN32
    GTEST_SKIP() << "a size limit on the process's files is set natively only";
#else
    const auto items = MakeItems();
    tagSaveRequest request;
    request.m_Path = Target();
    request.m_Source.m_Mode = 1;
    request.m_Source.m_DriveLetter = u'E';
    request.m_FoundFiles = Borrow(items);
    // Files of this process cannot grow past 300 bytes: the writes after that fail as on a full disk.
    struct rlimit old = {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the writer can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit and lowers only the soft one, so the process can
    // raise it again without special rights.
    struct rlimit small = old;
    small.rlim_cur = 300;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    CScanOwnerQueue dialog;
    const ESaveResult result =
        CSaveResultWorker::RunSave(request, CResultFileKey(kProgramFolder), dialog, nullptr);
    // Restored before the checks, since an ASSERT that fails returns from the test and would leave
    // the limit on for whatever the process writes next.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ESaveResult::kWriteFailed, result);
    EXPECT_FALSE(FileExists(Target()));
    const auto boxes = dialog.TakeMessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(CString(u"SaveResultInterrupt"), boxes[0].m_Key);
    // The file with .new0 added to its name must be gone too, not just the target.
    EXPECT_FALSE(PathExists(Target(u"result.srf.new0"))) << "a partial file was left beside the target";

    // Over an earlier result, the same failed save leaves that result as it was.
    ASSERT_EQ(ESaveResult::kSaved, CSaveResultWorker::RunSave(request, CResultFileKey(kProgramFolder), dialog, nullptr));
    // Taken after a full save with the limit lifted, as the reference for the failed save that
    // follows.
    const std::vector<uint8_t> earlier = ReadBytes(Target());
    ASSERT_FALSE(earlier.empty());
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const ESaveResult again = CSaveResultWorker::RunSave(request, CResultFileKey(kProgramFolder), dialog, nullptr);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ESaveResult::kWriteFailed, again);
    // Compares all bytes, because a file that merely still exists could have been cut short or
    // partly overwritten.
    EXPECT_EQ(earlier, ReadBytes(Target()));
    EXPECT_FALSE(PathExists(Target(u"result.srf.new0")));
#endif
}
