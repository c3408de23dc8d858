// The header sort's orderings (each a strict weak ordering, records missing first), the direction
// flags of the headers, and the media kinds.
#include "ui/results/ResultSort.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Hands every comparison function all pairs and triples of a small record set, then checks single
// comparisons whose result is known, and last sorts whole row vectors through CHeaderSortState.
// File and Hit build the records; they return owning pointers, and the vectors hold raw ones, so
// the records must outlive each check. A null pointer stands for a missing record and has to come
// first in both directions. The state object remembers a direction for each header name, so the
// order of the Sort calls within a test matters.
std::unique_ptr<CFileItem> File(const char16_t* name, uint64_t size, const char16_t* folder, const char16_t* time) {
    return std::make_unique<CFileItem>(name, folder, time, size, 0);
}

// The buffer size goes along because the name lands in a fixed array inside the record. The size
// is signed here, while a file's size is unsigned.
std::unique_ptr<tagDeepScanHit> Hit(const char* name, int64_t size) {
    auto hit = std::make_unique<tagDeepScanHit>();
    SetHitText(hit->m_Name, sizeof hit->m_Name, name);
    hit->m_Size = size;
    return hit;
}

/// Irreflexive, asymmetric, transitive, and equivalence (neither before the other) transitive.
template <class T> void ExpectStrictWeakOrdering(const std::function<bool(const T*, const T*)>& less,
                                                 const std::vector<const T*>& items) {
    // The three loops may pick the same record more than once, so a pair such as (a, a) is covered
    // too. Six entries give 216 triples, so keep the lists short.
    for (const T* a : items) {
        EXPECT_FALSE(less(a, a));
        for (const T* b : items) {
            if (less(a, b)) {
                EXPECT_FALSE(less(b, a));
            }
            for (const T* c : items) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c));
                }
                // Two records tie when neither sorts before the other. Ties must carry over from a
                // to c, or a standard sort given this comparison has undefined behaviour.
                const bool ab = !less(a, b) && !less(b, a);
                const bool bc = !less(b, c) && !less(c, b);
                if (ab && bc) {
                    EXPECT_TRUE(!less(a, c) && !less(c, a));
                }
            }
        }
    }
}

} // namespace

TEST(ResultSort, FileOrderingsAreStrictWithMissingRecordsFirst) {
    // 3 << 30 is 3221225472, beyond a signed 32-bit integer. A comparison that narrowed sizes to
    // one would place this file below the 1 GiB file.
    const auto b = File(u"B.txt", 3ull << 30, u"C:\\b\\", u"2015-06-20  10:30");
    const auto a = File(u"a.txt", 1ull << 30, u"C:\\a\\", u"2014-01-02  08:00");
    const auto a10 = File(u"a10", 5, u"C:\\a\\", u"2015-06-20  10:30");
    const auto a9 = File(u"a9", 5, u"C:\\c\\", u"2016-01-01  00:00");
    // The set holds real ties for the equivalence check: a10 and a9 share the size 5, b and a10
    // the time, a and a10 the folder.
    const std::vector<const CFileItem*> items = {b.get(), a.get(), a10.get(), a9.get(), nullptr, nullptr};
    using Less = bool (*)(const CFileItem*, const CFileItem*);
    for (Less less : {CompareNameDesc, CompareNameAsc, CompareSizeDesc, CompareSizeAsc, ComparePathDesc,
                      ComparePathAsc, CompareTimeDesc, CompareTimeAsc}) {
        ExpectStrictWeakOrdering<CFileItem>(less, items);
        // This is asked of the descending orders as well, so a descending comparison can't be the
        // ascending one with its arguments swapped: that would put missing records last.
        EXPECT_TRUE(less(nullptr, a.get()));
        EXPECT_FALSE(less(a.get(), nullptr));
        EXPECT_FALSE(less(nullptr, nullptr));
    }
    EXPECT_TRUE(CompareNameAsc(b.get(), a.get())); // upper case before lower case
    // Names compare character by character, not by number: '1' is below '9' at the second place,
    // so a10 precedes a9.
    EXPECT_TRUE(CompareNameAsc(a10.get(), a9.get()));
    EXPECT_TRUE(CompareSizeDesc(b.get(), a.get())); // 3 GiB above 1 GiB
    EXPECT_TRUE(CompareSizeAsc(a.get(), b.get()));
    EXPECT_TRUE(ComparePathAsc(a.get(), b.get()));
    EXPECT_TRUE(CompareTimeDesc(a9.get(), b.get()));
    EXPECT_TRUE(CompareTimeAsc(a.get(), b.get()));
}

TEST(ResultSort, FormerFolderIsThePathThatSorts) {
    auto moved = File(u"x", 1, u"C:\\z\\", u"t");
    // Sorting by the new folder would make both records tie on C:\y\, and neither could come
    // before the other.
    moved->ReplaceFolder(u"C:\\y\\");
    const auto other = File(u"y", 1, u"C:\\y\\", u"t");
    EXPECT_TRUE(ComparePathAsc(other.get(), moved.get())); // C:\y\ before C:\z\, the former folder
    // The row without a record starts in the middle, so it has to move to reach the front.
    std::vector<tagSortRow> rows = {{nullptr, other.get(), nullptr}, {}, {nullptr, moved.get(), nullptr}};
    CHeaderSortState state;
    ASSERT_TRUE(state.Sort(u"FilePath", false, &rows));
    EXPECT_EQ(rows[0].m_File, nullptr);
    EXPECT_EQ(rows[1].m_File, moved.get()); // descending: C:\z\ first
    ASSERT_TRUE(state.Sort(u"FilePath", false, &rows));
    EXPECT_EQ(rows[0].m_File, nullptr);
    EXPECT_EQ(rows[1].m_File, other.get());
}

