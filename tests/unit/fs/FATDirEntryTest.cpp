// FAT directory entries: 8.3 names, date and time words, and long names that belong to their entry
// only when their pieces are in order and carry its checksum.
#include "fs/fat/FAT32Volume.h"
#include "fs/fat/FATDirDecoder.h"
#include "fs/fat/FATDirEntry.h"
#include "fs/fat/FATTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds directory entries byte by byte and checks what the decoders make of them, with no volume
// or image involved. Short entries and long-name pieces are made separately and joined into a run
// in disk order, where the pieces come before the short entry they name. The pieces carry a
// checksum of that short entry, so the entry has to be built first. The runs are then fed to the
// step-by-step decoder or decoded in one call, and damaged runs must fall back to the short name.
std::vector<uint8_t> ShortEntry(const char name11[12], uint8_t attributes, uint8_t caseFlags = 0) {
    std::vector<uint8_t> e(32, 0);
    // Copies 11 bytes and leaves out the literal's terminator. A name has to be padded with blanks
    // to 8 + 3 characters.
    std::memcpy(e.data(), name11, 11);
    e[11] = attributes;
    e[12] = caseFlags;
    return e;
}

// The long-name pieces of a name for a short entry, in disk order (last piece first), as Windows
// writes them: a 0 unit after the name, then 0xFFFF.
std::vector<uint8_t> LongName(const std::u16string& name, const uint8_t shortName[11]) {
    // Rounds up to 13 units per piece: 27 units give 39 / 13 = 3 pieces, and 26 give 38 / 13 = 2.
    const size_t pieces = (name.size() + 12) / 13;
    const uint8_t sum = FATShortNameChecksum(shortName);
    std::vector<uint8_t> out;
    for (size_t p = pieces; p-- > 0;) {
        std::vector<uint8_t> e(32, 0);
        // Sequence numbers start at 1, and 0x40 marks the piece that holds the end of the name.
        // Three pieces are written as 0x43, 0x02, 0x01.
        e[0] = static_cast<uint8_t>((p + 1) | (p + 1 == pieces ? 0x40 : 0));
        // The attribute value that tells a long-name piece from a short entry.
        e[11] = 0x0F;
        e[13] = sum;
        // The 13 units lie in groups of 5, 6 and 2, around the attribute, type and checksum bytes
        // at 11 to 13 and the cluster field at 26.
        const size_t offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        for (size_t i = 0; i < 13; ++i) {
            const size_t at = p * 13 + i;
            // A 5-unit name gets its 0 at position 5 and 0xFFFF from 6 to 12. A name of exactly 13
            // units fills its piece and gets neither.
            const uint16_t u = at < name.size() ? name[at] : (at == name.size() ? 0 : 0xFFFF);
            e[offsets[i]] = static_cast<uint8_t>(u);
            e[offsets[i] + 1] = static_cast<uint8_t>(u >> 8);
        }
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

// The first run is taken by value, so the caller's copy stays as it was and can be used for
// further cases.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

CString Short(const std::vector<uint8_t>& e) {
    return CFAT32Volume::ShortNameOf(CByteSpan(e.data(), e.size()));
}

TEST(FATDirEntry, ShortNamesFollowTheDotAndBlankRules) {
    EXPECT_EQ(CString(u"README"), Short(ShortEntry("README     ", 0x20)));
    EXPECT_EQ(CString(u"README.DOC"), Short(ShortEntry("README  DOC", 0x20)));
    // The first byte of a deleted entry is lost and shown as an underscore. The literal is split
    // because E, A and D are hex digits and would otherwise be read as part of the \xE5 escape.
    EXPECT_EQ(CString(u"_EADME.DOC"), Short(ShortEntry("\xE5"
                                                       "EADME  DOC",
                                                       0x20)));
    EXPECT_EQ(CString(u"NAME.EXT"), Short(ShortEntry("NAME    EXT", 0x10)));
    EXPECT_EQ(CString(u"NAME"), Short(ShortEntry("NAME    EXT", 0x12))); // a hidden directory: no extension
    EXPECT_EQ(CString(u"A.B"), Short(ShortEntry("A       B  ", 0x20)));
    tagFATDirEntry e;
    // The two case bits of 0x18 ask for a lower-case base name and a lower-case extension. They
    // take effect just when the caller asks for it with the second argument.
    const auto bytes = ShortEntry("README  TXT", 0x20, 0x18);
    ASSERT_TRUE(DecodeFATDirEntry(CByteSpan(bytes.data(), bytes.size()), &e));
    EXPECT_EQ(CString(u"README.TXT"), FATShortName(e));
    EXPECT_EQ(CString(u"readme.txt"), FATShortName(e, true));
    EXPECT_FALSE(DecodeFATDirEntry(CByteSpan(bytes.data(), 31), &e));
}

TEST(FATDirEntry, DateAndTimeWordsGiveTheirFields) {
    // 0x4A21 is year 37 after 1980, month 1, day 1. 0x6C20 is hour 13, minute 33 and 0 two-second
    // steps.
    EXPECT_EQ(CString(u"2017-01-01  13:33"), CFAT32Volume::FormatDateTime(0x4A21, 0x6C20));
    tagFATTime t;
    // 150 units of 10 ms past the 2-second step: 1.5 seconds more.
    ASSERT_TRUE(DecodeFATDateTime(0x4A21, 0x6C20, 150, &t));
    EXPECT_EQ(2017, t.year);
    EXPECT_EQ(13, t.hour);
    EXPECT_EQ(33, t.minute);
    EXPECT_EQ(1, t.second);
    EXPECT_EQ(50, t.centiseconds);
    // The fields are taken as UTC: 1483228800 for midnight plus 46800 + 1980 + 1 seconds. The half
    // second is dropped.
    EXPECT_EQ(1483277581, FATTimeToUnixSeconds(t));
    EXPECT_FALSE(DecodeFATDateTime(0, 0, 0, &t));                         // never set
    EXPECT_FALSE(DecodeFATDateTime((37 << 9) | (13 << 5) | 1, 0, 0, &t)); // month 13
    EXPECT_FALSE(DecodeFATDateTime((37 << 9) | (2 << 5) | 30, 0, 0, &t)); // 30 February
    // The 10 ms field covers two seconds, so 199 is its largest value.
    EXPECT_FALSE(DecodeFATDateTime(0x4A21, 0x6C20, 200, &t));
}

TEST(FATDirDecoder, JoinsLongNamePiecesFedAcrossClusters) {
    // The name has 47 units, and (47 + 12) / 13 = 4 pieces. The short entry is therefore at index
    // 4, which the checks below use.
    const std::u16string name = u"A long name with 中文 that takes three pieces.txt";
    const auto sfn = ShortEntry("ALONGN~1TXT", 0x20);
    const auto dir = Cat(LongName(name, sfn.data()), sfn);
    // Fed one entry at a time, as a walk over 32-byte clusters would.
    CFATDirDecoder decoder;
    // The decoder keeps the pieces between calls, so a single one has to see the whole run in
    // order.
    tagFATDirRecord record;
    int records = 0;
    for (size_t off = 0; off < dir.size(); off += 32) {
        if (decoder.Push(CByteSpan(dir.data() + off, 32), &record) == EFATDirStep::kRecord)
            ++records;
    }
    ASSERT_EQ(1, records);
    EXPECT_EQ(CString(name), record.longName);
    EXPECT_EQ(4u, record.index);
    // The backwards form over the whole run gives the same name.
    EXPECT_EQ(CString(name), CFAT32Volume::LongNameOf(CByteSpan(dir.data(), dir.size()), 4));
    // Index 0 is itself a long-name piece, so no name belongs to it.
    EXPECT_TRUE(CFAT32Volume::LongNameOf(CByteSpan(dir.data(), dir.size()), 0).IsEmpty());
}

TEST(FATDirDecoder, GivesNoLongNameThatDoesNotBelongToTheEntry) {
    const std::u16string name = u"Twenty-seven characters.txt";
    const auto sfn = ShortEntry("TWENTY~1TXT", 0x20);
    const auto pieces = LongName(name, sfn.data());
    // The cases cut this run by offset: bytes 0 to 31 hold piece 3, 32 to 63 piece 2 and 64 to 95
    // piece 1.
    ASSERT_EQ(96u, pieces.size());
    struct tagCase {
        const char* what;
        std::vector<uint8_t> dir;
    } cases[] = {
        {"checksum_of_another_entry", Cat(pieces, ShortEntry("OTHER   TXT", 0x20))},
        {"first_piece_missing", Cat(std::vector<uint8_t>(pieces.begin(), pieces.begin() + 64), sfn)},
        {"last_piece_missing", Cat(std::vector<uint8_t>(pieces.begin() + 32, pieces.end()), sfn)},
        {"pieces_swapped", Cat(Cat(std::vector<uint8_t>(pieces.begin() + 32, pieces.begin() + 64),
                                   std::vector<uint8_t>(pieces.begin(), pieces.begin() + 32)),
                               Cat(std::vector<uint8_t>(pieces.begin() + 64, pieces.end()), sfn))},
        {"live_name_for_deleted_entry", Cat(pieces, ShortEntry("\xE5WENTY~1TXT", 0x20))},
        {"volume_label", Cat(pieces, ShortEntry("TWENTY~1TXT", 0x08))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto records = DecodeFATDirectory(CByteSpan(c.dir.data(), c.dir.size()));
        // The stray pieces cost the entry its long name but not its place in the listing.
        ASSERT_EQ(1u, records.size());
        EXPECT_TRUE(records[0].longName.IsEmpty());
        EXPECT_EQ(records[0].shortName, records[0].Name());
    }
}

TEST(FATDirDecoder, ReadsTheNameOfADeletedEntry) {
    // Deletion overwrites the first byte of every entry of the file, pieces included.
    const std::u16string name = u"已删除的文件 with a name of two pieces";
    // The checksum is taken over a name that starts with an underscore, while the stored entry
    // will start with 0xE5. The sequence numbers are overwritten too, so the name has to be found
    // without them.
    const auto sfn = ShortEntry("______~1TXT", 0x20);
    auto dir = Cat(LongName(name, sfn.data()), sfn);
    for (size_t off = 0; off < dir.size(); off += 32)
        dir[off] = 0xE5;
    // A second deleted file right after, with a name of its own: the pieces do not run together.
    const auto sfn2 = ShortEntry("SECOND~1TXT", 0x20);
    auto second = Cat(LongName(u"second deleted name.txt", sfn2.data()), sfn2);
    for (size_t off = 0; off < second.size(); off += 32)
        second[off] = 0xE5;
    dir = Cat(dir, second);
    const auto records = DecodeFATDirectory(CByteSpan(dir.data(), dir.size()));
    ASSERT_EQ(2u, records.size());
    EXPECT_TRUE(records[0].entry.IsDeleted());
    EXPECT_EQ(CString(name), records[0].longName);
    EXPECT_EQ(CString(u"second deleted name.txt"), records[1].longName);
    EXPECT_EQ(u'_', records[1].shortName[0]);
}

TEST(FATDirDecoder, StopsAtTheEndMark) {
    // A first byte of 0 ends the directory, and the B entry placed after it must not be reported.
    auto dir = Cat(ShortEntry("A       TXT", 0x20), std::vector<uint8_t>(32, 0));
    dir = Cat(dir, ShortEntry("B       TXT", 0x20));
    const auto records = DecodeFATDirectory(CByteSpan(dir.data(), dir.size()));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(CString(u"A.TXT"), records[0].shortName);
}

} // namespace
