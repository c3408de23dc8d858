// Attribute bodies built in memory over a small volume: data runs, reads through them (sparse runs,
// cluster edges, the data size), resident values and the name comparison of directory indexes.
#include "NTFSTestSupport.h"

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/AttrResident.h"
#include "fs/ntfs/Attr_Data.h"
#include "fs/ntfs/FileName.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/NTFSVolume.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds attributes byte by byte over a small NTFS volume in memory and checks how they are
// decoded and read. The fixture fills the image, opens a volume on it and makes a file record on
// that volume; each attribute is then constructed from its header bytes and that record. A read
// goes from a byte offset to a virtual cluster, through the runs to a cluster of the image, and
// the pattern there shows which cluster was reached. The file name tests need no volume and hand
// bare FILE_NAME bodies to CFileName.
constexpr uint32_t kCluster = 4096;
// Sixteen is the most the pattern allows: cluster 15 ends at 15 * 16 + 15 = 255, and cluster 16
// would look like cluster 0.
constexpr uint64_t kImageClusters = 16;

// A volume of a million clusters of which the first sixteen are held in memory; cluster c holds
// bytes c * 16 + (offset % 16) so that every read can be told apart.
class NTFSAttribute : public ::testing::Test {
protected:
    NTFSAttribute() : m_Image(kImageClusters * kCluster) {
        for (size_t i = 0; i < m_Image.size(); ++i)
            m_Image[i] = static_cast<uint8_t>((i / kCluster) * 16 + i % 16);
        // 512-byte sectors, 8 to a cluster, match kCluster; 8 << 20 sectors make 1,048,576
        // clusters. The boot sector overwrites the pattern at the start of cluster 0, so the tests
        // read from cluster 2 on. It must be in place before the volume is opened on the image.
        const auto boot = MakeNTFSBootSector(512, 8, 8u << 20, 4);
        std::memcpy(m_Image.data(), boot.data(), boot.size());
        m_Volume = std::make_unique<CNTFSVolume>(CByteSpan(m_Image.data(), m_Image.size()));
        m_Record = std::make_unique<CFileRecord>(m_Volume.get());
    }

    // Builds a non-resident $DATA header of 64 bytes with the mapping pairs behind it. The first
    // VCN stays 0, so lastVcn + 1 is the cluster count from which the allocated size follows.
    static std::vector<uint8_t> NonResident(uint64_t lastVcn, uint64_t size,
                                            const std::vector<uint8_t>& pairs) {
        // Rounds the pairs up to 8 bytes: 9 bytes take 16, for a header of 80. The padding is
        // zero, and a zero byte ends a run list.
        std::vector<uint8_t> h(64 + (pairs.size() + 7) / 8 * 8, 0);
        Store32(&h[0], 0x80);
        Store32(&h[4], static_cast<uint32_t>(h.size()));
        h[8] = 1;
        Store16(&h[10], 64);
        Store64(&h[24], lastVcn);
        Store16(&h[32], 64);
        Store64(&h[40], (lastVcn + 1) * kCluster);
        Store64(&h[48], size);
        Store64(&h[56], size);
        std::copy(pairs.begin(), pairs.end(), h.begin() + 64);
        return h;
    }

    // An LCN of all ones stands for a sparse cluster, which reads as zeros.
    uint8_t Expected(uint64_t lcn, uint64_t within) const {
        return lcn == ~uint64_t{0} ? 0 : static_cast<uint8_t>(lcn * 16 + within % 16);
    }

    // The order matters: members are destroyed from the last to the first, so the record goes
    // before the volume it points to, and the volume before the image.
    std::vector<uint8_t> m_Image;
    std::unique_ptr<CNTFSVolume> m_Volume;
    std::unique_ptr<CFileRecord> m_Record;
};

