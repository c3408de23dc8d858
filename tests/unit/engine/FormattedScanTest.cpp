// The formatted-volume scans on volumes filled and then quick-formatted by mkfs.fat, mkfs.exfat and
// mkntfs -Q: the old files are found with their names and recovered byte-exact.
#include "EngineImageSupport.h"

#include "engine/RecoverFile.h"
#include "engine/RecoverFileFactory.h"
#include "engine/RecoverMode.h"
#include "engine/ScanDiskDlg.h"
#include "engine/ScanMessages.h"
#include "engine/ScanOwnerQueue.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <map>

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
