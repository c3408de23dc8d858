// The plug-ins on damaged copies of the real samples, each named after its defect, and on the few
// layouts no tool here writes.
#include "CarveSamples.h"

#include "plugins/FormatList.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Damages copies of real samples and checks that their plug-ins refuse them, then covers RIFF and
// gzip layouts that are put together in memory. A damage case copies a loaded sample, patches it,
// appends random bytes and hands the result to Analyse from the point where the candidate starts.
// The helpers locate and rewrite little-endian fields inside such copies. Tests that need samples
// skip when the fixture does not load, and a single absent sample skips only what depends on it.
const tagCarveSample* SampleNamed(const std::vector<tagCarveSample>& samples, const char* name) {
    for (const tagCarveSample& s : samples) {
        if (s.m_Name == name)
            return &s;
    }
    return nullptr;
}

// Searches backwards from the last place the text fits and returns v.size() when it is absent. The
// test comes before the decrement, so offset 0 is tried too: with 10 bytes and a length of 4, i
// runs from 6 down to 0. The vector must not be shorter than the text, or the start would wrap.
size_t FindLast(const std::vector<uint8_t>& v, const char* text, size_t length) {
    for (size_t i = v.size() - length + 1; i-- > 0;) {
        if (std::memcmp(v.data() + i, text, length) == 0)
            return i;
    }
    return v.size();
}

