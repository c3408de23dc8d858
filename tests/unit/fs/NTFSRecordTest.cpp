// MFT records made corrupt from real ones: each case changes a record (or what it points to) in a
// copy of a real image the way a damaged disk would, and the reader must answer soundly.
#include "NTFSTestSupport.h"

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSVolume.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// The image is loaded once and left unchanged in s_Image; each test damages its own m_Copy.
// m_Volume reads the unchanged image, so paths and record offsets can still be found however badly
// the copy is damaged.
class NTFSRecord : public ::testing::Test {
protected:
    // A missing image leaves s_Image null, and SetUp then skips each test.
    static void SetUpTestSuite() {
        const CString path = FixturePath("ntfs.img");
        if (path.IsEmpty())
            return;
        s_Image = new std::vector<uint8_t>(ReadImage(path));
        std::vector<tagManifestEntry> manifest;
        if (ReadManifest(path, &manifest)) {
            for (const auto& e : manifest)
                s_Sha[e.path] = e.sha256;
        }
    }
    static void TearDownTestSuite() {
        delete s_Image;
        // Cleared after the delete so that no stale pointer stays in the static member.
        s_Image = nullptr;
    }
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the tests themselves need not check
        // for the image.
        if (!s_Image || s_Image->empty())
            GTEST_SKIP() << "fixture ntfs.img is missing in " << FixtureFolder().ToUtf8();
        m_Copy = *s_Image;
        m_Volume = std::make_unique<CNTFSVolume>(CByteSpan(s_Image->data(), s_Image->size()));
        ASSERT_EQ(m_Volume->IsVersion3(), 1);
        m_RecordSize = m_Volume->GetFileRecordSize();
    }

    // Resolves in the unchanged image, so the number also holds for the copy.
    uint64_t Record(const char* path) { return ResolvePath(m_Volume.get(), path); }
    // Edits record n in the copy; the fixup is laid over the edit again.
    void Edit(uint64_t n, const std::function<void(uint8_t*)>& edit) {
        // The offset comes from the unchanged volume, while the bytes edited are those of the
        // copy.
        EditRecord(&m_Copy, RecordOffset(m_Volume.get(), n), m_RecordSize, edit);
    }
    // The record's bytes as they lie in the copy, fixup not undone.
    CByteSpan RawRecord(uint64_t n) {
        // This is a view into m_Copy, not a copy of its own: later edits show through it, and it
        // is valid only as long as the vector keeps its storage.
        return CByteSpan(m_Copy.data() + RecordOffset(m_Volume.get(), n), m_RecordSize);
    }
    std::unique_ptr<CNTFSVolume> CopyVolume() {
        // Opens the damaged copy as a volume of its own. It is needed where the reader fetches
        // records or clusters itself; for damage inside a single record, RawRecord with
        // ParseRecordFromBuffer is enough. Edits belong before this call.
        return std::make_unique<CNTFSVolume>(CByteSpan(m_Copy.data(), m_Copy.size()));
    }

    static std::vector<uint8_t>* s_Image;
    // Maps manifest paths to the hash of the file's contents. It stays empty if the manifest
    // cannot be read.
    static std::map<std::string, std::string> s_Sha;
    std::vector<uint8_t> m_Copy;
    std::unique_ptr<CNTFSVolume> m_Volume;
    uint32_t m_RecordSize = 0;
};

std::vector<uint8_t>* NTFSRecord::s_Image = nullptr;
std::map<std::string, std::string> NTFSRecord::s_Sha;

uint8_t* AttrAt(uint8_t* record, uint32_t size, uint32_t type) {
    // An offset of 0 means not found, as the record header lies there. The damage functions use
    // the result without a check, so the chosen file must have the attribute.
    const size_t at = FindAttributeOffset(record, size, type);
    return at ? record + at : nullptr;
}

