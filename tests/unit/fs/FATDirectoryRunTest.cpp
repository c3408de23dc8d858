// Deleted folders of several clusters on volumes made by mkfs.fat and mtools (fatdirs32.img,
// fatdirs16.img): a folder is read on past its first cluster exactly as far as its own clusters go.
#include "FATFixtureSupport.h"

#include "fs/fat/FAT32Volume.h"
#include "fs/fat/FATDirectoryRun.h"
#include "fs/fat/FATDirectorySource.h"
#include "fs/fat/FATVolume.h"
#include "platform/RawFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// Checks how far a deleted folder is read on after its first cluster, on a FAT32 and a FAT16
// image. SetUp maps the image, opens the volume and keeps the full listing by path, and the tests
// take first clusters from that map. From there they step through the run with CFATDirectoryRun or
// hand it cluster bytes directly. The expected positions, such as a file lying right behind a
// folder, belong to the images, so the tests assert them before drawing conclusions from them.
struct tagRunImage {
    const char* image;
    EFATKind kind;
};

class FATDirectoryRunImages : public testing::TestWithParam<tagRunImage> {
protected:
    void SetUp() override {
        image = FixturePath(GetParam().image);
        if (image.IsEmpty())
            GTEST_SKIP() << "fixture " << GetParam().image << " is missing in " << FixtureFolder().ToUtf8();
        SetDeviceMapping(u"\\\\.\\E:", image);
        if (GetParam().kind == EFATKind::kFAT32)
            volume = std::make_unique<CFAT32Volume>(u'E');
        else
            volume = std::make_unique<CFATVolume>(u'E');
        // A failure here ends SetUp, and GoogleTest then skips the test body, so the tests can use
        // the volume unchecked.
        ASSERT_TRUE(volume->IsOpened());
        CFATDirectorySource source(*volume);
        // Keyed by path: if two entries share a path, the later one replaces the earlier.
        for (const auto& e : ListVolume(source))
            listed[e.path] = e.info;
    }
    void TearDown() override { ClearDeviceMappings(); }

    uint32_t FirstCluster(const std::string& path) {
        // Uses find, because operator[] would add the missing path to the map. The 0 returned for
        // a missing path is not a data cluster.
        const auto it = listed.find(path);
        EXPECT_TRUE(it != listed.end()) << path;
        return it == listed.end() ? 0 : it->second.firstCluster;
    }
    std::vector<uint8_t> Cluster(uint32_t n) {
        std::vector<uint8_t> bytes(volume->GetClusterSize());
        EXPECT_TRUE(volume->ReadClusterData(n, bytes.data(), volume->GetClusterSize()));
        return bytes;
    }
    // The clusters of a folder's run after its first one.
    std::vector<uint32_t> RunAfter(uint32_t first) {
        // The run is given the bytes of the cluster read last and puts the following one into
        // next. The swap makes that one current for the next step. Both buffers are one cluster
        // long, so either can serve as the target.
        CFATDirectoryRun run(*volume, first, nullptr);
        std::vector<uint8_t> bytes = Cluster(first), next(bytes.size());
        std::vector<uint32_t> clusters;
        uint32_t n = 0;
        while (run.ReadNext(CByteSpan(bytes.data(), bytes.size()), next.data(), &n)) {
            clusters.push_back(n);
            bytes.swap(next);
        }
        return clusters;
    }

    CString image;
    std::unique_ptr<CFATVolumeBase> volume;
    std::map<std::string, tagDirEntryInfo> listed;
};