// Overwrites four bytes in place, lowest byte first; the vector does not grow, so at + 3 must lie
// inside it.
void PutU32(std::vector<uint8_t>* v, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        (*v)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t GetU32(const std::vector<uint8_t>& v, size_t at) { return CByteSpan::LoadU32(v.data() + at); }
uint16_t GetU16(const std::vector<uint8_t>& v, size_t at) { return CByteSpan::LoadU16(v.data() + at); }

// Builds a well-formed RIFF file: the form type, then for each chunk its four-character name, its
// size and filler bytes. Names are copied as exactly four characters.
std::vector<uint8_t> Riff(const char* form, std::initializer_list<std::pair<const char*, uint32_t>> chunks) {
    std::vector<uint8_t> body(form, form + 4);
    for (const auto& c : chunks) {
        body.insert(body.end(), c.first, c.first + 4);
        for (int i = 0; i < 4; ++i)
            body.push_back(static_cast<uint8_t>(c.second >> (8 * i)));
        // An odd chunk gets one pad byte that its size field does not count: 31 is stored as 31
        // but takes 32 bytes.
        body.insert(body.end(), c.second + (c.second & 1), 0x5A);
    }
    std::vector<uint8_t> v(8 + body.size());
    std::memcpy(v.data(), "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes but includes the form type.
    PutU32(&v, 4, static_cast<uint32_t>(body.size()));
    std::memcpy(v.data() + 8, body.data(), body.size());
    return v;
}

} // namespace

TEST(FormatDefects, RejectDamagedCopiesOfRealFiles) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    using Patch = std::function<void(std::vector<uint8_t>*)>;
    const struct {
        const char* m_Sample;
        const char* m_Defect;
        Patch m_Patch;
    } cases[] = {
        {"drawing.png", "idat_crc_wrong",
         [](std::vector<uint8_t>* v) {
             const size_t idat = FindLast(*v, "IDAT", 4);
             (*v)[idat + 4] ^= 0x01; // first data byte: the CRC no longer matches
         }},
        {"archive.zip", "end_record_count_off_by_one",
         [](std::vector<uint8_t>* v) { (*v)[FindLast(*v, "PK\x05\x06", 4) + 10] += 1; }},
        {"archive.zip", "directory_offset_moved",
         [](std::vector<uint8_t>* v) {
             // The end record keeps the directory's offset 16 bytes in; one more makes it miss the
             // first central header.
             const size_t end = FindLast(*v, "PK\x05\x06", 4);
             PutU32(v, end + 16, GetU32(*v, end + 16) + 1);
         }},
        {"archive.zip", "entry_names_a_header_never_walked",
         [](std::vector<uint8_t>* v) {
             // Offset 42 of a central header holds the position of its local header, so adding 2
             // points into the middle of that header.
             const size_t central = FindLast(*v, "PK\x01\x02", 4);
             PutU32(v, central + 42, GetU32(*v, central + 42) + 2);
         }},
        {"text.gz", "trailer_crc_wrong", [](std::vector<uint8_t>* v) { (*v)[v->size() - 8] ^= 0x80; }},
        {"text.gz", "trailer_length_wrong", [](std::vector<uint8_t>* v) { (*v)[v->size() - 4] ^= 0x01; }},
        {"archive.7z", "end_header_crc_wrong", [](std::vector<uint8_t>* v) { (*v)[v->size() - 1] ^= 0x01; }},
        {"archive.cab", "cabinet_size_one_more", [](std::vector<uint8_t>* v) { PutU32(v, 8, GetU32(*v, 8) + 1); }},
        {"notes.db", "page_count_stale", [](std::vector<uint8_t>* v) { (*v)[95] ^= 0x01; }},
        {"signed.exe", "certificate_header_overwritten",
         [](std::vector<uint8_t>* v) {
             // The security directory of a PE32 image: data directory 4 of the optional header.
             const uint32_t pe = GetU32(*v, 0x3C);
             // The directories of a PE32 image follow the 4-byte signature, the 20-byte file
             // header and 96 bytes of optional header, and each takes 8 bytes. The security entry
             // holds a file offset, not a memory address, so it can index the bytes directly.
             const uint32_t certificates = GetU32(*v, pe + 24 + 96 + 8 * 4);
             // This replaces the certificate's revision and type and leaves its length, in the
             // first four bytes, as it was.
             PutU32(v, certificates + 4, 0x55555555);
         }},
        {"still.gif", "unknown_block_before_trailer", [](std::vector<uint8_t>* v) { v->back() = 0x99; }},
        {"disc.iso", "no_set_terminator",
         [](std::vector<uint8_t>* v) {
             // Volume descriptors lie 2048 bytes apart, and the search begins at the one behind
             // the primary descriptor at 0x8000. Spoiling the identifier of each terminator leaves
             // the set without an end.
             for (size_t at = 0x8800; at < 0x8000 + 64 * 2048 && at + 6 <= v->size(); at += 2048) {
                 if ((*v)[at] == 0xFF && std::memcmp(v->data() + at + 1, "CD001", 5) == 0)
                     (*v)[at + 1] = 'X';
             }
         }},
        {"book.xls", "directory_chain_loops",
         [](std::vector<uint8_t>* v) {
             // The directory's first sector points at itself in the allocation table.
             const uint32_t directory = GetU32(*v, 48);
             const uint32_t sectorBytes = 1u << GetU16(*v, 30);
             const uint32_t perSector = sectorBytes / 4;
             // The header lists the table's sectors from offset 76. With 512-byte sectors each
             // holds 128 entries, so directory sector 130 has its entry in table sector 1 of that
             // list, at slot 2.
             const uint32_t table = GetU32(*v, 76 + 4 * (directory / perSector));
             // Sector n starts at (n + 1) * sectorBytes because the header fills the first
             // sector's space.
             PutU32(v, (table + 1) * sectorBytes + 4 * (directory % perSector), directory);
         }},
        {"photo.jpg", "marker_after_scan_is_not_one",
         [](std::vector<uint8_t>* v) {
             (*v)[v->size() - 1] = 0x02; // FF 02 in place of FF D9
         }},
    };
    for (const auto& c : cases) {
        const tagCarveSample* s = SampleNamed(samples, c.m_Sample);
        if (!s)
            continue;
        std::vector<uint8_t> bytes = s->m_Bytes;
        c.m_Patch(&bytes);
        // A patch that leaves the bytes alone would test the intact sample, so this stops the run
        // and names the defect.
        ASSERT_NE(bytes, s->m_Bytes) << c.m_Defect << ": the patch changed nothing";
        const size_t start = s->m_Format == "FILE_TYPE_ISO" ? 0x8000 : 0;
        // Other data follows the copy, because a file that runs into the source's end may be
        // accepted as incomplete instead of rejected. Join copies its parts, so the temporary
        // random bytes need only live until the statement ends.
        const std::vector<uint8_t> followed = Join({Span(bytes), Span(RandomBytes(4096, 3))});
        tagCarveResult r;
        EXPECT_FALSE(Analyse(*FindFormatPlugin(s->m_Format.c_str()), Span(followed).From(start), &r))
            << c.m_Sample << " " << c.m_Defect << " was taken as " << r.m_Size << " bytes";
    }
}

TEST(FormatDefects, NameRiffFilesByTheirFormType) {
    const struct {
        const char* m_Form;
        const char* m_Extension; // null: rejected
    } cases[] = {
        {"WAVE", "wav"}, {"AVI ", "avi"}, {"WEBP", "webp"}, {"CDR9", "cdr"}, {"CDRA", "cdr"}, {"cdr6", "cdr"},
        {"RMID", "rmi"}, {"ACON", "ani"}, {"AVIX", nullptr}, {"CDR-", nullptr}, {"\x01\x02\x03\x04", nullptr},
    };
    for (const auto& c : cases) {
        // The odd LIST size brings in a pad byte: 8 + 4 + (8 + 32) + (8 + 100) gives a file of 160
        // bytes, and the random bytes behind it must not count.
        const std::vector<uint8_t> file = Riff(c.m_Form, {{"LIST", 31}, {"data", 100}});
        const std::vector<uint8_t> bytes = Join({Span(file), Span(RandomBytes(1000, 5))});
        tagCarveResult r;
        const bool accepted = Analyse(g_RiffFormat, Span(bytes), &r);
        ASSERT_EQ(accepted, c.m_Extension != nullptr) << c.m_Form;
        if (accepted) {
            EXPECT_STREQ(r.m_Extension, c.m_Extension);
            EXPECT_EQ(r.m_Size, file.size()) << c.m_Form;
        }
    }
}

