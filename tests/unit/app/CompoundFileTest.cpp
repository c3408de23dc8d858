// Tests of the compound-file reader on files written by the language-file tool, and on damaged copies.
#include "app/CompoundFile.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace {

// Reads compound files through CCompoundFile, first as they were built and then cut short or with
// bytes overwritten. The damage tests load a file into memory, let tagLayout find the offset of a
// structure, patch it with Put32 or Put64 and open the patched copy. The layout helpers index the
// bytes without bounds checks, so LayoutOf and the lookups need an intact file and run before the
// damage they serve. OpenAndRead is the common probe: it reads every listed stream and then
// reports on one.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;

// A missing file gives an empty vector, so the callers assert that there are bytes before they
// look up offsets.
std::vector<uint8_t> CaseBytes(const char* name) {
    return ReadBytes(BuildPath((std::string("testdata/lang/") + name).c_str()));
}

// Reads a little-endian value; at + 3 must lie inside b. The top byte is widened first because
// 0x80 << 24 does not fit an int.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        (*b)[at + k] = static_cast<uint8_t>(v >> (8 * k));
}
void Put64(std::vector<uint8_t>* b, size_t at, uint64_t v) {
    Put32(b, at, static_cast<uint32_t>(v));
    Put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

/// Where the structures of a file lie, found from its header the way the format defines them.
struct tagLayout {
    uint32_t sectorSize = 0;
    // The header takes the room of one sector, so sector 0 starts one sector in: with 512-byte
    // sectors, sector 2 starts at 3 * 512 = 1536.
    size_t SectorAt(uint32_t sector) const { return (static_cast<size_t>(sector) + 1) * sectorSize; }
    // One FAT sector holds sectorSize / 4 entries, so the sector asked for must be below 128 with
    // 512-byte sectors and below 1024 with 4096-byte ones.
    size_t FatEntry(const std::vector<uint8_t>& b, uint32_t sector) const {
        return SectorAt(Get32(b, 0x4C)) + 4 * sector; // the first FAT sector covers our small chains
    }
    size_t MiniFatEntry(const std::vector<uint8_t>& b, uint32_t mini) const {
        return SectorAt(Get32(b, 0x3C)) + 4 * mini;
    }
    /// The directory entry of a name in the first directory sector.
    size_t Entry(const std::vector<uint8_t>& b, const std::u16string& name) const {
        const size_t dir = SectorAt(Get32(b, 0x30));
        for (size_t e = dir; e + 128 <= dir + sectorSize; e += 128) {
            // The stored length counts bytes and includes the terminating zero, so "UI" has 2 * 3
            // = 6. Comparing it first keeps a longer name with the same beginning from matching.
            bool same = b[e + 0x40] == 2 * (name.size() + 1);
            for (size_t k = 0; same && k < name.size(); ++k)
                same = b[e + 2 * k] == (name[k] & 0xFF) && b[e + 2 * k + 1] == (name[k] >> 8);
            if (same)
                return e;
        }
        // The failure is recorded but the function still returns the first entry's offset, so the
        // caller goes on with a position in the directory and the test ends as failed.
        ADD_FAILURE() << "no entry";
        return dir;
    }
};

tagLayout LayoutOf(const std::vector<uint8_t>& b) {
    // The header stores the sector size as a power of two: a shift of 9 gives 512, 12 gives 4096.
    return tagLayout{1u << (b[0x1E] | (b[0x1F] << 8))};
}

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> v(size);
    // Without k >> 11 the bytes would repeat every 256, so all sectors would look alike and a
    // chain followed in the wrong order could pass. With it, byte 0 is 0 and byte 2048 is 1.
    for (size_t k = 0; k < size; ++k)
        v[k] = static_cast<uint8_t>(k * 7 + (k >> 11));
    return v;
}

/// Opens bytes and reads every stream it lists, as a hostile file would be met; returns whether
/// the named stream could be read.
bool OpenAndRead(const std::vector<uint8_t>& bytes, const CString& wanted) {
    CCompoundFile file;
    if (!file.OpenMemory(bytes))
        return false;
    std::vector<CString> names;
    if (file.ListStreams(&names)) {
        for (const CString& n : names) {
            std::vector<uint8_t> data;
            if (file.ReadStream(n, SIZE_MAX, &data)) {
                // A longer result would mean that sectors were read more than once or that bytes
                // were made up.
                EXPECT_LE(data.size(), bytes.size());
            }
        }
    }
    std::vector<uint8_t> data;
    // The limit is 128 KiB, so of the 131096-byte stream in limit.dat the last 24 bytes are not
    // asked for here; the loop above reads without a limit.
    return file.ReadStream(wanted, 131072, &data);
}

} // namespace

