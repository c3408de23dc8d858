// Directory indexes: the entry walk over a node, INDX block checks, and index blocks whose child
// numbers loop, made from a real directory of a real image.
#include "NTFSTestSupport.h"

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/Attr_IndexAlloc.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/IndexBlock.h"
#include "fs/ntfs/IndexEntry.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSVolume.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Describes one entry for Entry() to lay out. The defaults make a named entry without a child
// node.
struct tagIndexEntryShape {
    std::u16string name; ///< empty for the closing entry
    // With kNoReference the entry gets neither the child flag nor the 8 bytes for the number.
    uint64_t child = kNoReference;
    // The record number the entry points to; it is written for named entries only.
    uint64_t reference = 70;
};

// One index entry as NTFS lays it out: header, FILE_NAME key, child VCN in the last 8 bytes.
std::vector<uint8_t> Entry(const tagIndexEntryShape& shape, bool last) {
    // The key is 66 fixed bytes plus 2 for each UTF-16 unit of the name, so "alpha" takes 76. The
    // closing entry has no key at all.
    const size_t key = shape.name.empty() ? 0 : 66 + 2 * shape.name.size();
    // Header and key are rounded up to a multiple of 8: "alpha" gives 16 + 76 = 92, so 96, or 104
    // with a child number. A closing entry takes 16, or 24 with a child.
    size_t length = (16 + key + 7) / 8 * 8;
    if (shape.child != kNoReference)
        length += 8;
    std::vector<uint8_t> e(length, 0);
    // The record number fills the low 48 bits and a sequence number of 1 the bits above. The
    // reader has to strip the latter, so the walk test expects a plain 70.
    Store64(&e[0], shape.name.empty() ? 0 : shape.reference | (uint64_t{1} << 48));
    Store16(&e[8], static_cast<uint16_t>(length));
    Store16(&e[10], static_cast<uint16_t>(key));
    // Bit 1 says that a child number follows the key, bit 2 that this entry closes the node.
    Store16(&e[12], static_cast<uint16_t>((shape.child != kNoReference ? 1 : 0) | (last ? 2 : 0)));
    if (key) {
        Store64(&e[16], 5 | (uint64_t{5} << 48));
        // The length is a single byte counted in UTF-16 units, so a name can have at most 255 of
        // them.
        e[16 + 64] = static_cast<uint8_t>(shape.name.size());
        e[16 + 65] = 1;
        for (size_t i = 0; i < shape.name.size(); ++i)
            Store16(&e[16 + 66 + 2 * i], shape.name[i]);
    }
    if (shape.child != kNoReference)
        Store64(&e[length - 8], shape.child);
    return e;
}

// The last shape gets the closing flag whatever its name is, so callers put the nameless shape at
// the end.
std::vector<uint8_t> Entries(const std::vector<tagIndexEntryShape>& shapes) {
    std::vector<uint8_t> area;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const auto e = Entry(shapes[i], i + 1 == shapes.size());
        area.insert(area.end(), e.begin(), e.end());
    }
    return area;
}

// An INDX block of size bytes at vcn holding entries, with its fixup applied as on disk.
std::vector<uint8_t> Block(uint32_t size, uint64_t vcn, const std::vector<uint8_t>& entries) {
    std::vector<uint8_t> b(size, 0);
    std::memcpy(&b[0], "INDX", 4);
    // One stride is 512 bytes, and each has its own check word: a block of 4096 has 8.
    const uint16_t strides = static_cast<uint16_t>(size / 512);
    Store16(&b[4], 0x28);
    // The fixup array holds the check value itself and one saved word for each stride, so 9 words
    // for 8 strides.
    Store16(&b[6], static_cast<uint16_t>(strides + 1));
    Store64(&b[16], vcn);
    // The entries start after the fixup array, rounded up to 8 bytes: for 8 strides 40 + 24 = 64.
    const uint32_t entriesAt = 0x28 + (2 * (strides + 1) + 7) / 8 * 8;
    // The offsets and sizes of the index header count from the header itself at byte 24, not from
    // the start of the block, so entries at 64 are stored as 40.
    Store32(&b[24], entriesAt - 24);
    Store32(&b[28], static_cast<uint32_t>(entriesAt - 24 + entries.size()));
    Store32(&b[32], size - 24);
    // The entries have to fit into size - entriesAt bytes, 4032 for a block of 4096.
    std::memcpy(&b[entriesAt], entries.data(), entries.size());
    Store16(&b[0x28], 7);
    // This has to come last: it saves the final word of each stride and puts the check value in
    // its place. Anything written into those words afterwards would look like a torn write to the
    // reader.
    for (uint16_t i = 0; i < strides; ++i) {
        std::memcpy(&b[0x28 + 2 * (i + 1)], &b[i * 512 + 510], 2);
        Store16(&b[i * 512 + 510], 7);
    }
    return b;
}

