// CReaderSource: a candidate's bytes through the window reader, also across the window's end.
#include "CarveSamples.h"

#include "plugins/FormatList.h"
#include "support/TestSupport.h"

#if __has_include("disk/DiskMappingPointer.h")
#include "disk/DiskMappingPointer.h"
#include "plugins/ReaderSource.h"

TEST(ReaderSource, ReadsTheBytesOfTheSourceWhereverTheWindowLies) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    // A window of 8 KiB: reads of up to a megabyte straddle many windows.
    CDiskMappingPointer reader(FixturePath("carve.img"), 0, false, 8 * 1024, 512, 0);
    ASSERT_EQ(reader.GetReadError(), 0u);
    // The second row reads bytes 8191 and 8192, the last of the first 8 KiB and the one after it,
    // so one short read needs two windows.
    const struct {
        // The offset counts from the start, not from the beginning of the image.
        uint64_t m_Start, m_Offset;
        size_t m_Length;
    } cases[] = {
        {0, 0, 1}, {0, 8191, 2}, {512, 100, kMaxSourceRead}, {image.size() - 4096, 0, 4096},
        {image.size() - 4096, 4000, 1000}, // runs past the end: only what is there
        {image.size() - 512, 512, 16},     // starts at the end: nothing
    };
    for (const auto& c : cases) {
        ASSERT_EQ(reader.SetPos(c.m_Start), 1);
        // Made after SetPos, since the position at this moment becomes the source's byte 0; its
        // size is what remains from there.
        CReaderSource source(reader);
        EXPECT_EQ(source.Size(), image.size() - c.m_Start);
        CByteSpan got;
        // Succeeds for a read that is cut short or empty too, so a caller has to look at the
        // span's size.
        ASSERT_TRUE(source.Read(c.m_Offset, c.m_Length, &got));
        const uint64_t at = c.m_Start + c.m_Offset;
        // The end is tested first because the unsigned difference would wrap. For a start 4096
        // before the end, an offset of 4000 and a length of 1000, 96 bytes are left.
        const size_t expected = at >= image.size() ? 0 : static_cast<size_t>(std::min<uint64_t>(c.m_Length, image.size() - at));
        ASSERT_EQ(got.Size(), expected) << c.m_Start << "+" << c.m_Offset;
        // With nothing expected the span's pointer is not handed to memcmp.
        EXPECT_TRUE(expected == 0 || std::memcmp(got.Data(), image.data() + at, expected) == 0) << c.m_Start << "+" << c.m_Offset;
    }
}

TEST(ReaderSource, CarvesEverySampleThroughASmallWindowAsFromMemory) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    CDiskMappingPointer reader(FixturePath("carve.img"), 0, false, 16 * 1024, 512, 0);
    for (const tagCarveSample& s : samples) {
        // An ISO is entered at its signature, yet must come out with its whole size, counted from
        // its start.
        const uint64_t candidate = s.m_Offset + (s.m_Format == "FILE_TYPE_ISO" ? 0x8000 : 0);
        ASSERT_EQ(reader.SetPos(candidate), 1);
        CReaderSource source(reader);
        tagCarveResult r;
        ASSERT_TRUE(AnalyseCandidate(*FindFormatPlugin(s.m_Format.c_str()), source, &r)) << s.m_Name;
        EXPECT_EQ(r.m_Size, s.m_Bytes.size()) << s.m_Name;
        EXPECT_FALSE(r.m_Incomplete) << s.m_Name;
    }
}

#endif
