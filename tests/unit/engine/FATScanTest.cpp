// The deleted-file walks of FAT16, FAT32 and exFAT on images made by mkfs.fat/mtools and
// mkfs.exfat/exfat-fuse: deleted files are found in their folders with their long names and
// recovered byte-exact; live files are never listed.
#include "EngineImageSupport.h"

#include "engine/scan/FATFamilyScan.h"
#include "engine/recovery/RecoverFile.h"
#include "engine/recovery/RecoverFileFactory.h"
#include "engine/RecoverMode.h"
#include "engine/scan/ScanContext.h"
#include "engine/ScanOwnerQueue.h"
#include "platform/FileOps.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Scans FAT16, FAT32 and exFAT images for deleted files and compares the result with what each
// image's manifest says was written. The parameterized test goes through RunDeletedScan, joins
// listed items to manifest entries by path, then recovers the items and compares hashes. The other
// tests cover the start folder, an early stop, a volume of the wrong file system and the check of
// path texts. The stop test calls the walks directly on its own thread, without the engine.
struct tagImageCase {
    const char* image;
    const char16_t* fileSystem;
    bool onlyManifestFiles = false; ///< every file listed is one the manifest names (no strays)
};

// Keeps the trailing slash, so "Docs/a.txt" gives "Docs/" and a file in the root gives an empty
// string. ItemFolder yields the same form, which lets the two be compared.
std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ItemFolder(const CFileItem& item) {
    // Drops the three units of "E:\", so "E:\Docs\" becomes "Docs/" and the root becomes an empty
    // string.
    CString folder = item.GetFolder().Mid(3);
    folder.Replace(u'\\', u'/');
    return folder.ToUtf8();
}

class FATScanImages : public ::testing::TestWithParam<tagImageCase> {};

