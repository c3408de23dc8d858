// The FAT16 and FAT32 boot sector: the layout derived from its fields, and one refusal per bad field.
#include "fs/fat/FATBootSector.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

// Builds a valid 512-byte boot sector in memory for FAT16 or FAT32, spoils one property at a time
// and checks the exact reason the decoder gives for refusing it. The two builders write the fields
// through the little-endian writers, and the tests either decode the result as it stands or pass a
// fresh copy through a damage function first. The expected layouts and limits follow from the
// builders' numbers, so a changed field there moves the constants in the tests. The last two tests
// decode sectors from image files instead.
void Put16(std::vector<uint8_t>& s, size_t at, uint32_t v) {
    s[at] = static_cast<uint8_t>(v);
    s[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Low half first, so 0x00FFFFFF is stored as FF FF FF 00.
void Put32(std::vector<uint8_t>& s, size_t at, uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// 512-byte sectors, 1 sector per cluster, 1 reserved sector, 2 FATs of 200 sectors, 512 root
// entries and 5000 clusters.
std::vector<uint8_t> Fat16Sector() {
    std::vector<uint8_t> s(512, 0);
    Put16(s, 11, 512);
    s[13] = 1;
    Put16(s, 14, 1);
    s[16] = 2;
    Put16(s, 17, 512);
    Put16(s, 22, 200);
    // The 400 is 2 FATs of 200 sectors, and the 32 is 512 root entries of 32 bytes in 512-byte
    // sectors. With the reserved sector that makes 433 sectors ahead of the clusters, a sum the
    // damage table relies on.
    Put32(s, 32, 1 + 400 + 32 + 5000);
    std::memcpy(&s[54], "FAT16   ", 8);
    // Stored low byte first, so offset 510 holds 0x55 and offset 511 holds 0xAA.
    Put16(s, 510, 0xAA55);
    return s;
}

// 512-byte sectors, 1 sector per cluster, 32 reserved sectors, 2 FATs of 600 sectors, 70000 clusters.
std::vector<uint8_t> Fat32Sector() {
    std::vector<uint8_t> s(512, 0);
    Put16(s, 11, 512);
    s[13] = 1;
    Put16(s, 14, 32);
    s[16] = 2;
    // FAT32 has no fixed root area, so just the reserved sectors and 2 x 600 FAT sectors come
    // before the clusters.
    Put32(s, 32, 32 + 1200 + 70000);
    Put32(s, 36, 600);
    // The root folder is an ordinary chain and starts at cluster 2, the first cluster of the data
    // area.
    Put32(s, 44, 2);
    std::memcpy(&s[82], "FAT32   ", 8);
    Put16(s, 510, 0xAA55);
    return s;
}

TEST(FATBootSector, DerivesTheLayoutOfAFAT16Volume) {
    const auto s = Fat16Sector();
    tagFATBootSector b;
    ASSERT_EQ(kBootAccepted, DecodeFATBootSector(CByteSpan(s.data(), s.size()), EFATKind::kFAT16, &b));
    EXPECT_EQ(512u, b.clusterSize);
    EXPECT_EQ(512u, b.firstFatOffset);
    EXPECT_EQ(512u + 200 * 512, b.secondFatOffset);
    // 512 bytes of reserved area plus two FATs of 102400 bytes each.
    EXPECT_EQ(205312u, b.rootDirOffset);
    EXPECT_EQ(512u * 32, b.rootDirBytes);
    // The root area ends here: 205312 + 16384.
    EXPECT_EQ(221696u, b.dataOffset);
    EXPECT_EQ(5000u, b.clusterCount);
    // Clusters are numbered from 2, so the last one is the count plus 1.
    EXPECT_EQ(5001u, b.LastCluster());
}

TEST(FATBootSector, DerivesTheLayoutOfAFAT32Volume) {
    const auto s = Fat32Sector();
    tagFATBootSector b;
    ASSERT_EQ(kBootAccepted, DecodeFATBootSector(CByteSpan(s.data(), s.size()), EFATKind::kFAT32, &b));
    EXPECT_EQ(32u * 512, b.firstFatOffset);
    EXPECT_EQ((32u + 1200) * 512, b.dataOffset);
    EXPECT_EQ(70000u, b.clusterCount);
    EXPECT_EQ(2u, b.rootCluster);
    // A FAT32 sector is not a FAT16 one, and the other way round.
    tagFATBootSector other;
    EXPECT_EQ(kBootWrongType, DecodeFATBootSector(CByteSpan(s.data(), s.size()), EFATKind::kFAT16, &other));
    const auto s16 = Fat16Sector();
    EXPECT_EQ(kBootWrongType,
              DecodeFATBootSector(CByteSpan(s16.data(), s16.size()), EFATKind::kFAT32, &other));
}

// One row of the refusal table. The damage function edits a valid sector in place and may also
// shorten it.
struct tagBadField {
    const char* name;
    EFATKind kind;
    std::function<void(std::vector<uint8_t>&)> damage;
    EBootSectorDefect defect;
};

TEST(FATBootSector, RefusesEachBadFieldWithItsOwnReason) {
    const EFATKind k16 = EFATKind::kFAT16, k32 = EFATKind::kFAT32;
    // With 433 sectors ahead of the clusters, a total of 433 leaves none, 433 + 4084 is one
    // cluster short of FAT16's minimum of 4085, and 433 + 65525 is one past its maximum of 65524.
    // In that last case the 200-sector FAT holds just 51200 entries and is too small as well, so
    // the row also fixes that the cluster count is reported ahead of the FAT size. A 19-sector FAT
    // holds 19 x 256 = 4864 entries for more than 5000 clusters. For FAT32, 500 sectors hold 64000
    // entries for about 70000 clusters, and 70002 is one past the last cluster, 70001.
    const tagBadField cases[] = {
        {"too_short", k16, [](auto& s) { s.resize(511); }, kBootTooShort},
        {"no_signature", k16, [](auto& s) { s[510] = 0; }, kBootNoSignature},
        {"bytes_per_sector_0", k16, [](auto& s) { Put16(s, 11, 0); }, kBootBadBytesPerSector},
        {"bytes_per_sector_300", k16, [](auto& s) { Put16(s, 11, 300); }, kBootBadBytesPerSector},
        {"bytes_per_sector_8192", k16, [](auto& s) { Put16(s, 11, 8192); }, kBootBadBytesPerSector},
        {"sectors_per_cluster_0", k16, [](auto& s) { s[13] = 0; }, kBootBadSectorsPerCluster},
        {"sectors_per_cluster_3", k16, [](auto& s) { s[13] = 3; }, kBootBadSectorsPerCluster},
        {"cluster_of_512_kib", k16,
         [](auto& s) {
             // Each value is legal by itself. It is their product, 4096 x 128 = 524288 bytes, that
             // has to be refused.
             Put16(s, 11, 4096);
             s[13] = 128;
         },
         kBootBadClusterSize},
        {"reserved_sectors_0", k16, [](auto& s) { Put16(s, 14, 0); }, kBootBadReservedSectors},
        {"fat_count_0", k16, [](auto& s) { s[16] = 0; }, kBootBadFatCount},
        {"fat_count_200", k16, [](auto& s) { s[16] = 200; }, kBootBadFatCount},
        {"sectors_per_fat_0", k16, [](auto& s) { Put16(s, 22, 0); }, kBootBadFatSize},
        {"root_entries_0", k16, [](auto& s) { Put16(s, 17, 0); }, kBootBadRootEntries},
        {"total_sectors_0", k16, [](auto& s) { Put32(s, 32, 0); }, kBootBadTotalSectors},
        {"areas_past_end", k16, [](auto& s) { Put32(s, 32, 433); }, kBootAreasPastEnd},
        {"fat12_sized", k16, [](auto& s) { Put32(s, 32, 433 + 4084); }, kBootTooFewClusters},
        {"too_many_for_fat16", k16, [](auto& s) { Put32(s, 32, 433 + 65525); }, kBootTooManyClusters},
        {"fat_too_small", k16, [](auto& s) { Put16(s, 22, 19); }, kBootFatTooSmall},
        {"fat32_sectors_per_fat_0", k32, [](auto& s) { Put32(s, 36, 0); }, kBootBadFatSize},
        {"fat32_fat_too_small", k32, [](auto& s) { Put32(s, 36, 500); }, kBootFatTooSmall},
        {"fat32_root_cluster_1", k32, [](auto& s) { Put32(s, 44, 1); }, kBootBadRootCluster},
        {"fat32_root_past_end", k32, [](auto& s) { Put32(s, 44, 70002); }, kBootBadRootCluster},
        {"fat32_no_clusters", k32, [](auto& s) { Put32(s, 32, 32 + 1200 + 0); }, kBootAreasPastEnd},
        // 2^32 - 1 sectors at 4096 bytes: the products stay checked and the count too large.
        {"fat32_huge_volume", k32,
         [](auto& s) {
             // At 1024 entries per sector this FAT has room for over 17 billion entries, so the
             // FAT size cannot be the reason for the refusal.
             Put16(s, 11, 4096);
             Put32(s, 32, 0xFFFFFFFF);
             Put32(s, 36, 0x00FFFFFF);
         },
         kBootTooManyClusters},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so one row's damage does not reach the next.
        auto s = c.kind == k32 ? Fat32Sector() : Fat16Sector();
        c.damage(s);
        tagFATBootSector b;
        // A marker value that no row would produce, to show that a refused decode leaves the
        // output alone.
        b.clusterCount = 12345;
        EXPECT_EQ(c.defect, DecodeFATBootSector(CByteSpan(s.data(), s.size()), c.kind, &b));
        EXPECT_EQ(12345u, b.clusterCount); // untouched on refusal
        EXPECT_FALSE(CString(BootSectorDefectText(c.defect)).IsEmpty());
    }
}

TEST(FATBootSector, ReadsTheBootSectorsMkfsWrote) {
    DRAVOLIN_REQUIRE_FIXTURE(fat16, "fat16.img");
    DRAVOLIN_REQUIRE_FIXTURE(fat32, "fat32.img");
    const struct {
        CString path;
        EFATKind kind;
        uint8_t spc;
        uint32_t minClusters;
    } images[] = {{fat16, EFATKind::kFAT16, 2, 30000}, {fat32, EFATKind::kFAT32, 1, 120000}};
    for (const auto& i : images) {
        // Zero-filled, so a failed read leaves a sector without a signature and the decode below
        // fails the test.
        std::vector<uint8_t> s(512);
        std::ifstream in(std::filesystem::path(i.path.Str()), std::ios::binary);
        in.read(reinterpret_cast<char*>(s.data()), 512);
        tagFATBootSector b;
        ASSERT_EQ(kBootAccepted, DecodeFATBootSector(CByteSpan(s.data(), s.size()), i.kind, &b));
        EXPECT_EQ(512u, b.bytesPerSector);
        EXPECT_EQ(i.spc, b.sectorsPerCluster);
        EXPECT_EQ(2u, b.fatCount);
        EXPECT_GT(b.clusterCount, i.minClusters);
    }
}

// A partition of an old disk, formatted by mkfs.fat as DOS formatted it: where the volume lies, the
// disk's geometry and the label are the boot sector's own.
TEST(FATBootSector, ReadsThePlaceGeometryAndLabelTheFormatterRecorded) {
    DRAVOLIN_REQUIRE_FIXTURE(disk, "lost-oldgeom.img");
    std::vector<uint8_t> s(512);
    std::ifstream in(std::filesystem::path(disk.Str()), std::ios::binary);
    // The partition's first sector, the same number the boot sector must give as its hidden
    // sectors.
    in.seekg(34272 * 512);
    in.read(reinterpret_cast<char*>(s.data()), 512);
    tagFATBootSector b;
    ASSERT_EQ(kBootAccepted, DecodeFATBootSector(CByteSpan(s.data(), s.size()), EFATKind::kFAT16, &b));
    EXPECT_EQ(b.hiddenSectors, 34272u);
    // With 32 heads and 63 sectors per track a cylinder has 2016 sectors. The start, 34272, is 17
    // cylinders and the size, 38304, is 19, so both fall on cylinder boundaries.
    EXPECT_EQ(b.heads, 32u);
    EXPECT_EQ(b.sectorsPerTrack, 63u);
    EXPECT_EQ(b.totalSectors, 38304u);
    // The label is padded with blanks and has no terminator, so the string is built with an
    // explicit length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.volumeLabel), sizeof b.volumeLabel), "OLDGEO2    ");
}

} // namespace