TEST_F(NTFSRecord, RejectsFixupMismatchThoughSignedFile) {
    const uint64_t n = Record("sizes/s700.bin");
    // A separate vector, so the bytes can be broken and mended here without touching the copy.
    std::vector<uint8_t> raw(RawRecord(n).Data(), RawRecord(n).Data() + m_RecordSize);
    CFileRecord record(m_Volume.get());
    ASSERT_TRUE(record.ParseRecordFromBuffer(n, CByteSpan(raw.data(), raw.size())));
    raw[m_RecordSize - 2] ^= 0xFF; // the last word of the second 512 bytes
    // The signature is still intact, so the check word alone has to cause the refusal.
    EXPECT_FALSE(record.ParseRecordFromBuffer(n, CByteSpan(raw.data(), raw.size())));
    // After a fixup mismatch the record still tells which number was tried, unlike after the two
    // failures below.
    EXPECT_EQ(record.GetRecordNumber(), n);
    // The same XOR a second time restores the word, so the next refusal is due to the signature
    // alone.
    raw[m_RecordSize - 2] ^= 0xFF;
    std::memcpy(raw.data(), "BAAD", 4);
    EXPECT_FALSE(record.ParseRecordFromBuffer(n, CByteSpan(raw.data(), raw.size())));
    // One byte less than a full record has to be refused.
    EXPECT_FALSE(record.ParseRecordFromBuffer(n, CByteSpan(raw.data(), m_RecordSize - 1)));
    EXPECT_EQ(record.GetRecordNumber(), kNoReference);
}

// The damage is applied to a record whose fixup has been undone. hasName and hasData are compared
// only when parses is true.
struct tagWalkCase {
    const char* name;
    std::function<void(uint8_t* record, uint32_t size)> damage;
    bool parses;
    bool hasName;
    bool hasData;
};

TEST_F(NTFSRecord, DamagedAttributeWalksEndWithWhatWasSeen) {
    // Attributes are stored in ascending type order, so a broken length in the file name ends the
    // walk before the data and both are lost, though parsing still succeeds. Where the length is
    // intact and just the contents are bad, that attribute alone is dropped and the walk goes on.
    const tagWalkCase cases[] = {
        {"intact", [](uint8_t*, uint32_t) {}, true, true, true},
        {"attribute length 0", [](uint8_t* r, uint32_t s) { Store32(AttrAt(r, s, kAttrFileName) + 4, 0); },
         true, false, false},
        {"attribute length past the record",
         [](uint8_t* r, uint32_t s) { Store32(AttrAt(r, s, kAttrFileName) + 4, 0x10000); }, true, false,
         false},
        {"no end marker",
         [](uint8_t* r, uint32_t s) {
             // From where the end marker was to the record's end: small attributes, and no marker.
             Store32(r + 24, s);
             // The first attribute's offset is at byte 20 of the record and each attribute's
             // length at its byte 4, so this steps from one to the next until the end marker.
             size_t pos = CByteSpan::LoadU16(r + 20);
             while (CByteSpan::LoadU32(r + pos) != kAttrEnd)
                 pos += CByteSpan::LoadU32(r + pos + 4);
             // Fills the rest with attributes of 16 bytes, the last ending within the record. With
             // the marker gone, the record's size is what has to stop the walk.
             for (; pos + 16 <= s; pos += 16) {
                 Store32(r + pos, 0x40);
                 Store32(r + pos + 4, 16);
             }
         },
         true, true, true},
        {"used size past the record", [](uint8_t* r, uint32_t) { Store32(r + 24, 0xFFFF); }, true, true,
         true},
        {"first attribute past the record", [](uint8_t* r, uint32_t) { Store16(r + 20, 0xFFF0); }, true,
         false, false},
        {"stream name past its attribute",
         [](uint8_t* r, uint32_t s) {
             // Byte 9 is the name length in characters; 200 of them reach past the end of this
             // small attribute.
             uint8_t* data = AttrAt(r, s, kAttrData);
             data[9] = 200;
         },
         true, true, false},
        {"resident value past its attribute",
         [](uint8_t* r, uint32_t s) { Store32(AttrAt(r, s, kAttrData) + 16, 5000); }, true, true, false},
        {"file name length past its value",
         [](uint8_t* r, uint32_t s) {
             // Byte 20 holds the offset of the resident value, and the name length is byte 64 of
             // that value. The attribute's own length stays correct, so the data after it is still
             // found.
             uint8_t* name = AttrAt(r, s, kAttrFileName);
             name[CByteSpan::LoadU16(name + 20) + 64] = 255;
         },
         true, false, true},
        {"type outside the format",
         [](uint8_t* r, uint32_t s) { Store32(AttrAt(r, s, kAttrFileName), 0x300); }, false, false, false},
        {"compressed",
         [](uint8_t* r, uint32_t s) {
             // The file flags are at byte 32 of the $STANDARD_INFORMATION value. With this flag
             // the whole record is refused, not just its data.
             uint8_t* info = AttrAt(r, s, kAttrStandardInformation);
             Store32(info + CByteSpan::LoadU16(info + 20) + 32, 0x800);
         },
         false, false, false},
        {"encrypted",
         [](uint8_t* r, uint32_t s) {
             uint8_t* info = AttrAt(r, s, kAttrStandardInformation);
             Store32(info + CByteSpan::LoadU16(info + 20) + 32, 0x4000);
         },
         false, false, false},
    };
    const char* path = "many/entry_007.txt"; // resident data
    const uint64_t n = Record(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from the unchanged image, so the damage of one case does not add to the
        // next.
        m_Copy = *s_Image;
        Edit(n, [&](uint8_t* record) { c.damage(record, m_RecordSize); });
        CFileRecord record(m_Volume.get());
        // This has to succeed in all cases because Edit lays a valid fixup over the damage; what
        // is tested is how ParseAttrs deals with it.
        ASSERT_TRUE(record.ParseRecordFromBuffer(n, RawRecord(n)));
        // All attribute types are asked for, so none of the damaged ones is passed over because of
        // the mask.
        record.SetAttrMask(~0u);
        EXPECT_EQ(record.ParseAttrs(), c.parses);
        if (!c.parses)
            continue;
        char16_t name[261];
        EXPECT_EQ(record.GetFileName(name, 261) > 0, c.hasName);
        CAttrBase* data = record.FindStream(nullptr);
        EXPECT_EQ(data != nullptr, c.hasData);
        if (data && c.hasData) {
            // Finding the data is not enough: its contents must be unchanged by the damage around
            // it.
            EXPECT_EQ(ReadStreamSha(data), s_Sha[path]);
        }
    }
}