// In a pair's first byte the low nibble counts the length bytes and the high nibble the offset
// bytes; the offset is signed and relative to the previous run's LCN. So 21 18 34 56 is 0x18
// clusters at 0x5634, and 11 08 F0 is 8 clusters 16 lower, at 0x5624. A pair without offset bytes
// is sparse and leaves the LCN as it was: after 0x10, an offset of 4 gives 0x14.
TEST_F(NTFSAttribute, DecodesMappingPairs) {
    const struct {
        const char* name;
        std::vector<uint8_t> pairs;
        // The expected LCN and cluster count of each run, with -1 for a sparse one.
        std::vector<std::pair<int64_t, uint64_t>> runs;
    } cases[] = {
        {"two runs, the second behind the first",
         {0x21, 0x18, 0x34, 0x56, 0x11, 0x08, 0xF0, 0},
         {{0x5634, 0x18}, {0x5624, 8}}},
        {"a sparse run keeps the LCN",
         {0x01, 0x05, 0x11, 0x02, 0x10, 0x01, 0x03, 0x11, 0x01, 0x04, 0},
         {{-1, 5}, {0x10, 2}, {-1, 3}, {0x14, 1}}},
        {"offset of nine bytes ends the list",
         {0x11, 0x04, 0x20, 0x91, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {{0x20, 4}}},
        {"no length bytes ends the list", {0x11, 0x04, 0x20, 0x10, 0x05, 0}, {{0x20, 4}}},
        {"negative length ends the list",
         {0x11, 0x04, 0x20, 0x18, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0},
         {{0x20, 4}}},
        {"pair cut by the attribute's end", {0x11, 0x04, 0x20, 0x31, 0x02, 0x40}, {{0x20, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto header = NonResident(0xFFFF, 0, c.pairs);
        // The padding has to go here, or its zeros would complete the cut pair: 31 02 40 00 00
        // reads as 2 clusters at 0x20 + 0x40.
        if (std::string(c.name) == "pair cut by the attribute's end") {
            header.resize(64 + c.pairs.size());
            Store32(&header[4], static_cast<uint32_t>(header.size()));
        }
        CAttr_Data<CAttrNonResident> attr(CByteSpan(header.data(), header.size()), m_Record.get());
        ASSERT_TRUE(attr.IsValid());
        // A damaged list still leaves the attribute usable with the runs decoded before the
        // damage.
        EXPECT_EQ(attr.IsDataUsable(), 1);
        ASSERT_EQ(attr.GetRuns().size(), c.runs.size());
        // Runs follow each other without gaps, sparse ones included, and lastVcn is inclusive:
        // lengths 5, 2, 3, 1 start at 0, 5, 7, 10 and end at 4, 6, 9, 10.
        uint64_t vcn = 0;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(attr.GetRuns()[i].lcn, c.runs[i].first);
            EXPECT_EQ(attr.GetRuns()[i].clusters, c.runs[i].second);
            EXPECT_EQ(attr.GetRuns()[i].startVcn, vcn);
            vcn += c.runs[i].second;
            EXPECT_EQ(attr.GetRuns()[i].lastVcn, vcn - 1);
        }
    }
}

TEST_F(NTFSAttribute, ReadsThroughRunsAcrossClusterEdgesAndSparseRuns) {
    // Clusters 2-4, two sparse clusters, then cluster 10; the data ends 100 bytes before the end.
    const uint64_t size = 6 * kCluster - 100;
    // The last offset, 8, counts from the start of the run at cluster 2, not from its end, and so
    // gives cluster 10.
    const auto header = NonResident(5, size, {0x11, 0x03, 0x02, 0x01, 0x02, 0x11, 0x01, 0x08, 0});
    CAttr_Data<CAttrNonResident> attr(CByteSpan(header.data(), header.size()), m_Record.get());
    ASSERT_EQ(attr.IsDataUsable(), 1);
    const uint64_t lcnOfVcn[] = {2, 3, 4, ~uint64_t{0}, ~uint64_t{0}, 10};
    // A read that starts exactly at the data size succeeds with 0 bytes, one that starts beyond it
    // fails, and one that runs over the end is cut short.
    const struct {
        uint64_t offset;
        uint32_t length;
        bool ok;
        uint32_t delivered;
    } reads[] = {
        {0, static_cast<uint32_t>(size), true, static_cast<uint32_t>(size)},
        {kCluster - 2, 5, true, 5},               // through the ends of two clusters
        {3 * kCluster + 17, 100, true, 100},      // inside the sparse run
        {4 * kCluster, kCluster, true, kCluster}, // from the sparse run's second cluster
        {size - 10, 4096, true, 10},
        {size, 10, true, 0},
        {size + 1, 10, false, 0},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.offset);
        // The extra byte shows a write past the delivered bytes, even when the full length was
        // asked for.
        std::vector<uint8_t> buffer(r.length + 1, 0xEE);
        // A count that none of the reads delivers, so one left unset is noticed.
        uint32_t got = 12345;
        ASSERT_EQ(attr.ReadData(r.offset, buffer.data(), r.length, &got), r.ok);
        if (!r.ok)
            continue;
        ASSERT_EQ(got, r.delivered);
        for (uint32_t i = 0; i < got; ++i) {
            const uint64_t at = r.offset + i;
            ASSERT_EQ(buffer[i], Expected(lcnOfVcn[at / kCluster], at % kCluster)) << "byte " << at;
        }
        EXPECT_EQ(buffer[got], 0xEE);
    }

    std::vector<uint8_t> clusters(4 * kCluster);
    uint64_t delivered = 0;
    // VCNs 2 to 5 are cluster 4, two sparse ones and cluster 10. Whole clusters are delivered
    // here, although the data size ends 100 bytes earlier.
    ASSERT_TRUE(attr.ReadVirtualClusters(2, 4, clusters.data(), clusters.size(), &delivered));
    EXPECT_EQ(delivered, 4u * kCluster);
    EXPECT_EQ(clusters[0], Expected(4, 0));
    EXPECT_EQ(clusters[kCluster], 0);
    EXPECT_EQ(clusters[3 * kCluster + 1], Expected(10, 1));
    // VCNs 3 to 6 go one past the last, 5; the next call has a buffer one byte too small.
    EXPECT_FALSE(attr.ReadVirtualClusters(3, 4, clusters.data(), clusters.size(), &delivered));
    EXPECT_FALSE(attr.ReadVirtualClusters(0, 4, clusters.data(), clusters.size() - 1, &delivered));
}

TEST_F(NTFSAttribute, ReadsPastWhatTheDeviceHoldsFail) {
    // Clusters 14-15 lie in the image, 16-17 on the volume but past what the image holds.
    const auto header = NonResident(3, 4 * kCluster, {0x11, 0x04, 0x0E, 0});
    CAttr_Data<CAttrNonResident> attr(CByteSpan(header.data(), header.size()), m_Record.get());
    std::vector<uint8_t> buffer(4 * kCluster);
    uint64_t delivered = 0;
    // Success alone does not mean that data arrived: the caller has to look at the delivered
    // count.
    ASSERT_TRUE(attr.ReadVirtualClusters(0, 4, buffer.data(), buffer.size(), &delivered));
    EXPECT_EQ(delivered, 0u); // the one run could not be read whole
    uint32_t got = 0;
    EXPECT_FALSE(attr.ReadData(0, buffer.data(), static_cast<uint32_t>(buffer.size()), &got));
    // The first two clusters of the same run can be read by themselves, so ReadData does not need
    // the whole run.
    EXPECT_TRUE(attr.ReadData(0, buffer.data(), 2 * kCluster, &got));
    EXPECT_EQ(buffer[kCluster + 3], Expected(15, 3));
}

// The value sits inside the attribute: its length is at offset 16 and its start, 24, at offset 20.
// It ends at 24 + 11 = 35, within the 40 bytes.
TEST_F(NTFSAttribute, ResidentValuesReadWithinTheirLength) {
    std::vector<uint8_t> header(40, 0);
    Store32(&header[0], 0x80);
    Store32(&header[4], 40);
    Store32(&header[16], 11);
    Store16(&header[20], 24);
    std::memcpy(&header[24], "hello world", 11);
    CAttr_Data<CAttrResident> attr(CByteSpan(header.data(), header.size()), m_Record.get());
    ASSERT_TRUE(attr.IsValid());
    uint64_t allocated = 0;
    EXPECT_EQ(attr.GetDataSize(&allocated), 11u);
    EXPECT_EQ(allocated, 11u);
    char text[16] = {};
    uint32_t got = 0;
    // Relies on the cut to the value's length: 11 - 6 = 5 bytes arrive, while the 100 asked for
    // would overrun text.
    ASSERT_TRUE(attr.ReadData(6, text, 100, &got));
    EXPECT_EQ(std::string(text, got), "world");
    EXPECT_TRUE(attr.ReadData(11, text, 0, &got));
    EXPECT_EQ(got, 0u);
    // Unlike the non-resident read, asking for a byte exactly at the end fails; only a length of 0
    // passes there.
    EXPECT_FALSE(attr.ReadData(11, text, 1, &got));
    // Cut to 32 bits this offset would be 0 and the read would succeed.
    EXPECT_FALSE(attr.ReadData(uint64_t{1} << 32, text, 1, &got));

    // 24 + 17 = 41, one more than the attribute's 40 bytes.
    Store32(&header[16], 17); // the value would reach past the attribute
    CAttr_Data<CAttrResident> damaged(CByteSpan(header.data(), header.size()), m_Record.get());
    EXPECT_FALSE(damaged.IsValid());
}

// A FILE_NAME body holding name.
std::vector<uint8_t> FileNameBody(const std::u16string& name, uint8_t nameSpace = 1) {
    // 66 fixed bytes, then two for each UTF-16 unit. The length field is a single byte, so a name
    // may have at most 255 units.
    std::vector<uint8_t> body(66 + 2 * name.size(), 0);
    // The parent reference: record number 5 in the low 48 bits, sequence number 5 in the high 16.
    Store64(&body[0], 5 | (uint64_t{5} << 48));
    body[64] = static_cast<uint8_t>(name.size());
    body[65] = nameSpace;
    for (size_t i = 0; i < name.size(); ++i)
        Store16(&body[66 + 2 * i], name[i]);
    return body;
}

TEST(NTFSFileName, ComparesUpperCasedAsTheIndexesSort) {
    // The order is positive when the searched name sorts after the entry. "_" (0x5F) follows "A"
    // (0x41) but would precede "a" (0x61), so that case fails if names are not upper-cased.
    const struct {
        std::u16string entry;
        std::u16string searched;
        int order;
    } cases[] = {
        {u"ärger.txt", u"ÄRGER.TXT", 0},
        {u"Ёлка_ЁЖ.txt", u"ёлка_ёж.TXT", 0},
        {u"ΣΟΦΙΑ", u"σοφια", 0},
        {u"ΛΟΓΟΣ", u"λογος", 0},
        {u"Ŋ", u"ŋ", 0},
        {u"a", u"_", 1}, // '_' sorts after 'A'
        {u"abc", u"ab", -1},
        {u"abc", u"abcd", 1},
        {u"文档", u"文档", 0},
        {u"文档", u"文", -1},
        {u"x", std::u16string(261, u'x'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.searched).ToUtf8());
        const auto body = FileNameBody(c.entry);
        CFileName name;
        ASSERT_TRUE(name.SetFileName(CByteSpan(body.data(), body.size())));
        const int order = name.Compare(c.searched.c_str());
        // Reduces the result to -1, 0 or 1, as only its sign matters.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
    }
}

TEST(NTFSFileName, RefusesANameLongerThanItsBody) {
    auto body = FileNameBody(u"name.txt");
    CFileName name;
    ASSERT_TRUE(name.SetFileName(CByteSpan(body.data(), body.size())));
    EXPECT_TRUE(name.IsLongName());
    EXPECT_EQ(name.GetParentRef(), 5u);
    // The body has 66 + 8 * 2 = 82 bytes; with 81 the last character is cut.
    EXPECT_FALSE(name.SetFileName(CByteSpan(body.data(), body.size() - 1)));
    // A refused body also clears the name set before it, and the parent reference becomes all
    // ones.
    EXPECT_FALSE(name.HasName());
    EXPECT_EQ(name.GetParentRef(), ~uint64_t{0});
    EXPECT_FALSE(name.SetFileName(CByteSpan(body.data(), 65)));
    const auto dos = FileNameBody(u"NAME~1.TXT", 2);
    ASSERT_TRUE(name.SetFileName(CByteSpan(dos.data(), dos.size())));
    EXPECT_FALSE(name.IsLongName());
}

} // namespace
