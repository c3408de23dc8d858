// The deleted-file walk of NTFS on images made by mkntfs and ntfs-3g: every deleted file is found
// in its folder with its size and recoverability, and recovered byte-exact.
#include "EngineImageSupport.h"

#include "app/AppGlobals.h"
#include "app/WindowMessages.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/recovery/RecoverFileNTFS.h"
#include "engine/scan/NTFSScan.h"
#include "engine/scan/ScanDiskDlg.h"
#include "fs/ntfs/NTFSVolume.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

namespace {

// The extra column holds fields parted by tabs. The value starts 7 characters after the key, the
// length of "folder=", and runs to the next tab. With no tab, find gives npos and the length
// becomes huge, which substr cuts at the end of the text. Without the key the result is "?".
std::string FolderField(const tagManifestEntry& m) {
    const size_t at = m.extra.find("folder=");
    return at == std::string::npos ? std::string("?") : m.extra.substr(at + 7, m.extra.find('\t', at) - at - 7);
}

// The folder of a manifest path as the engine writes it ("Docs/Old/a" gives "E:\Docs\Old\").
std::string ExpectedFolder(const tagManifestEntry& m) {
    // A folder= field takes precedence over the folder in the path.
    std::string folder = m.extra.find("folder=") != std::string::npos ? FolderField(m) : std::string();
    // The key is looked for again because an empty field is an answer of its own: it leaves just
    // the drive root and must not fall back to the path.
    if (folder.empty() && m.extra.find("folder=") == std::string::npos) {
        // The slash is kept: "Docs/Old/a" has its last one at 8, so the first 9 characters are
        // taken. A path with no slash gives the drive root.
        const size_t slash = m.path.rfind('/');
        folder = slash == std::string::npos ? std::string() : m.path.substr(0, slash + 1);
        for (char& c : folder)
            if (c == '/')
                c = '\\';
    }
    return "E:\\" + folder;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<uint8_t> ReadAll(const CString& path) { return ReadBytes(path); }

// The parameter is the file name of an image, so each image gets its own run.
class NTFSScanImages : public ::testing::TestWithParam<const char*> {};

// Compares in both directions: first that no live file of the manifest is listed, then that its
// deleted files are found, described and recovered as it says.
TEST_P(NTFSScanImages, FindsEveryDeletedFileInItsFolderAndRecoversItByteExact) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam());
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    CMappedDrive drive(image, u"NTFS");
    tagScanOutcome scan = RunDeletedScan(drive.Volume(), CString(), true);
    ASSERT_TRUE(scan.started);
    EXPECT_TRUE(scan.finished);
    EXPECT_TRUE(scan.boxes.empty());

    // Holds borrowed pointers into scan.files, so scan has to outlive it. A name listed twice
    // keeps only its last item, so the lookup below needs deleted files with distinct names.
    std::map<std::string, const CFileItem*> byName;
    for (const auto& item : scan.files)
        byName[item->GetName().ToUtf8()] = item.get();
    // Nothing that is still in use is listed.
    for (const auto& m : manifest) {
        // On NTFS a colon parts a file name from the name of a stream, and such entries are no
        // files of their own.
        if (m.deleted || m.path.find(':') != std::string::npos)
            continue;
        for (const auto& item : scan.files)
            EXPECT_NE(ManifestPathOf(*item), m.path) << "a live file is listed";
    }
    CTempFolder out;
    // Numbers the output files and shows at the end that the loop recovered something.
    int checked = 0;
    for (const auto& m : manifest) {
        if (!m.deleted)
            continue;
        // With position 0, rfind can match only at the start, so these three ask whether extra
        // begins with the word.
        const bool isFree = m.extra.rfind("free", 0) == 0;
        const bool isLost = m.extra.rfind("lost", 0) == 0;
        const bool isReused = m.extra.rfind("reused", 0) == 0;
        auto it = byName.find(BaseName(m.path));
        if (it == byName.end()) {
            // A file whose record was taken by a later one is gone; every other one must be found.
            EXPECT_TRUE(isReused) << m.path << " is not found";
            continue;
        }
        const CFileItem& item = *it->second;
        SCOPED_TRACE(m.path);
        EXPECT_EQ(item.GetPath().ToUtf8(), ExpectedFolder(m));
        EXPECT_EQ(item.GetSize(), m.size);
        // The length of a text such as "2014-05-06  07:08": 10 for the date, 2 spaces, 5 for the
        // time.
        EXPECT_EQ(item.GetTimeText().GetLength(), 17);
        // A reused file that is still listed must be rated below 100 percent; its content is not
        // compared.
        if (isReused) {
            EXPECT_LT(item.GetPercent(), 100);
            continue;
        }
        // Stops on a deleted entry whose state is none of the three words, so a new word in a
        // manifest cannot pass as a recoverable file.
        ASSERT_TRUE(isFree || isLost);
        EXPECT_EQ(item.GetPercent(), 100);
        CRecoverFileNTFS recoverer(nullptr);
        const CString target = out.Join(FormatText(u"%d.out", checked));
        EXPECT_EQ(recoverer.Recover(&drive.Volume(), nullptr, &item, kRecoverModeDeleted, target, nullptr, true),
                  ERecoverResult::kRecovered);
        EXPECT_EQ(Sha256Hex(ReadAll(target)), m.sha256);
        // The preview is held to the digest of the whole file, so with these arguments it must
        // return all of it and not just a first part.
        std::vector<uint8_t> preview;
        ASSERT_TRUE(recoverer.Preview(&drive.Volume(), nullptr, &item, 0, kRecoverModeDeleted, &preview));
        EXPECT_EQ(Sha256Hex(preview), m.sha256);
        ++checked;
    }
    // Without this, an image whose manifest has no recoverable entry would pass unnoticed.
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, NTFSScanImages, ::testing::Values("ntfs.img", "ntfs-scan.img", "ntfs-c1k.img"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "ntfs-scan.img" becomes "ntfs_scan_img".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '.' || c == '-')
                                     c = '_';
                             return name;
                         });