TEST(CompoundFile, ReadsMiniAndRegularStreamsOfBothVersions) {
    struct tagCase {
        const char* file;
        uint16_t version;
        const char16_t* stream;
        size_t size;
    } const cases[] = {
        {"edge.dat", 3, u"UI", 786}, // in the mini stream
        {"limit.dat", 4, u"UI", 131096},
        {"limit.dat", 4, u"Message", 22},
        {"indirect.dat", 3, u"UI", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CCompoundFile file;
        ASSERT_TRUE(file.Open(BuildPath((std::string("testdata/lang/") + c.file).c_str())));
        EXPECT_EQ(file.GetMajorVersion(), c.version);
        std::vector<uint8_t> data;
        ASSERT_TRUE(file.ReadStream(c.stream, SIZE_MAX, &data));
        EXPECT_EQ(data.size(), c.size);
    }
}

TEST(CompoundFile, FollowsTheIndirectTableThroughAnEightMegabyteStream) {
    CCompoundFile file;
    ASSERT_TRUE(file.Open(BuildPath("testdata/lang/indirect.dat")));
    std::vector<uint8_t> data;
    // The stream fills 16384 sectors of 512 bytes, which need 128 FAT sectors. The header has room
    // to list 109, so the rest can be found only through the indirect table.
    ASSERT_TRUE(file.ReadStream(u"Big", SIZE_MAX, &data));
    EXPECT_TRUE(data == Pattern(8u << 20));
    // A limit reads only the beginning.
    ASSERT_TRUE(file.ReadStream(u"big", 1000, &data));
    EXPECT_TRUE(data == Pattern(1000));
}

TEST(CompoundFile, ListsRootStreamsAndFindsNamesWithoutRegardToCase) {
    CCompoundFile file;
    ASSERT_TRUE(file.Open(BuildPath("testdata/lang/short.dat")));
    std::vector<CString> names;
    ASSERT_TRUE(file.ListStreams(&names));
    // Sorting frees the comparison by position from the order in which the reader walks the
    // directory.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], u"Message");
    EXPECT_EQ(names[1], u"UI");
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(file.ReadStream(u"MESSAGE", 100, &a));
    ASSERT_TRUE(file.ReadStream(u"Message", 100, &b));
    EXPECT_EQ(a.size(), 12u);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(file.ReadStream(u"Missing", 100, &a));
    EXPECT_FALSE(file.ReadStream(u"", 100, &a));
}

TEST(CompoundFile, RefusesWhatIsNotACompoundFile) {
    CTempFolder temp;
    const CString text = temp.Join(u"plain.txt");
    ASSERT_TRUE(WriteBytes(text, std::vector<uint8_t>(4096, 'a')));
    CCompoundFile file;
    EXPECT_FALSE(file.Open(text));
    EXPECT_FALSE(file.Open(temp.Join(u"missing.dat")));
    EXPECT_FALSE(file.OpenMemory({}));
    std::vector<CString> names;
    EXPECT_FALSE(file.ListStreams(&names));
}

// Each damage is named after its defect; none may crash, hang or read outside the file, and each
// makes the damaged stream (or the whole file) not found.
TEST(CompoundFile, DamagedTablesGiveNotFound) {
    // apply patches a copy in place. The layout it gets took its sector size before the patch, so
    // offsets stay right even when the sector shift itself is changed.
    struct tagDamage {
        const char* name;
        const char* file;
        const char16_t* stream;
        std::function<void(std::vector<uint8_t>*, const tagLayout&)> apply;
    };
    // Plain offsets lie in the header; those added to l.Entry lie in a 128-byte directory entry:
    // 0x40 name length, 0x42 entry type, 0x74 first sector, 0x78 size. The last case claims 241
    // FAT sectors: 109 listed in the header, 127 in one 512-byte indirect sector, and 5 that would
    // need a second one.
    const tagDamage damages[] = {
        {"bad_signature", "limit.dat", u"UI", [](auto* b, auto&) { (*b)[0] ^= 0xFF; }},
        {"sector_shift_for_other_version", "limit.dat", u"UI", [](auto* b, auto&) { (*b)[0x1E] = 9; }},
        {"sector_shift_too_large", "limit.dat", u"UI", [](auto* b, auto&) { (*b)[0x1E] = 20; }},
        {"fat_count_huge", "limit.dat", u"UI", [](auto* b, auto&) { Put32(b, 0x2C, 0xFFFFFFFF); }},
        {"fat_count_zero", "limit.dat", u"UI", [](auto* b, auto&) { Put32(b, 0x2C, 0); }},
        {"fat_sector_past_end", "limit.dat", u"UI", [](auto* b, auto&) { Put32(b, 0x4C, 0x00FFFFFF); }},
        {"dir_start_past_end", "limit.dat", u"UI", [](auto* b, auto&) { Put32(b, 0x30, 0x00FFFFFF); }},
        {"stream_start_past_end", "limit.dat", u"UI",
         [](auto* b, auto& l) { Put32(b, l.Entry(*b, u"UI") + 0x74, 0x00FFFFFF); }},
        {"stream_start_marker", "limit.dat", u"UI",
         [](auto* b, auto& l) { Put32(b, l.Entry(*b, u"UI") + 0x74, 0xFFFFFFFD); }},
        {"fat_loop", "limit.dat", u"UI",
         [](auto* b, auto& l) {
             const uint32_t first = Get32(*b, l.Entry(*b, u"UI") + 0x74);
             // With the stream in consecutive sectors, this sends its fourth sector back to its
             // first. The chain then has no end marker, and a reader that only waits for one would
             // never stop.
             Put32(b, l.FatEntry(*b, first + 3), first);
         }},
        {"fat_link_past_end", "limit.dat", u"UI",
         [](auto* b, auto& l) {
             const uint32_t first = Get32(*b, l.Entry(*b, u"UI") + 0x74);
             // The value is below the special markers near 0xFFFFFFFF, so it reads as an ordinary
             // sector number far past the end.
             Put32(b, l.FatEntry(*b, first), 0x7FFFFFFF);
         }},
        {"chain_shorter_than_size", "limit.dat", u"UI",
         [](auto* b, auto& l) {
             const uint32_t first = Get32(*b, l.Entry(*b, u"UI") + 0x74);
             // The chain now ends after one 4096-byte sector, while the entry still declares
             // 131096 bytes.
             Put32(b, l.FatEntry(*b, first), kEndOfChain);
         }},
        {"name_length_odd", "limit.dat", u"UI",
         [](auto* b, auto& l) { (*b)[l.Entry(*b, u"UI") + 0x40] = 5; }},
        {"name_length_huge", "limit.dat", u"UI",
         [](auto* b, auto& l) {
             // The offset is kept because the first write below changes the length that Entry
             // compares; a second lookup would no longer find the name.
             const size_t e = l.Entry(*b, u"UI");
             (*b)[e + 0x40] = 0xFF;
             (*b)[e + 0x41] = 0xFF;
         }},
        {"root_not_a_root", "limit.dat", u"UI",
         [](auto* b, auto& l) { (*b)[l.Entry(*b, u"Root Entry") + 0x42] = 2; }},
        {"mini_start_past_mini_stream", "edge.dat", u"UI",
         [](auto* b, auto& l) { Put32(b, l.Entry(*b, u"UI") + 0x74, 0x00FFFFFF); }},
        {"mini_fat_loop", "edge.dat", u"UI",
         [](auto* b, auto& l) {
             const uint32_t first = Get32(*b, l.Entry(*b, u"UI") + 0x74);
             // The 786 bytes take 13 mini sectors of 64; with these in a row, the third now leads
             // back to the second.
             Put32(b, l.MiniFatEntry(*b, first + 2), first + 1);
         }},
        {"mini_fat_count_zero", "edge.dat", u"UI", [](auto* b, auto&) { Put32(b, 0x40, 0); }},
        {"mini_fat_start_past_end", "edge.dat", u"UI", [](auto* b, auto&) { Put32(b, 0x3C, 0x00FFFFFF); }},
        {"mini_stream_size_too_small", "edge.dat", u"UI",
         [](auto* b, auto& l) { Put64(b, l.Entry(*b, u"Root Entry") + 0x78, 64); }},
        {"mini_stream_start_past_end", "edge.dat", u"UI",
         [](auto* b, auto& l) { Put32(b, l.Entry(*b, u"Root Entry") + 0x74, 0x00FFFFFF); }},
        {"indirect_start_past_end", "indirect.dat", u"UI",
         [](auto* b, auto&) { Put32(b, 0x44, 0x00FFFFFF); }},
        {"indirect_chain_too_short", "indirect.dat", u"UI",
         [](auto* b, auto&) { Put32(b, 0x2C, 109 + 127 + 5); }},
    };
    // Several damages share a file, so each is read once and kept intact here; the patches go into
    // a copy.
    std::map<std::string, std::vector<uint8_t>> originals;
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        auto& original = originals[d.file];
        if (original.empty())
            original = CaseBytes(d.file);
        ASSERT_FALSE(original.empty());
        // The intact file must pass first, or the refusal below could come from the file and not
        // from the damage.
        ASSERT_TRUE(OpenAndRead(original, d.stream));
        std::vector<uint8_t> bytes = original;
        d.apply(&bytes, LayoutOf(bytes));
        EXPECT_FALSE(OpenAndRead(bytes, d.stream));
    }
}