// The damaged run lists are laid over a real nonresident attribute. Parsing goes on, but the data
// is marked unusable and cannot be read.
TEST_F(NTFSRecord, RejectsRunsThatLeaveTheVolumeOrTheirVcnRange) {
    const struct {
        const char* name;
        std::vector<uint8_t> pairs;
        // The last VCN the header claims, itself included: 0xF stands for 16 clusters, 0x3 for 4.
        uint64_t lastVcn;
        // The runs kept before the first bad one. Keeping one does not make the data usable.
        size_t runs;
    } cases[] = {
        {"run past volume end", {0x31, 0x10, 0xFF, 0xFF, 0x7F, 0x00}, 0xF, 0},
        {"run ending one past the volume", {0x32, 0x10, 0x00, 0xF1, 0x1F, 0x00, 0x00}, 0xF, 0},
        {"negative LCN", {0x11, 0x10, 0x80, 0x00}, 0xF, 0},
        {"good run then one past the end", {0x11, 0x08, 0x40, 0x31, 0x08, 0xFF, 0xFF, 0x7F, 0x00}, 0xF, 1},
        {"runs beyond the header's VCNs", {0x11, 0x10, 0x40, 0x00}, 0x3, 0},
    };
    const uint64_t n = Record("sizes/big.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Copy = *s_Image;
        Edit(n, [&](uint8_t* record) {
            uint8_t* data = AttrAt(record, m_RecordSize, kAttrData);
            // Byte 24 holds the last VCN and byte 32 the offset of the run list. Only the start of
            // the old list is overwritten; the zero at the end of each case's bytes ends the list
            // there.
            Store64(data + 24, c.lastVcn);
            std::memcpy(data + CByteSpan::LoadU16(data + 32), c.pairs.data(), c.pairs.size());
        });
        CFileRecord record(m_Volume.get());
        record.SetAttrMask(kMaskData);
        ASSERT_TRUE(record.ParseRecordFromBuffer(n, RawRecord(n)));
        ASSERT_TRUE(record.ParseAttrs());
        auto* data = dynamic_cast<CAttrNonResident*>(record.FindStream(nullptr));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->IsDataUsable(), 0);
        EXPECT_EQ(data->GetRuns().size(), c.runs);
        // Asks for 16 clusters from the start of the data. The read has to fail even in the case
        // where the first run is good.
        std::vector<uint8_t> buffer(0x10 * m_Volume->GetClusterSize());
        uint32_t got = 0;
        EXPECT_FALSE(data->ReadData(0, buffer.data(), static_cast<uint32_t>(buffer.size()), &got));
    }
}