TEST_P(FATScanImages, FindsDeletedFilesInTheirFoldersAndRecoversFreeOnesByteExact) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    CMappedDrive drive(image, GetParam().fileSystem);
    tagScanOutcome scan = RunDeletedScan(drive.Volume(), CString(), true);
    ASSERT_TRUE(scan.started);
    EXPECT_TRUE(scan.finished);
    EXPECT_TRUE(scan.boxes.empty());

    // The map borrows its pointers from scan.files, which has to outlive it. Two items with the
    // same path collapse into one entry, the later one.
    std::map<std::string, const CFileItem*> byPath;
    for (const auto& item : scan.files)
        byPath[ManifestPathOf(*item)] = item.get();
    // Stray items are tolerated on the other images; here one path outside the manifest fails the
    // test.
    if (GetParam().onlyManifestFiles) {
        // A folder read on into a cluster that is not its own would list that cluster's files in it.
        std::map<std::string, bool> named;
        for (const auto& m : manifest)
            named[m.path] = true;
        for (const auto& item : scan.files)
            EXPECT_TRUE(named.count(ManifestPathOf(*item)) != 0) << "listed but never written: " << ManifestPathOf(*item);
    }
    CTempFolder out;
    int n = 0;
    for (const auto& m : manifest) {
        SCOPED_TRACE(m.path);
        auto it = byPath.find(m.path);
        if (!m.deleted) {
            EXPECT_TRUE(it == byPath.end()) << "a live file is listed";
            // A live file whose bytes are directory entries, right after a full deleted folder.
            const size_t lookalike = m.extra.find("lookalike=");
            if (lookalike != std::string::npos) {
                // The name starts after the 10 characters of "lookalike=" and runs to the end of
                // the field, so nothing may follow it there.
                const std::string name = m.extra.substr(lookalike + 10);
                for (const auto& item : scan.files)
                    EXPECT_NE(item->GetName().ToUtf8(), name) << "the entries of a live file are listed";
            }
            continue;
        }
        // Searching backwards from position 0 makes this a "starts with" test. A reused file may
        // be missing from the list; if it is listed, its folder, size and time are still checked,
        // but its content is not.
        const bool reused = m.extra.rfind("reused", 0) == 0;
        if (it == byPath.end()) {
            EXPECT_TRUE(reused) << "not found";
            continue;
        }
        const CFileItem& item = *it->second;
        EXPECT_EQ(ItemFolder(item), Folder(m.path));
        EXPECT_EQ(item.GetSize(), m.size);
        // A time such as "2014-05-06  07:08" has 10 date characters, 2 spaces and 5 time
        // characters, 17 in all.
        EXPECT_EQ(item.GetTimeText().GetLength(), 17);
        if (reused)
            continue;
        const bool fragmented = m.extra.rfind("fragmented", 0) == 0;
        std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(GetParam().fileSystem, nullptr);
        ASSERT_TRUE(recoverer);
        // The counter gives each recovered file its own target, even when files in different
        // folders share a name.
        const CString target = out.Join(FormatText(u"%d.out", n++));
        EXPECT_EQ(recoverer->Recover(&drive.Volume(), nullptr, &item, kRecoverModeDeleted, target, nullptr, true),
                  ERecoverResult::kRecovered);
        const std::vector<uint8_t> bytes = ReadBytes(target);
        // The full size is expected for a fragmented file too; only its hash may not match.
        EXPECT_EQ(bytes.size(), m.size);
        if (fragmented) {
            // Its chain is gone: the run from its first cluster is the guess, and the percentage says
            // that part of that run now belongs to another file.
            EXPECT_GT(item.GetPercent(), 0);
            EXPECT_LT(item.GetPercent(), 100);
            EXPECT_NE(Sha256Hex(bytes), m.sha256);
        } else {
            EXPECT_EQ(Sha256Hex(bytes), m.sha256);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FATScanImages,
                         ::testing::Values(tagImageCase{"fat16.img", u"FAT"}, tagImageCase{"fat32.img", u"FAT32"},
                                           tagImageCase{"exfat.img", u"exFAT"},
                                           tagImageCase{"fatscan32.img", u"FAT32"},
                                           tagImageCase{"fatscan-exfat.img", u"exFAT"},
                                           tagImageCase{"fatdirs32.img", u"FAT32", true},
                                           tagImageCase{"fatdirs16.img", u"FAT", true}),
                         [](const ::testing::TestParamInfo<tagImageCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "fatscan-exfat.img" has to become
                             // "fatscan_exfat_img".
                             std::string name = info.param.image;
                             for (char& c : name)
                                 if (c == '.' || c == '-')
                                     c = '_';
                             return name;
                         });

TEST(FATScan, AStartFolderIsResolvedByItsExactNameElseTheWholeVolumeIsWalked) {
    struct tagCase {
        const char* image;
        const char16_t* fileSystem;
        const char16_t* start;
        bool onlyInside; // every file found lies in "Other folder/"
    } cases[] = {
        {"fat32.img", u"FAT32", u"E:\\Other folder", true},
        {"fat16.img", u"FAT", u"E:\\Other folder\\", true},
        {"exfat.img", u"exFAT", u"E:\\Other folder", true},
        {"fat32.img", u"FAT32", u"E:\\other folder", false}, // names compare case-sensitively
        {"exfat.img", u"exFAT", u"E:\\Missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " " + CString(c.start).ToUtf8());
        const CString image = FixturePath(c.image);
        // An absent image skips its own case only, so the remaining cases still run.
        if (!FileExists(image))
            continue;
        CMappedDrive drive(image, c.fileSystem);
        tagScanOutcome scan = RunDeletedScan(drive.Volume(), c.start, true);
        // An empty list would leave allInside true and pass the "inside" cases without having
        // tested them.
        ASSERT_FALSE(scan.files.empty());
        bool allInside = true;
        for (const auto& item : scan.files)
            allInside = allInside && ManifestPathOf(*item).rfind("Other folder/", 0) == 0;
        // The check works both ways: where onlyInside is false, at least one file must lie outside
        // the folder, which shows that the walk went beyond it.
        EXPECT_EQ(allInside, c.onlyInside);
    }
}

TEST(FATScan, AStopSetBeforeTheWalkBeginsEndsItAtOnce) {
    const struct {
        const char* image;
        const char16_t* fileSystem;
        void (*walk)(CScanContext&);
    } cases[] = {
        {"fat32.img", u"FAT32", FAT32ScanDirectories},
        {"fat16.img", u"FAT", FAT16ScanDirectories},
        {"exfat.img", u"exFAT", ExFATScanDirectories},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const CString image = FixturePath(c.image);
        if (!FileExists(image))
            continue;
        CMappedDrive drive(image, c.fileSystem);
        // The run without a stop is the control. It shows that this walk does find files on this
        // image, so the empty list of the second run comes from the stop.
        for (const bool stopFirst : {false, true}) {
            auto owner = std::make_shared<CScanOwnerQueue>();
            tagScanSettings settings;
            settings.m_RecoverMode = kRecoverModeDeleted;
            settings.m_HasVolume = true;
            settings.m_Volume = drive.Volume();
            CScanContext scan(owner, settings, CScanBodyTable(), nullptr);
            // As a stop pressed while the recycle-bin scan moves to its next volume.
            scan.SetStop(stopFirst);
            c.walk(scan);
            EXPECT_EQ(owner->TakeFoundFiles().empty(), stopFirst);
            // A walk that runs to its end must also leave the stop flag as it was, so the flag
            // stays false in the control run.
            EXPECT_EQ(scan.IsStopped(), stopFirst);
        }
    }
}

TEST(FATScan, AVolumeOfAnotherFileSystemShowsItsMessage) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "ntfs-scan.img");
    // The image is NTFS throughout; only the file system name given to the volume changes, and
    // each name must lead to its own message key.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"FAT32", u"FAT32Invalid"}, {u"FAT", u"FATInvalid"}, {u"exFAT", u"exFATInvalid"}};
    for (const auto& c : cases) {
        CMappedDrive drive(image, c.first);
        tagScanOutcome scan = RunDeletedScan(drive.Volume(), CString(), true);
        EXPECT_TRUE(scan.finished);
        EXPECT_TRUE(scan.files.empty());
        // Stops the test here on a wrong count, because the next check reads the first box.
        ASSERT_EQ(scan.boxes.size(), 1u);
        EXPECT_EQ(scan.boxes[0].m_Key, CString(c.second));
    }
}

TEST(FATScan, RefusesPathTextsWithCharactersNoFolderHolds) {
    // The colon, the backslashes, a space and letters outside ASCII are all accepted.
    EXPECT_EQ(IsValidPathText(u"E:\\Photos\\2019 中文\\"), 1);
    // Each text holds a single refused character, so a failure points to the character that
    // slipped through.
    for (const char16_t* bad : {u"E:\\a/b\\", u"E:\\a*\\", u"E:\\a?\\", u"E:\\<\\", u"E:\\>\\", u"E:\\|\\", u"E:\\\"\\"})
        EXPECT_EQ(IsValidPathText(bad), 0) << CString(bad).ToUtf8();
}

} // namespace