// Gives the closing entry a visible text, so the expected lists show whether the walk reached it.
std::vector<std::string> Names(CSList<CIndexEntry>& list) {
    std::vector<std::string> names;
    for (size_t i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->HasName() ? CString(list.GetAt(i)->GetName()).ToUtf8()
                                                 : std::string("(end)"));
    return names;
}

TEST(NTFSIndexEntry, WalkStopsAtTheFirstEntryThatDoesNotFit) {
    const auto good = Entries({{u"alpha"}, {u"beta", 9}, {u"", 12}});
    // The entries lie at 0, 96 and 200 of 224 bytes. Damage to the length at 96 + 8 therefore
    // leaves "alpha" standing, and cutting 4 bytes leaves 20 for the closing entry, which needs
    // 24, so the first two remain.
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::vector<std::string> names;
    } cases[] = {
        {"intact", [](auto&) {}, {"alpha", "beta", "(end)"}},
        {"index entry length past block",
         [](auto& a) { Store16(&a[Entry({u"alpha"}, false).size() + 8], 0xFFF0); },
         {"alpha"}},
        {"entry length below its header", [](auto& a) { Store16(&a[8], 8); }, {}},
        {"key longer than the entry", [](auto& a) { Store16(&a[10], 0x200); }, {}},
        {"child number without room",
         [](auto& a) {
             // Claims a child number for "alpha" and stretches its key to 96 - 16 = 80 bytes, up
             // to the entry's end, so no 8 bytes remain for the number.
             Store16(&a[12], 1);
             Store16(&a[10], CByteSpan::LoadU16(&a[8]) - 16);
         },
         {}},
        {"area cut inside an entry", [](auto& a) { a.resize(a.size() - 4); }, {"alpha", "beta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = good;
        c.damage(area);
        CSList<CIndexEntry> list;
        CIndexEntry::DecodeEntries(CByteSpan(area.data(), area.size()), &list);
        EXPECT_EQ(Names(list), c.names);
    }
    CSList<CIndexEntry> list;
    CIndexEntry::DecodeEntries(CByteSpan(good.data(), good.size()), &list);
    EXPECT_EQ(list.GetAt(1)->GetSubNodeVCN(), 9u);
    EXPECT_EQ(list.GetAt(0)->GetSubNodeVCN(), kNoReference);
    EXPECT_EQ(list.GetAt(0)->GetFileReference(), 70u);
    EXPECT_TRUE(list.GetAt(2)->IsLast());
    // The list is emptied before the copy is read, which shows that the copy does not depend on
    // the entry it came from.
    CIndexEntry copy;
    ASSERT_TRUE(copy.CopyFrom(*list.GetAt(1)));
    list.RemoveAll();
    EXPECT_EQ(copy.GetName(), u"beta");
    EXPECT_EQ(copy.GetSubNodeVCN(), 9u);
    // An entry made over just 16 bytes has to refuse the 104 bytes of "beta".
    EXPECT_FALSE(CIndexEntry(CByteSpan(good.data(), 16)).CopyFrom(copy));
}

TEST(NTFSIndexBlock, ChecksSignatureFixupAndItsOwnVcn) {
    const auto entries = Entries({{u"one"}, {u"two"}, {u""}});
    // The block is always built for VCN 8. An index length past the block is cut back and all
    // entries are kept, while an offset past the index leaves nothing to read and is refused.
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        // kNoReference accepts a block with any VCN; other values must equal the number stored in
        // the block.
        uint64_t expectedVcn;
        bool ok;
        // Counts the closing entry too, so two names give 3. A refused block has to report 0.
        size_t entries;
    } cases[] = {
        {"intact", [](auto&) {}, 8, true, 3},
        {"any VCN", [](auto&) {}, kNoReference, true, 3},
        {"another block's VCN", [](auto&) {}, 16, false, 0},
        {"not INDX", [](auto& b) { b[0] = 'X'; }, 8, false, 0},
        {"fixup mismatch", [](auto& b) { b[2 * 512 + 510] ^= 1; }, 8, false, 0},
        {"index length past the block", [](auto& b) { Store32(&b[28], 0x7FFFFFF0); }, 8, true, 3},
        {"entries offset past the index", [](auto& b) { Store32(&b[24], 0x7FFFFFF0); }, 8, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = Block(4096, 8, entries);
        c.damage(bytes);
        CIndexBlock block;
        ASSERT_TRUE(block.AllocBuffer(4096));
        // ParseBlock works on the block's own buffer, so the bytes are put there after it is
        // allocated and before the call.
        std::memcpy(block.GetBuffer(), bytes.data(), bytes.size());
        EXPECT_EQ(block.ParseBlock(c.expectedVcn), c.ok);
        EXPECT_EQ(block.GetCount(), c.entries);
    }
}

class NTFSIndexOnImage : public ::testing::Test {};

TEST_F(NTFSIndexOnImage, LoopingChildNodesEndLookupsAndWalks) {
    DRAVOLIN_REQUIRE_FIXTURE(path, "ntfs.img");
    auto image = ReadImage(path);
    auto volume = std::make_unique<CNTFSVolume>(CByteSpan(image.data(), image.size()));
    const uint64_t folder = ResolvePath(volume.get(), "many");
    ASSERT_NE(folder, kNoReference);
    CFileRecord record(volume.get());
    record.SetAttrMask(kMaskIndex);
    ASSERT_TRUE(record.ParseFileRecord(folder));
    ASSERT_TRUE(record.ParseAttrs());
    auto* alloc = static_cast<CAttr_IndexAlloc*>(record.FindFirstAttr(kAttrIndexAllocation));
    ASSERT_NE(alloc, nullptr);
    const uint64_t blocks = alloc->GetBlockCount();
    // Three blocks make a ring that is longer than a block and its neighbour: 0 leads to 1, 1 to
    // 2, and 2 back to 0.
    ASSERT_GE(blocks, 3u);

    // Every block leads to the next and, through its closing entry, back to itself.
    const uint32_t size = volume->GetIndexBlockSize();
    const uint32_t cs = volume->GetClusterSize();
    for (uint64_t n = 0; n < blocks; ++n) {
        const uint64_t vcn = alloc->BlockToVcn(n);
        // The name carries the block number, so the walk below can count the visits to each block.
        const std::u16string name = u"zz_" + CString::FromUtf8(std::to_string(n)).Str();
        const auto bytes =
            Block(size, vcn, Entries({{name, alloc->BlockToVcn((n + 1) % blocks)}, {u"", vcn}}));
        // From here the block's byte offset in the index stream is turned into a place in the
        // image.
        const uint64_t byte = n * size;
        for (const auto& run : alloc->GetRuns()) {
            // lastVcn belongs to the run, so both ends are compared inclusively.
            if (byte / cs >= run.startVcn && byte / cs <= run.lastVcn) {
                // For cluster 5 of the stream in a run with startVcn 4 and lcn 100, the place is
                // cluster 101. The remainder byte % cs matters when a cluster is larger than an
                // index block and holds several. The whole block is written in one piece, so it
                // must lie in one run.
                const uint64_t at = (run.lcn + (byte / cs - run.startVcn)) * cs + byte % cs;
                std::memcpy(image.data() + at, bytes.data(), bytes.size());
            }
        }
    }

    // A new volume is opened after the blocks are overwritten, so nothing the first one has read
    // can hide the loops.
    auto looped = std::make_unique<CNTFSVolume>(CByteSpan(image.data(), image.size()));
    CFileRecord dir(looped.get());
    dir.SetAttrMask(kMaskIndex);
    ASSERT_TRUE(dir.ParseFileRecord(folder));
    ASSERT_TRUE(dir.ParseAttrs());
    CIndexEntry entry;
    // This name sorts before the zz_ names, so the search goes down through the named entries and
    // around the ring.
    EXPECT_FALSE(dir.FindSubEntry(u"entry_001.txt", &entry));
    // This name sorts after names such as zz_0, so the search takes the closing entry, which leads
    // back to the same block.
    EXPECT_FALSE(dir.FindSubEntry(u"zz_99", &entry));
    std::map<std::string, int> seen;
    ASSERT_TRUE(dir.TraverseSubEntries([&](const CIndexEntry& e) { ++seen[CString(e.GetName()).ToUtf8()]; }));
    // Looking up a name that was not seen inserts it with 0, so a block that was never reached
    // fails here just like one visited twice.
    for (uint64_t n = 0; n < blocks; ++n)
        EXPECT_EQ(seen["zz_" + std::to_string(n)], 1) << n;
}

} // namespace