TEST_F(NTFSRecord, BytesPastTheInitializedSizeReadAsZeros) {
    const uint64_t n = Record("sizes/big.bin");
    CFileRecord intact(m_Volume.get());
    intact.SetAttrMask(kMaskData);
    ASSERT_TRUE(intact.ParseFileRecord(n));
    ASSERT_TRUE(intact.ParseAttrs());
    // Not a multiple of 512, so the border falls inside a sector and the reader has to clear part
    // of what it reads from disk.
    constexpr uint64_t kInitialized = 5000;
    // Byte 56 of a nonresident attribute is its initialized size. The data size is left alone, so
    // the file keeps its length.
    Edit(n, [&](uint8_t* record) { Store64(AttrAt(record, m_RecordSize, kAttrData) + 56, kInitialized); });
    auto volume = CopyVolume();
    CFileRecord cut(volume.get());
    cut.SetAttrMask(kMaskData);
    ASSERT_TRUE(cut.ParseFileRecord(n));
    ASSERT_TRUE(cut.ParseAttrs());
    std::vector<uint8_t> whole(12000), part(12000);
    uint32_t got = 0;
    ASSERT_TRUE(intact.FindStream(nullptr)->ReadData(0, whole.data(), 12000, &got));
    ASSERT_TRUE(cut.FindStream(nullptr)->ReadData(0, part.data(), 12000, &got));
    // The zeros count as bytes read; the read is not cut short at the initialized size.
    ASSERT_EQ(got, 12000u);
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + kInitialized, whole.begin()));
    EXPECT_TRUE(std::all_of(part.begin() + kInitialized, part.end(), [](uint8_t b) { return b == 0; }));
    // Makes sure the intact file has something other than zeros past the border; otherwise the
    // check for zeros would prove nothing.
    EXPECT_NE(whole[6000] | whole[6001] | whole[6002], 0);
}

// Clears the in-use flag of a record, as deleting a file on Windows does.
void MarkFree(uint8_t* record) {
    // Clears the lowest bit and keeps the others, so a directory would still be marked as one.
    Store16(record + 22, CByteSpan::LoadU16(record + 22) & ~1u);
}

TEST_F(NTFSRecord, DeletedFileWithAnAttributeListReadsWhole) {
    const uint64_t n = Record("frag.bin");
    CFileRecord live(m_Volume.get());
    live.SetAttrMask(kMaskNameAndData);
    ASSERT_TRUE(live.ParseFileRecord(n));
    ASSERT_TRUE(live.ParseAttrs());
    // Without an attribute list the file would fit in one record and the test would miss its
    // point.
    ASSERT_NE(live.FindFirstAttr(kAttrAttributeList), nullptr);
    // Every record that holds a part of the file is freed with it.
    std::vector<uint64_t> parts{n};
    // Starts after the first 16 records, which NTFS keeps for its own files.
    for (uint64_t m = 16; m < m_Volume->GetRecordCount(); ++m) {
        CFileRecord other(m_Volume.get());
        // The base record has no base of its own and does not match here, which is why n is put
        // into the list first.
        if (other.ParseFileRecord(m) && other.GetBaseRef() == n)
            parts.push_back(m);
    }
    // The base record and at least two extension records are needed to cover a file spread over
    // several.
    ASSERT_GE(parts.size(), 3u);
    for (uint64_t part : parts)
        Edit(part, MarkFree);

    auto volume = CopyVolume();
    CFileRecord record(volume.get());
    record.SetAttrMask(kMaskNameAndData);
    ASSERT_TRUE(record.ParseFileRecord(n));
    ASSERT_TRUE(record.ParseAttrs());
    EXPECT_TRUE(record.IsDeleted());
    char16_t name[261];
    // The name has to be found even though all the file's records are now marked free.
    ASSERT_GT(record.GetFileName(name, 261), 0);
    EXPECT_EQ(CString(name), u"frag.bin");
    EXPECT_EQ(ReadStreamSha(record.FindStream(nullptr)), s_Sha["frag.bin"]);
}

