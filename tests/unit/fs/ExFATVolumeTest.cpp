// An exFAT volume made by mkfs.exfat and written through exfat-fuse, read through our volume and
// compared with The Sleuth Kit's listing and with the manifest of what was written.
#include "FATFixtureSupport.h"

#include "fs/exfat/ExFATDirectorySource.h"
#include "fs/exfat/ExFATVolume.h"
#include "fs/exfat/LostExFATVolume.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Maps an image file to a device name, opens a volume on it, walks the volume into a flat listing
// and compares that listing with records kept beside the image. The order matters: the mapping is
// set first, then the volume is built and its opening asserted, and then a directory source walks
// it. The raw entry sets in the listing feed the recovery score, the name hash and the file reads,
// so these come after the walk. The mappings outlive a test body, so TearDown drops them, also
// when an assertion has ended the test early.
class ExFATFixture : public testing::Test {
protected:
    void TearDown() override { ClearDeviceMappings(); }
};

TEST_F(ExFATFixture, EveryEntryAgreesWithTheSleuthKit) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "exfat.img");
    std::vector<tagOracleEntry> oracle;
    ASSERT_TRUE(ReadOracle(image, &oracle));
    // The floor keeps an oracle that parsed to almost nothing from passing the comparison below.
    ASSERT_GT(oracle.size(), 80u);
    SetDeviceMapping(u"\\\\.\\E:", image);
    CExFATVolume volume(u'E');
    ASSERT_TRUE(volume.IsOpened());
    EXPECT_EQ(512u, volume.GetClusterSize());
    CExFATDirectorySource source(volume);
    const auto listing = ListVolume(source);
    ExpectListingMatchesOracle(listing, oracle, false);
    // The fixture holds what the reader must get right: sets that cross one cluster boundary and
    // sets of 19 entries that cross two.
    int crossing = 0, crossingTwo = 0;
    for (const auto& e : listing) {
        // The index counts 32-byte entries from the start of the folder, and a 512-byte cluster
        // holds 16 of them. A set of 19 entries is 608 bytes: at index 13 its last byte is 416 +
        // 607 = 1023, in cluster 1, so it crosses one boundary. At index 14 the last byte is 1055,
        // in cluster 2, and it crosses two.
        const uint64_t first = e.info.index * 32 / 512,
                       last = (e.info.index * 32 + e.info.raw.size() - 1) / 512;
        crossing += last > first ? 1 : 0;
        crossingTwo += last > first + 1 ? 1 : 0;
    }
    EXPECT_GT(crossing, 10);
    EXPECT_GE(crossingTwo, 1);
}

TEST_F(ExFATFixture, LiveFilesReadThroughTheirClustersMatchTheManifest) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "exfat.img");
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    SetDeviceMapping(u"\\\\.\\E:", image);
    CExFATVolume volume(u'E');
    ASSERT_TRUE(volume.IsOpened());
    CExFATDirectorySource source(volume);
    const auto listing = ListVolume(source);
    const CExFATUpcaseTable* upcase = volume.GetUpcaseTable();
    // Asserted before the loop, which dereferences the table for each live file.
    ASSERT_NE(nullptr, upcase);
    int checked = 0, chained = 0;
    for (const auto& m : manifest) {
        if (m.deleted)
            continue;
        SCOPED_TRACE(m.path);
        const tagListedEntry* e = FindListed(listing, m);
        ASSERT_NE(nullptr, e);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadListedFile(volume, e->info, &bytes));
        EXPECT_EQ(m.sha256, Sha256Hex(bytes));
        const CByteSpan set(e->info.raw.data(), e->info.raw.size());
        EXPECT_EQ(100, volume.GetRecoverPercent(set));
        // An empty file has no clusters, so whether it is contiguous says nothing about
        // fragmentation.
        if (m.size != 0) {
            EXPECT_EQ(ManifestHas(m.extra, "fragmented"), !e->info.contiguous);
            chained += e->info.contiguous ? 0 : 1;
        }
        // The stream extension's hash of the name, through the volume's up-case table.
        uint16_t hash = 0;
        // The set starts with the 32-byte file entry. The stream extension follows it and keeps
        // the name hash at its offset 4, hence 32 + 4 = 36.
        ASSERT_TRUE(set.U16(36, &hash));
        EXPECT_EQ(hash, upcase->NameHash(e->info.name));
        // Written while the clock was UTC+8: the stamps carry that offset and, with their 10 ms
        // field, give back the second the file was given.
        EXPECT_TRUE(e->info.modified.hasUtcOffset);
        // 8 hours of 60 minutes.
        EXPECT_EQ(480, e->info.modified.utcOffsetMinutes);
        EXPECT_EQ(ManifestMtime(m.extra), FATTimeToUnixSeconds(e->info.modified));
        ++checked;
    }
    // The counts show that the loop really compared files, and that the one file stored as a
    // cluster chain was among them.
    EXPECT_GT(checked, 70);
    EXPECT_EQ(1, chained);
}