// Sorted so that a comparison does not depend on the order of the scan. Capitals sort before small
// letters, so an expected list has to put "Docs/Photos/pic.jpg" before "Docs/notes.txt".
std::vector<std::string> NamesOf(const tagScanOutcome& scan) {
    std::vector<std::string> names;
    for (const auto& item : scan.files)
        names.push_back(ManifestPathOf(*item));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NTFSScan, StartFolderAndPathFilterChooseWhatIsListed) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "ntfs-scan.img");
    CMappedDrive drive(image, u"NTFS");
    struct tagCase {
        const char16_t* start;
        // False leaves only the files that lie directly in the start folder.
        bool subfolders;
        const char16_t* filter;
        std::vector<std::string> expected;
    } cases[] = {
        {u"E:\\Docs", true, u"", {"Docs/Old/report.bin", "Docs/Photos/pic.jpg", "Docs/notes.txt"}},
        {u"E:\\Docs\\", false, u"", {"Docs/notes.txt"}},
        {u"E:\\Docs\\Old", true, u"", {"Docs/Old/report.bin"}},
        {u"E:\\docs\\OLD", true, u"", {"Docs/Old/report.bin"}}, // names compare upper-cased
        {u"E:\\", true, u"Photos", {"Docs/Photos/pic.jpg"}},
        {u"E:\\", true, u"photos", {}}, // the filter is case-sensitive
        // A start folder that cannot be resolved counts as none.
        {u"E:\\Missing", true, u"Old",
         {"Docs/Old/report.bin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.start).ToUtf8() + " filter " + CString(c.filter).ToUtf8());
        // The filter is a global and not an argument of the scan, so it is set before the run and
        // emptied right after it, ahead of the check, to leave nothing behind for the next scan.
        g_PathFilter = c.filter;
        tagScanOutcome scan = RunDeletedScan(drive.Volume(), c.start, c.subfolders);
        g_PathFilter = CString();
        EXPECT_EQ(NamesOf(scan), c.expected);
    }
}

// An MFT of several thousand records is read and parsed in pieces side by side; the list still
// holds every deleted file once, in record order, in its folder and with its size, and a start
// folder or a filter chooses the same files whichever thread read their piece.
TEST(NTFSScan, ListsEveryDeletedFileOfAManyPieceMftOnceInRecordOrder) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "ntfs-results.img");
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    CMappedDrive drive(image, u"NTFS");
    std::map<std::string, uint64_t> deleted;
    for (const auto& m : manifest)
        if (m.deleted)
            deleted[m.path] = m.size;
    // Guards the premise of the test: with only a few records the MFT might not be split into
    // pieces at all.
    ASSERT_GT(deleted.size(), 2000u);
    struct tagCase {
        const char16_t* start;
        const char16_t* filter;
        std::string prefix; ///< the manifest paths expected
    } const cases[] = {{u"", u"", ""}, {u"E:\\Docs\\Old", u"", "Docs/Old/"}, {u"E:\\", u"\\Music\\", "Music/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.start).ToUtf8() + " filter " + CString(c.filter).ToUtf8());
        g_PathFilter = c.filter;
        tagScanOutcome scan = RunDeletedScan(drive.Volume(), c.start, true);
        g_PathFilter = CString();
        EXPECT_TRUE(scan.finished);
        std::map<std::string, uint64_t> listed;
        // References must grow strictly, starting above 0. This catches a file listed twice, which
        // the map would hide by overwriting its entry.
        uint64_t previous = 0;
        for (const auto& item : scan.files) {
            EXPECT_GT(item->GetReference(), previous) << "records out of order or listed twice";
            previous = item->GetReference();
            EXPECT_EQ(item->GetTimeText().GetLength(), 17);
            listed[ManifestPathOf(*item)] = item->GetSize();
        }
        // An empty prefix matches at the start of any path, so the first case expects all deleted
        // files.
        std::map<std::string, uint64_t> expected;
        for (const auto& [path, size] : deleted)
            if (path.rfind(c.prefix, 0) == 0)
                expected[path] = size;
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(listed, expected);
    }
}