// Writes $ATTRIBUTE_LIST entries (type, record) over the list's data in the copy.
void WriteList(std::vector<uint8_t>* image, CNTFSVolume* volume, CFileRecord* owner,
               const std::vector<std::pair<uint32_t, uint64_t>>& entries) {
    // The list is written through its clusters, so it has to be nonresident, and the owner must
    // have been parsed with the list still intact.
    auto* list = dynamic_cast<CAttrNonResident*>(owner->FindFirstAttr(kAttrAttributeList));
    ASSERT_NE(list, nullptr);
    // Writes from the start of the first run on, so the whole list has to lie in that run.
    uint8_t* at = image->data() + list->GetRuns().at(0).lcn * volume->GetClusterSize();
    const uint64_t size = list->GetDataSize(nullptr);
    // Each entry takes 32 bytes and the list's size is not changed, so the new entries must fit in
    // the old size. A failed ASSERT here leaves just this helper, not the calling test.
    ASSERT_GE(size, entries.size() * 32);
    // Clears the whole list first, so no old entry remains behind the new ones.
    std::memset(at, 0, static_cast<size_t>(size));
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = at + 32 * i;
        Store32(e, entries[i].first);
        Store16(e + 4, 32);
        e[7] = 0x1A;
        // The record number is in the low 48 bits, with a sequence number of 1 above it.
        Store64(e + 16, entries[i].second | (uint64_t{1} << 48));
    }
}

TEST_F(NTFSRecord, AttributeListThatLoopsOrRepeatsLoadsEachRecordOnce) {
    const uint64_t n = Record("frag.bin");
    CFileRecord live(m_Volume.get());
    live.SetAttrMask(kMaskNameAndData);
    ASSERT_TRUE(live.ParseFileRecord(n));
    ASSERT_TRUE(live.ParseAttrs());
    // The number of runs in the intact file, for both comparisons below: equal when repeats are
    // ignored, smaller when a part is missing.
    const size_t runs = dynamic_cast<CAttrNonResident*>(live.FindStream(nullptr))->GetRuns().size();
    uint64_t nameRecord = 0, dataRecord = 0;
    // Sorts the extension records of the file: one with a file name goes to nameRecord, any other
    // to dataRecord. If several match, the last one stays.
    for (uint64_t m = 16; m < m_Volume->GetRecordCount(); ++m) {
        CFileRecord other(m_Volume.get());
        other.SetAttrMask(~0u);
        if (!other.ParseFileRecord(m) || other.GetBaseRef() != n || !other.ParseAttrs())
            continue;
        (other.FindFirstAttr(kAttrFileName) ? nameRecord : dataRecord) = m;
    }
    // Both start at 0, a number this loop never reaches, so 0 means not found.
    ASSERT_NE(nameRecord, 0u);
    ASSERT_NE(dataRecord, 0u);
    // A list naming itself in an extension record, the record itself, and one extent three times.
    WriteList(&m_Copy, m_Volume.get(), &live,
              {{kAttrAttributeList, nameRecord},
               {kAttrData, dataRecord},
               {kAttrFileName, nameRecord},
               {kAttrData, dataRecord},
               {kAttrData, n}});
    auto volume = CopyVolume();
    CFileRecord record(volume.get());
    record.SetAttrMask(kMaskNameAndData);
    ASSERT_TRUE(record.ParseFileRecord(n));
    ASSERT_TRUE(record.ParseAttrs());
    auto* data = dynamic_cast<CAttrNonResident*>(record.FindStream(nullptr));
    ASSERT_NE(data, nullptr);
    // Loading the same extent twice would add its runs again and raise this count.
    EXPECT_EQ(data->GetRuns().size(), runs);
    EXPECT_EQ(ReadStreamSha(data), s_Sha["frag.bin"]);
    // The parts from different records are joined into one data attribute, so no second one may
    // follow.
    EXPECT_EQ(record.FindNextAttr(kAttrData), nullptr);

    // An extension record that names another base is not ours: the file then ends early.
    m_Copy = *s_Image;
    // Byte 32 of a record is its base reference. The list still names this record, but the record
    // now claims to belong to 5.
    Edit(dataRecord, [](uint8_t* r) { Store64(r + 32, 5); });
    auto other = CopyVolume();
    CFileRecord cut(other.get());
    cut.SetAttrMask(kMaskNameAndData);
    ASSERT_TRUE(cut.ParseFileRecord(n));
    ASSERT_TRUE(cut.ParseAttrs());
    auto* first = dynamic_cast<CAttrNonResident*>(cut.FindStream(nullptr));
    ASSERT_NE(first, nullptr);
    // The runs of the base record remain usable as a beginning, so the stream is found but
    // shorter.
    EXPECT_LT(first->GetRuns().size(), runs);
    EXPECT_NE(ReadStreamSha(first), s_Sha["frag.bin"]);
}