TEST_F(ExFATFixture, DeletedFilesScoreByWhetherTheirClustersAreStillFree) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "exfat.img");
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    SetDeviceMapping(u"\\\\.\\E:", image);
    CExFATVolume volume(u'E');
    ASSERT_TRUE(volume.IsOpened());
    // Checked ahead of the scores, which are expected to tell free clusters from reused ones.
    ASSERT_TRUE(volume.HasAllocationBitmap());
    CExFATDirectorySource source(volume);
    const auto listing = ListVolume(source);
    int free = 0, reused = 0;
    for (const auto& m : manifest) {
        if (!m.deleted)
            continue;
        SCOPED_TRACE(m.path);
        const tagListedEntry* e = FindListed(listing, m);
        // A deleted file's entry set may itself have been overwritten, and then there is nothing
        // to score. That is accepted just for files the manifest does not mark as free.
        if (e == nullptr) {
            EXPECT_FALSE(ManifestHas(m.extra, "free")); // only a reused entry may be gone
            continue;
        }
        const int percent = volume.GetRecoverPercent(CByteSpan(e->info.raw.data(), e->info.raw.size()));
        if (ManifestHas(m.extra, "free")) {
            std::vector<uint8_t> bytes;
            // A score of 100 is backed by the content: the bytes read through the deleted entry
            // must still hash to what was written.
            ASSERT_TRUE(ReadListedFile(volume, e->info, &bytes));
            EXPECT_EQ(m.sha256, Sha256Hex(bytes));
            EXPECT_EQ(100, percent);
            ++free;
        } else {
            EXPECT_EQ(0, percent);
            ++reused;
        }
    }
    EXPECT_EQ(5, free);
    EXPECT_EQ(1, reused);
}

TEST_F(ExFATFixture, LostVolumeAtItsPartitionOffsetListsTheSameFiles) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "exfat.img");
    DRAVOLIN_REQUIRE_FIXTURE(disk, "exfatdisk.img");
    SetDeviceMapping(u"\\\\.\\E:", image);
    SetDeviceMapping(u"\\\\.\\PhysicalDrive2", disk);
    CExFATVolume byLetter(u'E');
    const uint64_t offset = MbrPartitionOffset(disk, 0);
    // The 2 selects the \\.\PhysicalDrive2 mapping set above. This volume is found by disk number
    // and byte offset, while byLetter opens the bare volume image.
    CLostExFATVolume lost(2, offset);
    ASSERT_TRUE(lost.IsOpened());
    EXPECT_EQ(offset, lost.GetStartOffset());
    EXPECT_EQ(byLetter.GetClusterCount(), lost.GetClusterCount());
    CExFATDirectorySource a(byLetter), b(lost);
    const auto expected = ListVolume(a), listed = ListVolume(b);
    // Fatal on a mismatch, because the loop indexes both listings with the same i.
    ASSERT_EQ(expected.size(), listed.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(expected[i].path, listed[i].path);
        EXPECT_EQ(expected[i].info.raw, listed[i].info.raw);
        // Content is compared for live files. Folders and deleted entries are compared by path and
        // raw entry set alone.
        if (!listed[i].info.isDirectory && !listed[i].info.isDeleted) {
            std::vector<uint8_t> x, y;
            ASSERT_TRUE(ReadListedFile(byLetter, expected[i].info, &x));
            ASSERT_TRUE(ReadListedFile(lost, listed[i].info, &y));
            EXPECT_TRUE(x == y) << listed[i].path;
        }
    }
}

} // namespace
