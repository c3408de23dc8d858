// Small volumes laid out by the tests, where the exact offsets and table entries are the point:
// where clusters and the root lie, and how recoverability counts free clusters.
#include "fs/exfat/ExFATVolume.h"
#include "fs/fat/FAT32Volume.h"
#include "fs/fat/FATVolume.h"
#include "fs/fat/LostFATVolume.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& s, size_t at, uint32_t v) {
    s[at] = static_cast<uint8_t>(v);
    s[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& s, size_t at, uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// FAT16: 512-byte sectors, 1 sector per cluster, 1 reserved sector, 2 FATs of 200 sectors, 512
// root entries, 5000 clusters; each cluster's first bytes hold its number.
std::vector<uint8_t> Fat16Image() {
    const uint32_t sectors = 1 + 400 + 32 + 5000;
    std::vector<uint8_t> img(static_cast<size_t>(sectors) * 512, 0);
    Put16(img, 11, 512);
    img[13] = 1;
    Put16(img, 14, 1);
    img[16] = 2;
    Put16(img, 17, 512);
    Put16(img, 22, 200);
    Put32(img, 32, sectors);
    std::memcpy(&img[54], "FAT16   ", 8);
    Put16(img, 510, 0xAA55);
    for (uint32_t c = 2; c < 5002; ++c)
        Put32(img, 221696 + static_cast<size_t>(c - 2) * 512, c);
    return img;
}

std::vector<uint8_t> Entry(const char name11[12], uint32_t first, uint32_t size) {
    std::vector<uint8_t> e(32, 0);
    std::memcpy(e.data(), name11, 11);
    e[11] = 0x20;
    Put16(e, 20, first >> 16);
    Put16(e, 26, first & 0xFFFF);
    Put32(e, 28, size);
    return e;
}

class FATLayout : public testing::Test {
protected:
    void TearDown() override { ClearDeviceMappings(); }
    CTempFolder m_Temp;
};

TEST_F(FATLayout, FAT16ClustersLieAfterTheFixedRootRegion) {
    auto img = Fat16Image();
    std::memcpy(&img[205312], "ROOTDIR    ", 11);
    const CString path = m_Temp.Join(u"fat16.img");
    ASSERT_TRUE(WriteBytes(path, img));
    SetDeviceMapping(u"\\\\.\\G:", path);
    CFATVolume v(u'G');
    ASSERT_TRUE(v.IsOpened());
    EXPECT_EQ(u'G', v.GetDriveLetter());
    EXPECT_EQ(512u, v.GetClusterSize());
    // 205,312 / 512: a cluster number of the data area, which is not where the root lies.
    EXPECT_EQ(401u, v.GetRootCluster());
    uint8_t cluster[512];
    ASSERT_TRUE(v.ReadCluster(2, cluster, sizeof(cluster)));
    EXPECT_EQ(2u, CByteSpan::LoadU32(cluster));
    ASSERT_TRUE(v.ReadCluster(401, cluster, sizeof(cluster)));
    EXPECT_EQ(401u, CByteSpan::LoadU32(cluster));
    EXPECT_FALSE(v.ReadCluster(1, cluster, sizeof(cluster)));
    EXPECT_FALSE(v.ReadCluster(5002, cluster, sizeof(cluster))); // past the last cluster, 5001
    EXPECT_FALSE(v.IsValidCluster(5002));
    std::vector<uint8_t> root;
    uint16_t count = 0;
    ASSERT_TRUE(v.ReadRootDir(&root, &count));
    EXPECT_EQ(512, count);
    ASSERT_EQ(512u * 32, root.size());
    EXPECT_EQ(0, std::memcmp(root.data(), "ROOTDIR    ", 11));
}

TEST_F(FATLayout, DeletedFilesCountTheClustersStillFree) {
    auto img = Fat16Image();
    // Clusters 10 to 12 of a deleted file of three clusters: 11 was taken again.
    Put16(img, 512 + 11 * 2, 0xFFFF);
    // A live file of clusters 20, 21, 22 and one whose chain stops at 3 clusters for a size of 4.
    Put16(img, 512 + 20 * 2, 21);
    Put16(img, 512 + 21 * 2, 22);
    Put16(img, 512 + 22 * 2, 0xFFF8);
    const CString path = m_Temp.Join(u"fat16.img");
    ASSERT_TRUE(WriteBytes(path, img));
    SetDeviceMapping(u"\\\\.\\PhysicalDrive5", path);
    CLostFATVolume v(5, 0);
    ASSERT_TRUE(v.IsOpened());
    auto deleted = Entry("\xE5"
                         "ELETEDBIN",
                         10, 3 * 512);
    EXPECT_EQ(66, v.GetRecoverPercent(CByteSpan(deleted.data(), 32)));
    deleted = Entry("\xE5"
                    "ELETEDBIN",
                    13, 3 * 512);
    EXPECT_EQ(100, v.GetRecoverPercent(CByteSpan(deleted.data(), 32)));
    deleted = Entry("\xE5"
                    "ELETEDBIN",
                    5000, 3 * 512); // runs past the last cluster
    EXPECT_EQ(66, v.GetRecoverPercent(CByteSpan(deleted.data(), 32)));
    const auto live = Entry("LIVE    BIN", 20, 3 * 512);
    EXPECT_EQ(100, v.GetRecoverPercent(CByteSpan(live.data(), 32)));
    const auto tooLong = Entry("LIVE    BIN", 20, 4 * 512);
    EXPECT_EQ(0, v.GetRecoverPercent(CByteSpan(tooLong.data(), 32)));
    const auto tooShort = Entry("LIVE    BIN", 20, 2 * 512);
    EXPECT_EQ(0, v.GetRecoverPercent(CByteSpan(tooShort.data(), 32)));
    std::vector<uint16_t> list;
    ASSERT_TRUE(v.GetFileClusterList(20, &list, 0));
    EXPECT_EQ((std::vector<uint16_t>{20, 21, 22}), list);
    EXPECT_FALSE(v.GetFileClusterList(20, &list, 2 * 512)); // more clusters than the size needs
    EXPECT_TRUE(list.empty());
    // A failed walk leaves no cluster marked as seen for the next one.
    ASSERT_TRUE(v.GetFileClusterList(21, &list, 0));
    EXPECT_EQ((std::vector<uint16_t>{21, 22}), list);
}

TEST_F(FATLayout, UnopenedVolumesAnswerNothing) {
    CFAT32Volume noLetter(u'1');
    EXPECT_FALSE(noLetter.IsOpened());
    EXPECT_EQ(4096u, noLetter.GetClusterSize());
    uint32_t e = 0;
    EXPECT_FALSE(noLetter.GetFatEntry(2, &e));
    std::vector<uint32_t> list{7};
    EXPECT_FALSE(noLetter.GetFileClusterList(2, &list, 0));
    EXPECT_TRUE(list.empty());
    CFATVolume missing(u'Q'); // not mapped to any image
    EXPECT_FALSE(missing.IsOpened());
    EXPECT_NE(0u, missing.GetOpenError());
    CExFATVolume exfat(u'Q');
    EXPECT_FALSE(exfat.IsOpened());
    EXPECT_EQ(0, exfat.GetRecoverPercent(CByteSpan()));
}

// exFAT: shifts 9 and 0 (512-byte clusters), the FAT at sector 24, the heap at sector 32 with
// 1000 clusters, no allocation bitmap (so the FAT decides), and the root at cluster 2.
std::vector<uint8_t> ExFATImage() {
    std::vector<uint8_t> img((32 + 1000) * 512, 0);
    std::memcpy(&img[3], "EXFAT   ", 8);
    Put32(img, 72, 32 + 1000);
    Put32(img, 80, 24);
    Put32(img, 84, 8);
    Put32(img, 88, 32);
    Put32(img, 92, 1000);
    Put32(img, 96, 2);
    img[108] = 9;
    img[110] = 1;
    Put16(img, 510, 0xAA55);
    Put32(img, 24 * 512 + 2 * 4, 0xFFFFFFFF); // the root: one cluster
    return img;
}

std::vector<uint8_t> StreamSet(uint8_t flags, uint32_t first, uint64_t size) {
    std::vector<uint8_t> s(96, 0);
    s[0] = 0x85;
    s[1] = 2;
    s[32] = 0xC0;
    s[33] = flags;
    Put32(s, 52, first);
    Put32(s, 56, static_cast<uint32_t>(size));
    s[64] = 0xC1;
    return s;
}

TEST_F(FATLayout, ExFATRecoverabilityWithoutABitmapFollowsTheFAT) {
    auto img = ExFATImage();
    // A chain 100 -> 101 -> 102 that ends after 3 clusters.
    Put32(img, 24 * 512 + 100 * 4, 101);
    Put32(img, 24 * 512 + 101 * 4, 102);
    Put32(img, 24 * 512 + 102 * 4, 0xFFFFFFFF);
    const CString path = m_Temp.Join(u"exfat.img");
    ASSERT_TRUE(WriteBytes(path, img));
    SetDeviceMapping(u"\\\\.\\H:", path);
    CExFATVolume v(u'H');
    ASSERT_TRUE(v.IsOpened());
    EXPECT_EQ(1000u, v.GetClusterCount());
    EXPECT_FALSE(v.HasAllocationBitmap());
    const auto contiguous = StreamSet(3, 200, 10 * 512);
    EXPECT_EQ(100, v.GetRecoverPercent(CByteSpan(contiguous.data(), contiguous.size())));
    const auto overChain = StreamSet(3, 99, 4 * 512); // 99 free, 100 to 102 in use
    EXPECT_EQ(25, v.GetRecoverPercent(CByteSpan(overChain.data(), overChain.size())));
    const auto shortChain = StreamSet(1, 100, 4 * 512);
    EXPECT_EQ(0, v.GetRecoverPercent(CByteSpan(shortChain.data(), shortChain.size())));
    const auto wholeChain = StreamSet(1, 100, 3 * 512);
    EXPECT_EQ(100, v.GetRecoverPercent(CByteSpan(wholeChain.data(), wholeChain.size())));
    const auto pastEnd = StreamSet(3, 995, 10 * 512); // the run would pass cluster 1001
    EXPECT_EQ(0, v.GetRecoverPercent(CByteSpan(pastEnd.data(), pastEnd.size())));
}

} // namespace