TEST(ResultSort, HitOrderingsAreStrictWithMissingRecordsFirst) {
    const auto small = Hit("File0000002.jpg", 10);
    const auto big = Hit("File0000001.jpg", 3ll << 30);
    // Bytes have to compare as unsigned. As a signed char 0xC3 is -61 and would sort before 'F'.
    // The size 10 also ties with the first hit.
    const auto high = Hit("\xC3\xA9.jpg", 10); // a byte above 0x7F sorts after ASCII
    const std::vector<const tagDeepScanHit*> items = {small.get(), big.get(), high.get(), nullptr};
    using Less = bool (*)(const tagDeepScanHit*, const tagDeepScanHit*);
    for (Less less : {CompareHitNameDesc, CompareHitNameAsc, CompareHitSizeDesc, CompareHitSizeAsc})
        ExpectStrictWeakOrdering<tagDeepScanHit>(less, items);
    EXPECT_TRUE(CompareHitSizeDesc(big.get(), small.get()));
    EXPECT_TRUE(CompareHitNameAsc(big.get(), small.get()));
    EXPECT_TRUE(CompareHitNameAsc(small.get(), high.get()));
    EXPECT_TRUE(CompareHitNameDesc(high.get(), small.get()));
}

TEST(ResultSort, EachHeaderKeepsItsOwnDirection) {
    const auto small = File(u"A", 1, u"C:\\", u"t");
    const auto large = File(u"Z", 9, u"C:\\", u"t");
    // By size the rows become empty, 9, 1, then by name empty, Z, A. The second sort by size gives
    // empty, 1, 9, because the name sort in between left the size header's direction alone.
    std::vector<tagSortRow> rows = {{nullptr, small.get(), nullptr}, {nullptr, large.get(), nullptr}, {}};
    CHeaderSortState state;
    ASSERT_TRUE(state.Sort(u"FileSize", false, &rows));
    EXPECT_EQ(rows[0].m_File, nullptr); // without a record: first
    EXPECT_EQ(rows[1].m_File, large.get());
    ASSERT_TRUE(state.Sort(u"FileName", false, &rows));
    EXPECT_EQ(rows[1].m_File, large.get()); // Z before A: this header starts descending too
    ASSERT_TRUE(state.Sort(u"FileSize", false, &rows));
    EXPECT_EQ(rows[1].m_File, small.get()); // the second click on the size: smallest first
    // The flag tells the direction of the next sort, not of the last one: the sort just done was
    // ascending, and the flag is already back to descending.
    EXPECT_TRUE(state.IsDescending(u"FileSize"));
    // Path and time do not sort hits; the order and the flag stay.
    std::vector<tagSortRow> hits = {{nullptr, nullptr, nullptr}};
    // A refused sort must not flip the flag, or the first sort that does work on this header would
    // start ascending.
    EXPECT_FALSE(state.Sort(u"FilePath", true, &hits));
    EXPECT_FALSE(state.Sort(u"LastModify", true, &hits));
    EXPECT_TRUE(state.IsDescending(u"FilePath"));
    EXPECT_FALSE(state.Sort(u"Unknown", false, &rows));
}

TEST(ResultSort, MediaKinds) {
    EXPECT_EQ(GetMediaKind(u"mp3"), kMediaAudio);
    EXPECT_EQ(GetMediaKind(u"flac"), kMediaAudio);
    EXPECT_EQ(GetMediaKind(u"avi"), kMediaVideo);
    EXPECT_EQ(GetMediaKind(u"m2ts"), kMediaVideo);
    // The match is case-sensitive and takes the extension without a dot, so callers have to pass
    // it in lower case.
    EXPECT_EQ(GetMediaKind(u"MP3"), kMediaNone);
    EXPECT_EQ(GetMediaKind(u"txt"), kMediaNone);
    EXPECT_EQ(GetMediaKind(u""), kMediaNone);
}

TEST(ResultSort, TheHitNameSortFollowsItsOrderingBeyondThePackedPrefix) {
    // Names that share long prefixes, end inside and past the first 16 bytes, and hold bytes above
    // 0x7F: the header sort must give exactly the ordering function's order, both ways.
    const char* names[] = {"File0000001.jpg", "File0000001.jpgx", "File0000001.jp", "File00000010.jpg",
                           "File0000001.jpeg.long.name.b", "File0000001.jpeg.long.name.a", "\344File", "Zed",
                           "a", "File0000001.jpeg.long", "File0000001.jpeg.long.name.a"};
    std::vector<tagDeepScanHit> hits(std::size(names));
    std::vector<tagSortRow> rows;
    for (size_t i = 0; i < hits.size(); ++i) {
        SetHitText(hits[i].m_Name, sizeof hits[i].m_Name, names[i]);
        rows.push_back(tagSortRow{nullptr, nullptr, &hits[i]});
    }
    rows.push_back(tagSortRow{}); // a row without a record goes first both ways
    CHeaderSortState sort;
    for (const bool desc : {true, false}) {
        std::vector<tagSortRow> sorted = rows;
        ASSERT_TRUE(sort.Sort(u"FileName", true, &sorted));
        ASSERT_EQ(sorted.size(), rows.size());
        EXPECT_EQ(sorted[0].m_Hit, nullptr);
        for (size_t i = 2; i < sorted.size(); ++i) {
            const auto before = desc ? CompareHitNameDesc : CompareHitNameAsc;
            EXPECT_FALSE(before(sorted[i].m_Hit, sorted[i - 1].m_Hit))
                << sorted[i - 1].m_Hit->m_Name << " then " << sorted[i].m_Hit->m_Name;
        }
    }
}
