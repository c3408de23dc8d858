// The exFAT boot sector: the layout derived from its fields, and one refusal per bad field.
#include "fs/exfat/ExFATBootSector.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

// Stores v with its low byte first: 100000 is 0x000186A0 and becomes A0 86 01 00.
void Put32(std::vector<uint8_t>& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Shifts 9 and 3 (512-byte sectors, 4096-byte clusters), the FAT at sector 128 for 128 sectors,
// the heap at sector 256 with 12000 clusters, the root at cluster 4.
std::vector<uint8_t> Sector() {
    // The zeros matter too: the fat_parameters_left case is refused for a single nonzero byte at
    // 11, and bytes 76 to 79 are the high half of the volume length.
    std::vector<uint8_t> s(512, 0);
    s[0] = 0xEB;
    s[1] = 0x76;
    s[2] = 0x90;
    std::memcpy(&s[3], "EXFAT   ", 8);
    // The areas fit with room to spare: the heap ends at sector 256 + 12000 * 8 = 96256 of 100000,
    // and the FAT needs 12002 entries of 4 bytes, which is 94 of its 128 sectors. Changing one
    // number can break another relation.
    Put32(s, 72, 100000);
    Put32(s, 80, 128);
    Put32(s, 84, 128);
    Put32(s, 88, 256);
    Put32(s, 92, 12000);
    Put32(s, 96, 4);
    s[108] = 9;
    s[109] = 3;
    s[110] = 1;
    s[510] = 0x55;
    s[511] = 0xAA;
    return s;
}

TEST(ExFATBootSector, DerivesTheLayoutFromItsShifts) {
    const auto s = Sector();
    tagExFATBootSector b;
    ASSERT_EQ(kBootAccepted, DecodeExFATBootSector(CByteSpan(s.data(), s.size()), &b));
    EXPECT_EQ(512u, b.bytesPerSector);
    EXPECT_EQ(4096u, b.clusterSize);
    EXPECT_EQ(128u * 512, b.fatOffset);
    EXPECT_EQ(256u * 512, b.heapOffset);
    EXPECT_EQ(12000u, b.clusterCount);
    EXPECT_EQ(4u, b.rootCluster);
}

TEST(ExFATBootSector, RefusesEachBadFieldWithItsOwnReason) {
    // Some cases depend on the order of the decoder's checks. With 20000 clusters the heap would
    // end at sector 160256, past the volume, but the FAT would also be too small at 128 sectors
    // where 157 are needed; the expected reason is the heap's. Clusters are numbered from 2, so
    // 12001 is the last valid root and 12002 the first refused.
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        EBootSectorDefect defect;
    } cases[] = {
        {"too_short", [](auto& s) { s.resize(100); }, kBootTooShort},
        {"no_signature", [](auto& s) { s[511] = 0; }, kBootNoSignature},
        {"not_exfat", [](auto& s) { std::memcpy(&s[3], "NTFS    ", 8); }, kBootWrongType},
        {"fat_parameters_left", [](auto& s) { s[11] = 2; }, kBootBadMustBeZero},
        {"sector_shift_8", [](auto& s) { s[108] = 8; }, kBootBadBytesPerSector},
        {"sector_shift_13", [](auto& s) { s[108] = 13; }, kBootBadBytesPerSector},
        {"cluster_of_64_mib", [](auto& s) { s[109] = 17; }, kBootBadSectorsPerCluster},
        {"two_fats", [](auto& s) { s[110] = 2; }, kBootBadFatCount},
        {"no_fat", [](auto& s) { s[110] = 0; }, kBootBadFatCount},
        {"volume_length_0", [](auto& s) { Put32(s, 72, 0); }, kBootBadTotalSectors},
        {"fat_in_boot_region", [](auto& s) { Put32(s, 80, 12); }, kBootBadFatOffset},
        {"fat_length_0", [](auto& s) { Put32(s, 84, 0); }, kBootBadFatSize},
        {"heap_before_fat_end", [](auto& s) { Put32(s, 88, 200); }, kBootBadHeapOffset},
        {"no_clusters", [](auto& s) { Put32(s, 92, 0); }, kBootTooFewClusters},
        {"cluster_count_of_marks", [](auto& s) { Put32(s, 92, 0xFFFFFFF6); }, kBootTooManyClusters},
        {"heap_past_volume", [](auto& s) { Put32(s, 92, 20000); }, kBootAreasPastEnd},
        {"fat_too_small", [](auto& s) { Put32(s, 84, 10); }, kBootFatTooSmall},
        {"root_cluster_0", [](auto& s) { Put32(s, 96, 0); }, kBootBadRootCluster},
        {"root_past_end", [](auto& s) { Put32(s, 96, 12002); }, kBootBadRootCluster},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh sector, so its reason comes from that one change.
        auto s = Sector();
        c.damage(s);
        tagExFATBootSector b;
        EXPECT_EQ(c.defect, DecodeExFATBootSector(CByteSpan(s.data(), s.size()), &b));
        EXPECT_EQ(0u, b.clusterCount); // untouched on refusal
    }
}

TEST(ExFATBootSector, AcceptsAVolumeLengthNearTwoToTheSixtyFour) {
    // Found by fuzzing: such a length has no byte count, so the heap is checked in sectors.
    auto s = Sector();
    // In bytes this length would be 2^68 + 5120 * 512. Cut to 64 bits, only 5120 sectors would
    // remain, fewer than the 96256 where the heap ends, and a valid volume would be refused.
    Put32(s, 72, 0x1400);
    Put32(s, 76, 0x08000000); // 2^59 + 5120 sectors
    tagExFATBootSector b;
    ASSERT_EQ(kBootAccepted, DecodeExFATBootSector(CByteSpan(s.data(), s.size()), &b));
    EXPECT_EQ((uint64_t{1} << 59) + 0x1400, b.volumeLength);
}

TEST(ExFATBootSector, ReadsTheBootSectorMkfsWrote) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "exfat.img");
    std::vector<uint8_t> s(512);
    std::ifstream in(std::filesystem::path(image.Str()), std::ios::binary);
    // If fewer than 512 bytes can be read, the rest of the buffer stays zero and the missing
    // signature fails the decode below.
    in.read(reinterpret_cast<char*>(s.data()), 512);
    tagExFATBootSector b;
    ASSERT_EQ(kBootAccepted, DecodeExFATBootSector(CByteSpan(s.data(), s.size()), &b));
    EXPECT_EQ(512u, b.clusterSize);
    EXPECT_EQ(1u, b.fatCount);
    // More than 65535 clusters, so the count does not fit in 16 bits.
    EXPECT_GT(b.clusterCount, 70000u);
}

} // namespace
