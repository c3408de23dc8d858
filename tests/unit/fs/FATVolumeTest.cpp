// FAT16 and FAT32 volumes made by mkfs.fat and mtools, read through our volumes and compared with
// The Sleuth Kit's listing and with the manifest of what was written.
#include "FATFixtureSupport.h"

#include "fs/fat/FAT32Volume.h"
#include "fs/fat/FATDirectorySource.h"
#include "fs/fat/FATVolume.h"
#include "fs/fat/LostFAT32Volume.h"
#include "fs/fat/LostFATVolume.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the same four checks on a FAT16 and a FAT32 image, the image being the test parameter. Each
// test maps the image to device E:, opens it with the class for its kind, walks it through a
// CFATDirectorySource and compares the listing with the oracle, the manifest or a second volume
// opened inside a whole disk image. The mapping has to be set before a volume is constructed,
// since the tests expect it to be open straight away. Mappings are shared state outside the
// volumes, so the fixture clears them after each test.
struct tagFATImage {
    const char* image;
    EFATKind kind;
    int partition; ///< its index in fatdisk.img
};

// Becomes the suffix of the test's name. GoogleTest takes only letters, digits and underscores
// there, so the image name with its dot would not do, and two parameters of one kind would clash.
std::string PrintImage(const testing::TestParamInfo<tagFATImage>& info) {
    return info.param.kind == EFATKind::kFAT32 ? "FAT32" : "FAT16";
}

// The letter must be the one the tests map. Every kind but kFAT32 gets a CFATVolume.
std::unique_ptr<CFATVolumeBase> OpenByLetter(EFATKind kind) {
    if (kind == EFATKind::kFAT32)
        return std::make_unique<CFAT32Volume>(u'E');
    return std::make_unique<CFATVolume>(u'E');
}

class FATFixture : public testing::TestWithParam<tagFATImage> {
protected:
    // Runs after the test body, whose local volumes are gone by then.
    void TearDown() override { ClearDeviceMappings(); }
};

TEST_P(FATFixture, EveryEntryAgreesWithTheSleuthKit) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    std::vector<tagOracleEntry> oracle;
    ASSERT_TRUE(ReadOracle(image, &oracle));
    // Without a floor, an empty oracle would agree with an empty listing.
    ASSERT_GT(oracle.size(), 90u);
    SetDeviceMapping(u"\\\\.\\E:", image);
    auto volume = OpenByLetter(GetParam().kind);
    ASSERT_TRUE(volume->IsOpened());
    CFATDirectorySource source(*volume);
    const auto listing = ListVolume(source);
    ExpectListingMatchesOracle(listing, oracle, true);
    // Long names whose pieces begin in one cluster and end in the next are among them.
    const uint32_t cs = volume->GetClusterSize();
    int crossing = 0;
    for (const auto& e : listing) {
        // A long-name piece holds 13 characters, so this rounds up: 13 characters take 1 piece, 14
        // take 2.
        const uint64_t pieces = (static_cast<uint64_t>(e.info.name.GetLength()) + 12) / 13;
        // The pieces fill the 32-byte slots just before the 8.3 entry. With 512-byte clusters,
        // index 17 and 2 pieces give 15 * 32 / 512 = 0 against 17 * 32 / 512 = 1, a crossing. The
        // test on index keeps the unsigned subtraction from wrapping.
        if (e.info.name != e.info.shortName && e.info.index >= pieces)
            crossing += (e.info.index - pieces) * 32 / cs != e.info.index * 32 / cs ? 1 : 0;
    }
    EXPECT_GT(crossing, 5);
}

TEST_P(FATFixture, LiveFilesReadThroughTheirChainsMatchTheManifest) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    SetDeviceMapping(u"\\\\.\\E:", image);
    auto volume = OpenByLetter(GetParam().kind);
    ASSERT_TRUE(volume->IsOpened());
    CFATDirectorySource source(*volume);
    const auto listing = ListVolume(source);
    int checked = 0;
    for (const auto& m : manifest) {
        if (m.deleted)
            continue;
        SCOPED_TRACE(m.path);
        const tagListedEntry* e = FindListed(listing, m);
        ASSERT_NE(nullptr, e);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadListedFile(*volume, e->info, &bytes));
        EXPECT_EQ(m.sha256, Sha256Hex(bytes));
        EXPECT_EQ(100, volume->RecoverPercentOf(CByteSpan(e->info.raw.data(), e->info.raw.size())));
        // The time the file was given, to the 2 seconds FAT keeps (written while the clock was UTC).
        const int64_t mtime = ManifestMtime(m.extra);
        // Rounds down to an even second: 1001 is expected as 1000.
        EXPECT_EQ(mtime - mtime % 2, FATTimeToUnixSeconds(e->info.modified));
        ++checked;
    }
    // Fails the test if the loop skipped nearly every manifest line.
    EXPECT_GT(checked, 70);
}