TEST_P(FATDirectoryRunImages, ADeletedFolderIsReadToTheEndOfItsOwnClusters) {
    const uint32_t album = FirstCluster("Deleted album");
    ASSERT_TRUE(listed["Deleted album"].isDeleted);
    // Three full clusters; the next one holds the first file's bytes.
    EXPECT_EQ(RunAfter(album), (std::vector<uint32_t>{album + 1, album + 2}));
    // Every file of it and of the folder whose entry lies in its last cluster, with its long name,
    // some of them running across a cluster boundary.
    const uint32_t cs = volume->GetClusterSize();
    int files = 0, crossing = 0;
    for (const auto& [path, info] : listed) {
        if (path.rfind("Deleted album/", 0) != 0 || info.isDirectory)
            continue;
        ++files;
        // A name equal to the short name would mean that the long-name pieces were lost.
        EXPECT_NE(info.name, info.shortName) << path;
        // Long-name pieces needed, 13 units to each, rounded up.
        const uint64_t pieces = (static_cast<uint64_t>(info.name.GetLength()) + 12) / 13;
        // Compares the cluster of the first piece with that of the short entry. With 512-byte
        // clusters, an entry at index 17 with 3 pieces starts at index 14: 14 x 32 / 512 = 0 but
        // 17 x 32 / 512 = 1, so it crosses. The first condition keeps the unsigned subtraction
        // from wrapping.
        if (info.index >= pieces && (info.index - pieces) * 32 / cs != info.index * 32 / cs)
            ++crossing;
    }
    EXPECT_EQ(files, 16);
    EXPECT_GE(crossing, 2);
    EXPECT_EQ(listed.count("Deleted album/Inner folder/Inner file with a long name 5_____.txt"), 1u);
}

TEST_P(FATDirectoryRunImages, AFullFolderStopsAtALiveFileAndAtAnotherFoldersStart) {
    const uint32_t one = FirstCluster("Full folder one"), two = FirstCluster("Full folder two");
    const std::vector<uint8_t> oneBytes = Cluster(one);
    // With no end mark in its first cluster, the folder itself does not say that it ends there.
    // What lies behind it has to stop the run.
    ASSERT_FALSE(CFATDirectoryRun::HoldsEndMark(CByteSpan(oneBytes.data(), oneBytes.size())));
    // The live file after the first folder holds directory entries; only its FAT entry tells it apart.
    ASSERT_EQ(FirstCluster("Directory bytes.bin"), one + 1);
    const std::vector<uint8_t> live = Cluster(one + 1);
    EXPECT_TRUE(CFATDirectoryRun::IsContinuation(CByteSpan(live.data(), live.size()), GetParam().kind,
                                                 volume->GetBootSector().LastCluster()));
    EXPECT_TRUE(RunAfter(one).empty());
    // Here the next cluster starts another folder. Had the run gone on, that folder's file would
    // be listed under this one, which the count below rules out.
    ASSERT_EQ(FirstCluster("Neighbour folder"), two + 1);
    EXPECT_TRUE(RunAfter(two).empty());
    EXPECT_EQ(listed.count("Full folder two/Neighbour file 1_.txt"), 0u);
    EXPECT_EQ(listed.count("Not in the full folder.txt"), 0u);
}