TEST(CompoundFile, HugeStreamSizeAllocatesNoMoreThanTheFile) {
    std::vector<uint8_t> bytes = CaseBytes("limit.dat");
    ASSERT_FALSE(bytes.empty());
    const tagLayout l = LayoutOf(bytes);
    // Only the declared size changes; the stream's sectors and their chain stay as they were.
    Put64(&bytes, l.Entry(bytes, u"UI") + 0x78, UINT64_MAX);
    CCompoundFile file;
    ASSERT_TRUE(file.OpenMemory(bytes));
    std::vector<uint8_t> data;
    // The chain holds less than the file, so the whole stream cannot be read...
    EXPECT_FALSE(file.ReadStream(u"UI", SIZE_MAX, &data));
    // ... while its first 128 KiB are there.
    ASSERT_TRUE(file.ReadStream(u"UI", 131072, &data));
    EXPECT_EQ(data.size(), 131072u);
}

TEST(CompoundFile, LoopingDirectoryTreeListsEachStreamOnce) {
    std::vector<uint8_t> bytes = CaseBytes("edge.dat");
    ASSERT_FALSE(bytes.empty());
    const tagLayout l = LayoutOf(bytes);
    const size_t root = l.Entry(bytes, u"Root Entry");
    // The root entry's link at 0x4C leads to the top of the tree of its children; 0x44 and 0x48,
    // set below, are an entry's left and right links.
    const uint32_t top = Get32(bytes, root + 0x4C);
    // Both links of every child point back at the tree's top entry.
    for (const char16_t* name : {u"UI", u"Message"}) {
        const size_t e = l.Entry(bytes, name);
        Put32(&bytes, e + 0x44, top);
        Put32(&bytes, e + 0x48, top);
    }
    Put32(&bytes, root + 0x4C, top);
    CCompoundFile file;
    ASSERT_TRUE(file.OpenMemory(bytes));
    std::vector<CString> names;
    ASSERT_TRUE(file.ListStreams(&names));
    // The top entry is met again through its own links but counted once, and no link leads to the
    // other stream any more, hence one name and not two.
    EXPECT_EQ(names.size(), 1u);
}

