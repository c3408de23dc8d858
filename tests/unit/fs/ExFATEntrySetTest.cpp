// exFAT entries and entry sets: classes by type, names, times, and sets read whole across cluster
// boundaries with damaged ones passed over.
#include "fs/exfat/ExFATDirDecoder.h"
#include "fs/exfat/ExFATEntrySet.h"
#include "fs/exfat/ExFATVolume.h"
#include "fs/fat/FATTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A file entry set as a volume writer makes it: file entry, stream extension, name entries.
std::vector<uint8_t> MakeSet(const std::u16string& name, uint16_t attributes = 0x20, bool deleted = false,
                             uint8_t flags = 3, uint32_t firstCluster = 10, uint64_t size = 5000) {
    const size_t names = (name.size() + 14) / 15;
    std::vector<uint8_t> s((2 + names) * 32, 0);
    s[0] = 0x85;
    s[1] = static_cast<uint8_t>(1 + names);
    s[4] = static_cast<uint8_t>(attributes);
    s[5] = static_cast<uint8_t>(attributes >> 8);
    s[12] = 0x20; // modification time 13:33, date 2017-01-01
    s[13] = 0x6C;
    s[14] = 0x21;
    s[15] = 0x4A;
    s[32] = 0xC0;
    s[33] = flags;
    s[35] = static_cast<uint8_t>(name.size());
    for (int i = 0; i < 4; ++i) {
        s[52 + i] = static_cast<uint8_t>(firstCluster >> (8 * i));
        s[40 + i] = s[56 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const size_t at = (2 + i / 15) * 32 + 2 + (i % 15) * 2;
        s[at] = static_cast<uint8_t>(name[i]);
        s[at + 1] = static_cast<uint8_t>(name[i] >> 8);
    }
    for (size_t e = 2; e < 2 + names; ++e)
        s[e * 32] = 0xC1;
    const uint16_t sum = ExFATEntrySetChecksum(CByteSpan(s.data(), s.size()), false);
    s[2] = static_cast<uint8_t>(sum);
    s[3] = static_cast<uint8_t>(sum >> 8);
    if (deleted) {
        for (size_t e = 0; e < s.size(); e += 32)
            s[e] &= 0x7F;
    }
    return s;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<tagExFATEntrySet> Decode(const std::vector<uint8_t>& dir) {
    return DecodeExFATDirectory(CByteSpan(dir.data(), dir.size()));
}

TEST(ExFATEntry, ClassifiesEntriesByTheirTypeByte) {
    const struct {
        uint8_t type;
        uint16_t attributes;
        int code;
    } cases[] = {{0x00, 0, 0},     {0x03, 0, 0x103}, {0x05, 0x10, 0x105}, {0x05, 0, 0x120},
                 {0x40, 0, 0x204}, {0x41, 0, 0x205}, {0x7F, 0, 1},        {0x80, 0, 2},
                 {0x81, 0, 0x101}, {0x82, 0, 0x102}, {0x83, 0, 0x103},    {0x85, 0x10, 0x104},
                 {0x85, 0, 0x11F}, {0x9F, 0, 0x100}, {0xA0, 0, 0x401},    {0xA1, 0, 0x402},
                 {0xA2, 0, 0x403}, {0xBF, 0, 0x400}, {0xC0, 0, 0x201},    {0xC1, 0, 0x202},
                 {0xC2, 0, 0x203}, {0xDF, 0, 0x200}, {0xE3, 0, 0x800},    {0xFF, 0, 0x800}};
    for (const auto& c : cases) {
        uint8_t e[32] = {c.type, 0, 0, 0, static_cast<uint8_t>(c.attributes)};
        EXPECT_EQ(c.code, CExFATVolume::ClassifyEntry(CByteSpan(e, 32))) << std::hex << int(c.type);
    }
    EXPECT_EQ(-1, CExFATVolume::ClassifyEntry(CByteSpan()));
}

TEST(ExFATEntry, NameAndTimeComeFromTheSet) {
    // Two name entries of 15 and 4 units, the second ending with a 0 unit.
    const auto set = MakeSet(u"fifteen units..abcd");
    const CByteSpan s(set.data(), set.size());
    EXPECT_EQ(CString(u"fifteen units..abcd"),
              CExFATVolume::GetEntryName(s, CExFATVolume::GetSecondaryCount(s)));
    EXPECT_EQ(CString(u"2017-01-01  13:33"), CExFATVolume::FormatEntryTime(s, 1));
    EXPECT_EQ(CString(u"1980-01-01  00:00"), CExFATVolume::FormatEntryTime(s, 3));
    EXPECT_TRUE(CExFATVolume::FormatEntryTime(CByteSpan(), 1).IsEmpty());
    EXPECT_EQ(5000u, CExFATVolume::GetFileSize(s));
    EXPECT_EQ(3, CExFATVolume::GetStreamFlags(s));
    EXPECT_EQ(10u, CExFATVolume::GetFirstCluster(s));
    EXPECT_EQ(0u, CExFATVolume::GetFirstCluster(CByteSpan()));
}

TEST(ExFATEntry, TimeStampsKeepTheirZoneAndTenMillisecondFields) {
    tagFATTime t;
    // 2017-01-01 13:33:00 with 199 units of 10 ms, written 3 hours west of UTC (offset -12 x 15 min).
    ASSERT_TRUE(DecodeExFATTimestamp(0x4A216C20, 199, 0x80 | 0x74, &t));
    EXPECT_EQ(1, t.second);
    EXPECT_EQ(99, t.centiseconds);
    EXPECT_TRUE(t.hasUtcOffset);
    EXPECT_EQ(-180, t.utcOffsetMinutes);
    EXPECT_EQ(1483277581 + 3 * 3600, FATTimeToUnixSeconds(t));
    ASSERT_TRUE(DecodeExFATTimestamp(0x4A216C20, 0, 0x20, &t)); // offset not marked valid
    EXPECT_FALSE(t.hasUtcOffset);
}

TEST(ExFATDirDecoder, ReadsASetOfAMaximalNameFedAcrossThreeClusters) {
    const std::u16string longest(255, u'n');
    const auto big = MakeSet(longest);
    ASSERT_EQ(19u * 32, big.size()); // 17 name entries: a secondary count of 18
    auto dir = Cat(Cat(MakeSet(u"before.txt"), big), MakeSet(u"after.txt"));
    // Eleven unused entries and a set of three put the 19-entry set at entry 14: in clusters of
    // 512 bytes (16 entries) it lies in entries 14-15, 16-31 and 32, three clusters.
    std::vector<uint8_t> padded(11 * 32, 0);
    for (size_t e = 0; e < 11; ++e)
        padded[e * 32] = 0x81 - 0x80; // unused entries (type 1 is not in use and begins no set)
    dir = Cat(padded, dir);
    CExFATDirDecoder decoder;
    std::vector<tagExFATEntrySet> sets;
    for (size_t off = 0; off < dir.size(); off += 32)
        decoder.Push(CByteSpan(dir.data() + off, 32), &sets);
    ASSERT_EQ(3u, sets.size());
    EXPECT_EQ(CString(longest), sets[1].name);
    EXPECT_EQ(18, sets[1].secondaryCount);
    EXPECT_EQ(14u, sets[1].index);
    EXPECT_EQ(CString(u"after.txt"), sets[2].name);
}

TEST(ExFATDirDecoder, PassesOverDamagedSetsAndReadsTheOnesAfter) {
    const auto good = MakeSet(u"kept after the damage.txt");
    auto badSum = MakeSet(u"bad checksum.txt");
    badSum[2] ^= 0x55;
    auto tooMany = MakeSet(u"too many secondaries.txt");
    tooMany[1] = 19;
    auto cut = MakeSet(u"cut short by another set.txt");
    cut.resize(64); // its name entries were overwritten by the next set
    auto nameless = MakeSet(u"no stream entry.txt");
    nameless[32] = 0xC1;
    auto shortName = MakeSet(u"name longer than its entries");
    shortName[35] = 40; // the name length needs three name entries, the set has two
    const struct {
        const char* what;
        std::vector<uint8_t> damaged;
    } cases[] = {{"bad_checksum", badSum},
                 {"secondary_count_19", tooMany},
                 {"cut_short", cut},
                 {"no_stream_extension", nameless},
                 {"name_length_past_set", shortName}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sets = Decode(Cat(c.damaged, good));
        ASSERT_EQ(1u, sets.size());
        EXPECT_EQ(CString(u"kept after the damage.txt"), sets[0].name);
    }
}

TEST(ExFATDirDecoder, ReadsDeletedSetsAndStopsAtTheEnd) {
    const auto deleted = MakeSet(u"deleted folder", 0x10, true, 1, 77, 4096);
    auto dir = Cat(deleted, std::vector<uint8_t>(32, 0));
    dir = Cat(dir, MakeSet(u"past the end.txt"));
    const auto sets = Decode(dir);
    ASSERT_EQ(1u, sets.size());
    EXPECT_TRUE(sets[0].deleted);
    EXPECT_TRUE(sets[0].IsDirectory());
    EXPECT_FALSE(sets[0].NoFatChain());
    EXPECT_EQ(77u, sets[0].firstCluster);
    EXPECT_EQ(CString(u"deleted folder"), sets[0].name);
    const CByteSpan s(deleted.data(), deleted.size());
    EXPECT_EQ(0x105, CExFATVolume::ClassifyEntry(s));
    // A set whose entries are partly live is not one set.
    auto mixed = MakeSet(u"mixed.txt", 0x20, true);
    mixed[64] |= 0x80;
    EXPECT_TRUE(Decode(mixed).empty());
}

} // namespace