TEST_F(NTFSRecord, NameCopiesLeaveRoomForTheTerminator) {
    CFileRecord record(m_Volume.get());
    record.SetAttrMask(kMaskNameAndData);
    ASSERT_TRUE(record.ParseFileRecord(Record("streams/ads.txt")));
    ASSERT_TRUE(record.ParseAttrs());
    CAttrBase* stream = record.FindStream(u"Stream1");
    ASSERT_NE(stream, nullptr);
    // The size counts the terminator: both names have 7 characters, so 8 is the smallest that
    // works. A buffer that is too small gives the needed length as a negative number, -7.
    const struct {
        uint32_t size;
        int name, stream;
    } cases[] = {{0, -7, -7}, {7, -7, -7}, {8, 7, 7}, {261, 7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        char16_t buffer[261];
        // The filler shows which elements a call has written.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(record.GetFileName(c.size ? buffer : nullptr, c.size), c.name);
        if (c.name > 0) {
            EXPECT_EQ(CString(buffer), u"ads.txt");
            // The name fills 0 to 6 and the terminator 7; the element after it must be untouched
            // even when the buffer is larger.
            EXPECT_EQ(buffer[8], u'#');
        }
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(stream->GetAttrName(c.size ? buffer : nullptr, c.size), c.stream);
        if (c.stream > 0) {
            EXPECT_EQ(CString(buffer), u"Stream1");
        }
    }
}

TEST_F(NTFSRecord, StreamsAreFoundByExactName) {
    CFileRecord record(m_Volume.get());
    record.SetAttrMask(kMaskData);
    ASSERT_TRUE(record.ParseFileRecord(Record("streams/ads.txt")));
    ASSERT_TRUE(record.ParseAttrs());
    ASSERT_NE(record.FindStream(nullptr), nullptr);
    EXPECT_TRUE(record.FindStream(nullptr)->IsUnnamed());
    EXPECT_EQ(record.FindStream(nullptr)->GetDataSize(nullptr), 700u);
    ASSERT_NE(record.FindStream(u"Stream1"), nullptr);
    EXPECT_EQ(record.FindStream(u"Stream1")->GetDataSize(nullptr), 5000u);
    // Stream names are compared with their case, unlike file names in a path lookup.
    EXPECT_EQ(record.FindStream(u"stream1"), nullptr);
    // An empty name is not the same as null and does not give the unnamed stream.
    EXPECT_EQ(record.FindStream(u""), nullptr);
}

TEST_F(NTFSRecord, DosOnlyNameGivesNoNameButItsParent) {
    const uint64_t n = Record("sizes/one.bin");
    const uint64_t parent = Record("sizes");
    Edit(n, [&](uint8_t* r) {
        uint8_t* name = AttrAt(r, m_RecordSize, kAttrFileName);
        // Byte 65 of the file name value tells the kind of name, and 2 marks one that is only a
        // DOS name.
        name[CByteSpan::LoadU16(name + 20) + 65] = 2;
    });
    CFileRecord record(m_Volume.get());
    record.SetAttrMask(kMaskFileName);
    ASSERT_TRUE(record.ParseRecordFromBuffer(n, RawRecord(n)));
    ASSERT_TRUE(record.ParseAttrs());
    char16_t buffer[261];
    // The result is 0 for no name, not a negative number, which would mean that the buffer is too
    // small.
    EXPECT_EQ(record.GetFileName(buffer, 261), 0);
    // The parent is taken from the same attribute although its name is not used, so the file can
    // still be placed in its folder.
    EXPECT_EQ(record.GetParentRef(), parent);
}

} // namespace