TEST(CompoundFile, TruncatedFilesNeverReadPastTheirEnd) {
    for (const char* name : {"edge.dat", "limit.dat"}) {
        const std::vector<uint8_t> original = CaseBytes(name);
        ASSERT_FALSE(original.empty());
        // Small files are cut at every length, from empty upwards. Larger ones are cut every 509
        // bytes, which shares no factor with the sector size, so the cuts fall at changing places
        // within a sector.
        const size_t step = original.size() > 10000 ? 509 : 1;
        for (size_t cut = 0; cut < original.size(); cut += step) {
            const std::vector<uint8_t> bytes(original.begin(),
                                             original.begin() + static_cast<std::ptrdiff_t>(cut));
            (void)OpenAndRead(bytes, u"UI");
        }
    }
    // A file cut inside its last sector still gives the bytes that are there.
    std::vector<uint8_t> bytes = CaseBytes("edge.dat");
    bytes.resize(bytes.size() - 100);
    EXPECT_TRUE(OpenAndRead(bytes, u"UI"));
}

TEST(CompoundFile, RandomDamageNeverCrashes) {
    const std::vector<uint8_t> original = CaseBytes("edge.dat");
    ASSERT_FALSE(original.empty());
    // The fixed seed gives the same sequence in every run, so a round that fails can be repeated.
    std::mt19937 random(20261221);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = original;
        // A round overwrites one to eight bytes. A pick may hit the same place twice or write the
        // value already there, so the stream may still be readable and the result is not checked.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < flips; ++k)
            bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        (void)OpenAndRead(bytes, u"UI");
    }
}
