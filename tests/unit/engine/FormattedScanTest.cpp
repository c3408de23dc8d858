// The formatted-volume scans on volumes filled and then quick-formatted by mkfs.fat, mkfs.exfat and
// mkntfs -Q: the old files are found with their names and recovered byte-exact.
#include "EngineImageSupport.h"

#include "app/WindowMessages.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/recovery/RecoverFile.h"
#include "engine/recovery/RecoverFileFactory.h"
#include "engine/scan/ScanDiskDlg.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

struct tagImageCase {
    const char* image;
    const char16_t* fileSystem;
};

tagScanOutcome RunFormattedScan(const tagScanVolume& volume) {
    tagScanOutcome out;
    g_RecoverMode.store(kRecoverModeFormatted);
    auto owner = std::make_shared<CScanOwnerQueue>();
    {
        CScanDiskDlg engine(owner);
        engine.SetVolume(&volume);
        out.started = engine.StartScan(CString(), true);
        tagOwnerMessage message;
        while (out.started && owner->WaitMessage(&message, 30000)) {
            if (message.m_Message == WM_SCAN_FINISHED) {
                out.finished = true;
                break;
            }
        }
        (void)engine.WaitThreadEnd();
    }
    out.files = owner->TakeFoundFiles();
    g_RecoverMode.store(kRecoverModeNone);
    return out;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class FormattedScanImages : public ::testing::TestWithParam<tagImageCase> {};

TEST_P(FormattedScanImages, FindsTheOldFilesByNameAndRecoversThemByteExact) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    CMappedDrive drive(image, GetParam().fileSystem);
    tagScanOutcome scan = RunFormattedScan(drive.Volume());
    ASSERT_TRUE(scan.finished);
    std::multimap<std::string, const CFileItem*> byName;
    for (const auto& item : scan.files) {
        // The NTFS image holds small filler files made first so that the old files lie past the new
        // MFT; they are old files too, found in their own folder, and are not the ones checked here.
        if (item->GetFolder() == CString(u"E:\\filler\\"))
            continue;
        byName.emplace(item->GetName().ToUtf8(), item.get());
    }
    EXPECT_EQ(byName.size(), manifest.size()) << "an old file is listed twice or a stray one is listed";
    CTempFolder out;
    int n = 0;
    for (const auto& m : manifest) {
        SCOPED_TRACE(m.path);
        ASSERT_EQ(byName.count(BaseName(m.path)), 1u);
        const CFileItem& item = *byName.find(BaseName(m.path))->second;
        EXPECT_EQ(item.GetSize(), m.size);
        EXPECT_TRUE(item.GetPath().StartsWith(u"E:\\"));
        // A file two folders down keeps the name of the folder it was in.
        if (m.extra.find("depth=2") != std::string::npos) {
            std::string folder = m.path.substr(m.path.find('/') + 1);
            folder = folder.substr(0, folder.find('/')) + "\\";
            EXPECT_TRUE(item.GetFolder().ToUtf8().size() >= folder.size() &&
                        item.GetFolder().ToUtf8().compare(item.GetFolder().ToUtf8().size() - folder.size(),
                                                          folder.size(), folder) == 0)
                << item.GetFolder().ToUtf8();
        }
        // NTFS rebuilds the whole old folder path from the old directory records.
        if (std::u16string(GetParam().fileSystem) == u"NTFS") {
            std::string folder = "E:\\" + m.path.substr(0, m.path.rfind('/') + 1);
            for (char& c : folder)
                if (c == '/')
                    c = '\\';
            EXPECT_EQ(item.GetFolder().ToUtf8(), folder);
        }
        std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(GetParam().fileSystem, nullptr);
        ASSERT_TRUE(recoverer);
        const CString target = out.Join(FormatText(u"%d.out", n++));
        EXPECT_EQ(recoverer->Recover(&drive.Volume(), nullptr, &item, kRecoverModeFormatted, target, nullptr, true),
                  ERecoverResult::kRecovered);
        EXPECT_EQ(Sha256Hex(ReadBytes(target)), m.sha256);
    }
}

// Folders written one file after another grow after the data written so far, so their later clusters
// lie away from their first. The Sleuth Kit's tsk_recover gives back every old file of the FAT images
// and 46 of 52 of the exFAT one (IMAGE.tsk-recovered); the scan must give back at least as many,
// byte-exact, each once. A file whose long name began in a cluster elsewhere keeps its short name.
class ScatteredFolderImages : public ::testing::TestWithParam<tagImageCase> {};

TEST_P(ScatteredFolderImages, EveryOldFileIsFoundOnceAndRecoveredByteExact) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    size_t oracle = 0;
    std::ifstream(std::filesystem::path((image + u".tsk-recovered").Str())) >> oracle;
    ASSERT_GT(oracle, 0u);
    CMappedDrive drive(image, GetParam().fileSystem);
    tagScanOutcome scan = RunFormattedScan(drive.Volume());
    ASSERT_TRUE(scan.finished);
    std::map<std::string, const tagManifestEntry*> bySum;
    for (const auto& m : manifest)
        bySum[m.sha256] = &m;
    CTempFolder out;
    std::set<std::string> recovered;
    int n = 0;
    for (const auto& item : scan.files) {
        SCOPED_TRACE(item->GetPath().ToUtf8() + item->GetName().ToUtf8());
        std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(GetParam().fileSystem, nullptr);
        ASSERT_TRUE(recoverer);
        const CString target = out.Join(FormatText(u"%d.out", n++));
        EXPECT_EQ(recoverer->Recover(&drive.Volume(), nullptr, item.get(), kRecoverModeFormatted, target, nullptr, true),
                  ERecoverResult::kRecovered);
        const auto m = bySum.find(Sha256Hex(ReadBytes(target)));
        ASSERT_NE(m, bySum.end()) << "a file that was never written";
        EXPECT_TRUE(recovered.insert(m->first).second) << "listed twice";
        const std::string name = item->GetName().ToUtf8();
        EXPECT_TRUE(name == BaseName(m->second->path) || name.find('~') != std::string::npos) << name;
    }
    EXPECT_GE(recovered.size(), oracle);
    if (std::u16string(GetParam().fileSystem) != u"exFAT") {
        EXPECT_EQ(recovered.size(), manifest.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScatteredFolderImages,
                         ::testing::Values(tagImageCase{"scattered32.img", u"FAT32"},
                                           tagImageCase{"scattered16.img", u"FAT"},
                                           tagImageCase{"scattered-exfat.img", u"exFAT"}),
                         [](const ::testing::TestParamInfo<tagImageCase>& info) {
                             std::string name = info.param.image;
                             for (char& c : name)
                                 if (c == '.' || c == '-')
                                     c = '_';
                             return name;
                         });

INSTANTIATE_TEST_SUITE_P(Fixtures, FormattedScanImages,
                         ::testing::Values(tagImageCase{"fat32-formatted.img", u"FAT32"},
                                           tagImageCase{"fat16-formatted.img", u"FAT"},
                                           tagImageCase{"fatdirs32-formatted.img", u"FAT32"},
                                           tagImageCase{"fatdirs16-formatted.img", u"FAT"},
                                           tagImageCase{"exfat-formatted.img", u"exFAT"},
                                           tagImageCase{"ntfs-formatted.img", u"NTFS"}),
                         [](const ::testing::TestParamInfo<tagImageCase>& info) {
                             std::string name = info.param.image;
                             for (char& c : name)
                                 if (c == '.' || c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