TEST_P(FATDirectoryRunImages, AClusterOfEntriesWithAnyDefectIsNoContinuation) {
    const uint32_t album = FirstCluster("Deleted album");
    const std::vector<uint8_t> real = Cluster(album + 1);
    const uint32_t last = volume->GetBootSector().LastCluster();
    const EFATKind kind = GetParam().kind;
    // The untouched cluster must pass, so that each refusal below comes from the one edit made to
    // it.
    ASSERT_TRUE(CFATDirectoryRun::IsContinuation(CByteSpan(real.data(), real.size()), kind, last));
    // The first long-name piece and the first short entry of the real cluster.
    size_t lfn = SIZE_MAX, shortEntry = SIZE_MAX;
    for (size_t off = 0; off + 32 <= real.size(); off += 32) {
        // The mask drops the two reserved attribute bits before the comparison with the long-name
        // value.
        const bool isLfn = (real[off + 11] & 0x3F) == 0x0F;
        if (isLfn && lfn == SIZE_MAX)
            lfn = off;
        if (!isLfn && shortEntry == SIZE_MAX)
            shortEntry = off;
    }
    // The edits below use both offsets as indexes, so neither may still be SIZE_MAX.
    ASSERT_NE(lfn, SIZE_MAX);
    ASSERT_NE(shortEntry, SIZE_MAX);
    // Each edit breaks one rule of a directory entry. The sequence case writes 0x55, which is the
    // last-piece flag 0x40 plus 21, while a name of at most 255 units needs no more than 20
    // pieces.
    const struct {
        const char* defect;
        std::function<void(std::vector<uint8_t>&)> apply;
    } cases[] = {
        {"begins with the end mark", [](std::vector<uint8_t>& b) { b[0] = 0x00; }},
        {"begins with a dot entry", [](std::vector<uint8_t>& b) { b[0] = '.'; }},
        {"reserved attribute bits", [&](std::vector<uint8_t>& b) { b[shortEntry + 11] |= 0x40; }},
        {"volume label", [&](std::vector<uint8_t>& b) { b[shortEntry + 11] = 0x08; }},
        {"'?' in a short name", [&](std::vector<uint8_t>& b) { b[shortEntry + 3] = '?'; }},
        {"control byte in a short name", [&](std::vector<uint8_t>& b) { b[shortEntry + 5] = 0x0A; }},
        {"month 13 in the write date", [&](std::vector<uint8_t>& b) {
             // Clears bits 5 to 8, the month, and puts 13 there. Day and year keep their values,
             // so the month alone is wrong.
             const uint16_t date = static_cast<uint16_t>(((b[shortEntry + 24] | (b[shortEntry + 25] << 8)) & ~0x01E0) |
                                                         (13 << 5));
             b[shortEntry + 24] = static_cast<uint8_t>(date);
             b[shortEntry + 25] = static_cast<uint8_t>(date >> 8);
         }},
        {"first cluster past the volume", [&](std::vector<uint8_t>& b) {
             // Offset 26 holds the low half of the cluster number and offset 20 the high half,
             // together 0x0FFFFFFF. On FAT16 the low half, 0xFFFF, is already past the last
             // cluster.
             b[shortEntry + 26] = 0xFF;
             b[shortEntry + 27] = 0xFF;
             b[shortEntry + 20] = 0xFF;
             b[shortEntry + 21] = 0x0F;
         }},
        {"long-name piece with a cluster", [&](std::vector<uint8_t>& b) { b[lfn + 26] = 0x05; }},
        {"long-name piece of sequence 21", [&](std::vector<uint8_t>& b) { b[lfn] = 0x55; }},
        {"long-name piece with a type", [&](std::vector<uint8_t>& b) { b[lfn + 12] = 0x01; }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so the defects do not add up.
        std::vector<uint8_t> bytes = real;
        c.apply(bytes);
        EXPECT_FALSE(CFATDirectoryRun::IsContinuation(CByteSpan(bytes.data(), bytes.size()), kind, last)) << c.defect;
    }
    // A deleted file's bytes.
    const std::vector<uint8_t> data = Cluster(FirstCluster("Deleted album/Holiday picture number 01_.txt"));
    EXPECT_FALSE(CFATDirectoryRun::IsContinuation(CByteSpan(data.data(), data.size()), kind, last));
}

INSTANTIATE_TEST_SUITE_P(Images, FATDirectoryRunImages,
                         testing::Values(tagRunImage{"fatdirs32.img", EFATKind::kFAT32},
                                         tagRunImage{"fatdirs16.img", EFATKind::kFAT16}),
                         [](const testing::TestParamInfo<tagRunImage>& info) {
                             // The suffix comes from the FAT kind, so it stays unique just while
                             // the table has one image of each kind.
                             return std::string(info.param.kind == EFATKind::kFAT32 ? "FAT32" : "FAT16");
                         });

} // namespace
