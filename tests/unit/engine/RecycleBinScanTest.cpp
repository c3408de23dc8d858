// The recycle-bin scan on an NTFS volume whose "$RECYCLE.BIN" was written through ntfs-3g and then
// emptied: the bin's deleted files are found by path and recovered byte-exact, nothing outside the
// bin is listed, every fixed volume is walked and the counts add up over the volumes.
#include "EngineImageSupport.h"

#include "app/WindowMessages.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/recovery/RecoverFile.h"
#include "engine/recovery/RecoverFileFactory.h"
#include "engine/scan/ScanDiskDlg.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct tagRecycleOutcome {
    tagScanOutcome scan;
    uint64_t foundCount = 0;
};

tagRecycleOutcome RunRecycleScan(std::vector<tagScanVolume> volumes) {
    tagRecycleOutcome out;
    auto owner = std::make_shared<CScanOwnerQueue>();
    {
        CScanDiskDlg engine(owner);
        engine.SetFixedVolumes(std::move(volumes));
        out.scan.started = engine.StartRecycleScan();
        tagOwnerMessage message;
        while (out.scan.started && owner->WaitMessage(&message, 30000)) {
            if (message.m_Message == WM_SCAN_FINISHED) {
                out.scan.finished = true;
                break;
            }
        }
        (void)engine.WaitThreadEnd();
        out.foundCount = engine.GetFoundCount();
    }
    out.scan.files = owner->TakeFoundFiles();
    return out;
}

TEST(RecycleBinScan, FindsTheEmptiedBinsFilesOnTheOnlyFixedVolumeAndRecoversThemByteExact) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "ntfs-recycle.img");
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    CMappedDrive drive(image, u"NTFS");
    tagRecycleOutcome run = RunRecycleScan({drive.Volume()});
    ASSERT_TRUE(run.scan.finished);
    std::map<std::string, const CFileItem*> byPath;
    for (const auto& item : run.scan.files)
        byPath.emplace(ManifestPathOf(*item), item.get());
    CTempFolder out;
    int n = 0, inBin = 0;
    for (const auto& m : manifest) {
        SCOPED_TRACE(m.path);
        if (m.extra.find("bin") == std::string::npos) {
            EXPECT_EQ(byPath.count(m.path), 0u) << "a file outside the emptied bin is listed";
            continue;
        }
        ++inBin;
        ASSERT_EQ(byPath.count(m.path), 1u);
        const CFileItem& item = *byPath.at(m.path);
        EXPECT_EQ(item.GetSize(), m.size);
        std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(u"NTFS", nullptr);
        ASSERT_TRUE(recoverer);
        const CString target = out.Join(FormatText(u"%d.out", n++));
        EXPECT_EQ(recoverer->Recover(&drive.Volume(), nullptr, &item, kRecoverModeRecycleBin, target, nullptr, true),
                  ERecoverResult::kRecovered);
        EXPECT_EQ(Sha256Hex(ReadBytes(target)), m.sha256);
    }
    EXPECT_EQ(byPath.size(), static_cast<size_t>(inBin));
    EXPECT_EQ(run.foundCount, static_cast<uint64_t>(inBin));
}

TEST(RecycleBinScan, CountsTheFilesOfEveryVolumeWalked) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "ntfs-recycle.img");
    CMappedDrive drive(image, u"NTFS");
    // A volume of a file system without a walk is passed over; the same volume listed twice is
    // walked twice, and the count at the end is that of both walks.
    tagScanVolume other = drive.Volume();
    other.m_FileSystemName = u"UDF";
    tagRecycleOutcome once = RunRecycleScan({drive.Volume(), other});
    tagRecycleOutcome twice = RunRecycleScan({drive.Volume(), other, drive.Volume()});
    ASSERT_TRUE(once.scan.finished);
    ASSERT_TRUE(twice.scan.finished);
    ASSERT_GT(once.foundCount, 0u);
    EXPECT_EQ(once.scan.files.size(), once.foundCount);
    EXPECT_EQ(twice.foundCount, 2 * once.foundCount);
    EXPECT_EQ(twice.scan.files.size(), twice.foundCount);
}

} // namespace