TEST(NTFSScan, LooksUpFoldersThroughTheDirectoryIndexes) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "ntfs.img");
    CMappedDrive drive(image, u"NTFS");
    CNTFSVolume volume(kTestDrive);
    ASSERT_TRUE(volume.IsVersion3());
    const uint64_t many = NTFSFindDirectory(&volume, u"E:\\many");
    // All ones means not found. This has to be ruled out first, or two failed lookups would
    // compare as equal on the next line.
    EXPECT_NE(many, ~uint64_t{0});
    // The backslashes and the quote after the last name hold no further component, so the path
    // leads to the same folder.
    EXPECT_EQ(NTFSFindDirectory(&volume, u"E:\\many\\\"\\"), many);
    EXPECT_NE(NTFSFindDirectory(&volume, u"E:\\Документы\\Отчёты"), ~uint64_t{0});
    EXPECT_EQ(NTFSFindDirectory(&volume, u"E:\\many\\entry_001.txt"), ~uint64_t{0}); // a file
    EXPECT_EQ(NTFSFindDirectory(&volume, u"E:\\nothing"), ~uint64_t{0});
    EXPECT_EQ(NTFSFindDirectory(&volume, u"E:\\"), ~uint64_t{0}); // names no component
}

// The volume is presented as NTFS while the image holds FAT32. The scan must still run to its end,
// list nothing and show exactly one box.
TEST(NTFSScan, AVolumeThatIsNotNTFSShowsNTFSInvalid) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "fat32.img");
    CMappedDrive drive(image, u"NTFS");
    tagScanOutcome scan = RunDeletedScan(drive.Volume(), CString(), true);
    EXPECT_TRUE(scan.finished);
    EXPECT_TRUE(scan.files.empty());
    // Fatal, because the next line reads the first box.
    ASSERT_EQ(scan.boxes.size(), 1u);
    EXPECT_EQ(scan.boxes[0].m_Key, CString(u"NTFSInvalid"));
}

TEST(NTFSScan, ReadsPathComponentsAtBackslashesAndQuotes) {
    struct tagCase {
        const char16_t* text;
        std::vector<std::string> parts;
    } cases[] = {
        {u"Docs\\Old", {"Docs", "Old"}},
        {u"Docs\\\\\"Old\"\\", {"Docs", "Old"}},
        {u"\\lead", {"\\lead"}}, // the first character is always taken
        {u"", {}},
    };
    for (const auto& c : cases) {
        // ReadPathComponent moves the cursor past what it took and returns 0 once nothing is left,
        // which ends the loop. In the second case two backslashes and a quote in a row count as
        // one separator and yield no empty names.
        const char16_t* cursor = c.text;
        // One unit more than the longest component, for the zero that CString(name) reads up to.
        char16_t name[kPathComponentChars + 1];
        std::vector<std::string> parts;
        while (ReadPathComponent(&cursor, name) > 0)
            parts.push_back(CString(name).ToUtf8());
        EXPECT_EQ(parts, c.parts) << CString(c.text).ToUtf8();
    }
    // With 300 characters and no separator, the returned count is the limit and not the length of
    // the text. longName has to outlive the cursor, which points into it.
    const CString longName(u'x', 300);
    const char16_t* cursor = longName.GetString();
    char16_t name[kPathComponentChars + 1];
    EXPECT_EQ(ReadPathComponent(&cursor, name), kPathComponentChars);
}