TEST_P(FATFixture, DeletedFilesScoreByWhetherTheirClustersAreStillFree) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    SetDeviceMapping(u"\\\\.\\E:", image);
    auto volume = OpenByLetter(GetParam().kind);
    ASSERT_TRUE(volume->IsOpened());
    CFATDirectorySource source(*volume);
    const auto listing = ListVolume(source);
    int free = 0, reused = 0;
    for (const auto& m : manifest) {
        if (!m.deleted)
            continue;
        SCOPED_TRACE(m.path);
        const tagListedEntry* e = FindListed(listing, m);
        // A file marked "free" must still be listed. For other deleted files the directory entry
        // itself may be gone, so a null result is accepted.
        if (ManifestHas(m.extra, "free")) {
            ASSERT_NE(nullptr, e);
            EXPECT_TRUE(e->info.contiguous);
            // Deleted files are taken as contiguous; these were written in one piece.
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(ReadListedFile(*volume, e->info, &bytes));
            EXPECT_EQ(m.sha256, Sha256Hex(bytes));
            // FAT32 stores the first cluster in two 16-bit halves. Below 0x10000 the high half is
            // zero, and then 99 is expected: 0xFFFF gives 99, 0x10000 gives 100. FAT16 has no such
            // case.
            const int expected =
                GetParam().kind == EFATKind::kFAT32 && e->info.firstCluster < 0x10000 ? 99 : 100;
            EXPECT_EQ(expected, volume->RecoverPercentOf(CByteSpan(e->info.raw.data(), e->info.raw.size())));
            ++free;
        } else if (e != nullptr) {
            EXPECT_LT(volume->RecoverPercentOf(CByteSpan(e->info.raw.data(), e->info.raw.size())), 100);
            ++reused;
        }
    }
    EXPECT_EQ(6, free);
    EXPECT_GE(reused, 1);
}

TEST_P(FATFixture, LostVolumeAtItsPartitionOffsetListsTheSameFiles) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    DRAVOLIN_REQUIRE_FIXTURE(disk, "fatdisk.img");
    SetDeviceMapping(u"\\\\.\\E:", image);
    SetDeviceMapping(u"\\\\.\\PhysicalDrive3", disk);
    auto byLetter = OpenByLetter(GetParam().kind);
    // The comparison below holds only while this partition of the disk image has the same content
    // as the single image.
    const uint64_t offset = MbrPartitionOffset(disk, GetParam().partition);
    std::unique_ptr<CFATVolumeBase> lost;
    if (GetParam().kind == EFATKind::kFAT32)
        lost = std::make_unique<CLostFAT32Volume>(3, offset);
    else
        lost = std::make_unique<CLostFATVolume>(3, offset);
    ASSERT_TRUE(lost->IsOpened());
    EXPECT_EQ(offset, lost->GetStartOffset());
    EXPECT_EQ(0u, byLetter->GetStartOffset());
    EXPECT_EQ(0, lost->GetDriveLetter());
    CFATDirectorySource a(*byLetter), b(*lost);
    const auto expected = ListVolume(a), listed = ListVolume(b);
    // Must stop the test on a mismatch, as the loop indexes both listings with one counter; both
    // walks must also give the same order.
    ASSERT_EQ(expected.size(), listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(expected[i].path, listed[i].path);
        EXPECT_EQ(expected[i].info.raw, listed[i].info.raw);
        // Deleted files have no chain to follow, so the reads compare live files only.
        if (!listed[i].info.isDirectory && !listed[i].info.isDeleted) {
            std::vector<uint8_t> x, y;
            ASSERT_TRUE(ReadListedFile(*byLetter, expected[i].info, &x));
            ASSERT_TRUE(ReadListedFile(*lost, listed[i].info, &y));
            EXPECT_TRUE(x == y) << listed[i].path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Images, FATFixture,
                         testing::Values(tagFATImage{"fat16.img", EFATKind::kFAT16, 0},
                                         tagFATImage{"fat32.img", EFATKind::kFAT32, 1}),
                         PrintImage);

} // namespace