TEST(FormatDefects, JoinAnAviToTheContinuationFormsThatFollowIt) {
    const std::vector<uint8_t> first = Riff("AVI ", {{"LIST", 200}, {"idx1", 16}});
    const std::vector<uint8_t> second = Riff("AVIX", {{"LIST", 301}});
    std::vector<uint8_t> broken = second;
    // Offset 16 is the first chunk's size, after the 8-byte RIFF header, the form type and the
    // chunk name. The form's own size stays 314, too little for a chunk of 400.
    PutU32(&broken, 16, 400); // its chunk now runs past its form
    const std::vector<uint8_t> tail = RandomBytes(512, 4);
    tagCarveResult r;
    ASSERT_TRUE(Analyse(g_RiffFormat, Span(Join({Span(first), Span(second), Span(second), Span(tail)})), &r));
    // The first form has 244 bytes and each continuation 322, so both continuations together give
    // 888.
    EXPECT_EQ(r.m_Size, first.size() + 2 * second.size());
    // A continuation whose chunks do not add up is not part of the file.
    ASSERT_TRUE(Analyse(g_RiffFormat, Span(Join({Span(first), Span(broken), Span(tail)})), &r));
    EXPECT_EQ(r.m_Size, first.size());
}

TEST(FormatDefects, RejectAJpegCutBeforeAnEmptyStretchWithoutReadingItAll) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    const tagCarveSample* s = SampleNamed(samples, "photo.jpg");
    if (!s)
        GTEST_SKIP() << "photo.jpg was not made";
    // The image data stops halfway, and the rest of the disk is empty.
    const std::vector<uint8_t> zeros(64u << 20, 0);
    const std::vector<uint8_t> bytes = Join({CByteSpan(s->m_Bytes.data(), s->m_Bytes.size() / 2), Span(zeros)});
    // Analyse would hide how far the plug-in read, so the test supplies a source that records the
    // furthest byte delivered.
    CCountingSource source(Span(bytes));
    tagCarveResult r;
    EXPECT_FALSE(AnalyseCandidate(g_JpgFormat, source, &r));
    // The zeros alone span 64 MiB; stopping below 8 MiB shows that the empty stretch was not read
    // through.
    EXPECT_LT(source.Furthest(), uint64_t{8} << 20);
}

TEST(FormatDefects, LeaveAGzipFileThatStartsAtASectorToBeFoundThere) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    const tagCarveSample* s = SampleNamed(samples, "text.gz");
    if (!s)
        GTEST_SKIP() << "text.gz was not made";
    // The same gzip file with a header comment that makes it end at a sector boundary.
    const std::vector<uint8_t>& g = s->m_Bytes;
    ASSERT_TRUE(g[3] & 0x08) << "gzip wrote no name";
    // The name starts right after the fixed 10-byte header and ends with a zero; the added 1 steps
    // past that zero.
    const size_t nameEnd = static_cast<size_t>(std::find(g.begin() + 10, g.end(), 0) - g.begin()) + 1;
    // The added 1 is the comment's closing zero. For 700 bytes, 701 % 512 is 189, so 323
    // characters bring the total to 1024; the outer remainder turns a full 512 into none.
    const size_t comment = (512 - (g.size() + 1) % 512) % 512;
    std::vector<uint8_t> aligned(g.begin(), g.begin() + static_cast<std::ptrdiff_t>(nameEnd));
    aligned.insert(aligned.end(), comment, 'c');
    aligned.push_back(0);
    aligned.insert(aligned.end(), g.begin() + static_cast<std::ptrdiff_t>(nameEnd), g.end());
    // Bit 0x10 announces the comment, which gzip places after the name; without it the inserted
    // text would be read as compressed data.
    aligned[3] |= 0x10;
    ASSERT_EQ(aligned.size() % 512, 0u);
    tagCarveResult r;
    // Right behind it, at the next sector, another gzip file begins: it is the next file on the disk.
    ASSERT_TRUE(Analyse(g_GzipFormat, Span(Join({Span(aligned), Span(g)})), &r));
    EXPECT_EQ(r.m_Size, aligned.size());
    // Behind a member that does not end at a sector, it is a second member of the same file.
    ASSERT_TRUE(Analyse(g_GzipFormat, Span(Join({Span(g), Span(aligned)})), &r));
    EXPECT_EQ(r.m_Size, g.size() + aligned.size());
}