TEST(NTFSScan, FormatsFileTimesAsCalendarText) {
    struct tagCase {
        // Counts units of 100 nanoseconds since the start of 1601.
        uint64_t fileTime;
        const char* text;
    } cases[] = {
        {0, "1601-01-01  00:00"},
        {116444736000000000ull, "1970-01-01  00:00"},
        {132514308600000000ull, "2020-12-03  01:01"},
        {133537247400000000ull + 599999999ull, "2024-02-29  23:59"},
        {94405824000000000ull, "1900-03-01  00:00"},
        {0x8000000000000000ull, "0000-00-00  00:00"},
    };
    // Several values sit on limits. 599999999 units are one short of a minute, so 23:59 must not
    // round up into the next day. 1900 was no leap year, so its day 59, counted from 0, is 1
    // March. A value with the top bit set gives a text of zeros.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFileTimeText(c.fileTime).ToUtf8(), c.text) << c.fileTime;
}

// An owner that holds the worker inside its first hand-over until the test lets it go.
class CHoldingOwner : public CScanOwnerQueue {
public:
    // Runs on the worker's thread. The item is passed on before m_Entered is set, so the total is
    // already 1 when the test wakes. Only the first call gets 0 from fetch_add and waits; later
    // ones go straight through.
    void AddFoundFile(std::unique_ptr<CFileItem> item) override {
        const bool first = m_Count.fetch_add(1) == 0;
        CScanOwnerQueue::AddFoundFile(std::move(item));
        if (first) {
            m_Entered.Set();
            m_Release.Wait(-1);
        }
    }
    CManualResetEvent m_Entered{false};
    // Set by the test in each variant; until then the worker stays inside AddFoundFile and cannot
    // end.
    CManualResetEvent m_Release{false};

private:
    std::atomic<int> m_Count{0};
};

TEST(NTFSScan, PausesResumesAndStopsARealWorker) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "ntfs-scan.img");
    CMappedDrive drive(image, u"NTFS");
    // The test drives the engine directly, so it sets the mode itself and puts it back after the
    // loop.
    g_RecoverMode.store(kRecoverModeDeleted);
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant == 0 ? "pause, resume" : variant == 1 ? "pause, stop" : "stop while running");
        // Made anew for each variant, since the events stay set once signalled and the counts run
        // on.
        auto owner = std::make_shared<CHoldingOwner>();
        CScanDiskDlg engine(owner);
        engine.SetVolume(&drive.Volume());
        ASSERT_TRUE(engine.StartScan(CString(), true));
        ASSERT_TRUE(owner->m_Entered.Wait(30000));
        EXPECT_FALSE(engine.StartScan(CString(), true)); // one worker at a time
        if (variant == 2) {
            // The flag goes up while the worker is still held, so the worker meets it as soon as
            // it is let go and hands over no second file.
            engine.SetStopFlag(1);
            owner->m_Release.Set();
            EXPECT_TRUE(engine.WaitThreadEnd());
            EXPECT_EQ(owner->GetFoundFileTotal(), 1u);
            continue;
        }
        // Paused before the release; the other order would let the worker hand over more files
        // first.
        engine.Pause();
        owner->m_Release.Set();
        // Gives a worker that ignored the pause time to hand over another file, which the total
        // below would show.
        SleepMs(200);
        EXPECT_TRUE(engine.IsWorkerRunning()); // held before its next record
        EXPECT_EQ(owner->GetFoundFileTotal(), 1u);
        if (variant == 0) {
            engine.Resume();
            // The total includes the file that was held: 1 before the pause and 5 after it.
            EXPECT_TRUE(owner->WaitFoundFileTotal(6, 30000));
            EXPECT_TRUE(engine.WaitThreadEnd());
            EXPECT_EQ(owner->GetFoundFileTotal(), 6u);
        } else {
            EXPECT_TRUE(engine.Stop()); // wakes the paused worker, which ends within the bound
            EXPECT_FALSE(engine.IsWorkerRunning());
            EXPECT_EQ(owner->GetFoundFileTotal(), 1u);
        }
        // A stopped worker must report its end just like one that ran through. Other messages may
        // come along, so one match is enough.
        bool finished = false;
        for (auto& m : owner->TakeMessages())
            finished = finished || m.m_Message == WM_SCAN_FINISHED;
        EXPECT_TRUE(finished);
    }
    g_RecoverMode.store(kRecoverModeNone);
}

} // namespace
