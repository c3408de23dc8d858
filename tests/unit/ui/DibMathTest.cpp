// Packed-DIB arithmetic, the 3-3-2 dither and the thumbnails' compressed form.
#include "ui/DibMath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

std::vector<uint8_t> InfoHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t colorsUsed) {
    std::vector<uint8_t> h(40, 0);
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    h[12] = 1;
    h[14] = static_cast<uint8_t>(bitCount);
    put32(32, colorsUsed);
    return h;
}

} // namespace

TEST(DibMath, RowAndImageSizes) {
    static const struct {
        uint32_t m_Bits;
        int32_t m_Width, m_Height;
        uint32_t m_Row;
        uint64_t m_Image;
    } kCases[] = {
        {24, 150, 110, 452, 49720}, // a thumbnail's box
        {32, 150, 110, 600, 66000}, {8, 150, 110, 152, 16720}, {1, 1, 1, 4, 4},  {1, 33, 2, 8, 16},
        {4, 7, 3, 4, 12},           {24, 1, 1, 4, 4},          {8, 0, 5, 0, 0},   {24, -1, 5, 0, 0},
        {24, 4, -3, 12, 36}, // a top-down DIB has as many rows
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(DibRowBytes(c.m_Bits, c.m_Width), c.m_Row) << c.m_Bits << " " << c.m_Width;
        EXPECT_EQ(DibImageBytes(c.m_Bits, c.m_Width, c.m_Height), c.m_Image) << c.m_Bits << " " << c.m_Width;
    }
    // A row past 4 GiB is refused rather than wrapped.
    EXPECT_EQ(DibRowBytes(0xFFFFu, INT32_MAX), 0u);
}

TEST(DibMath, ColourTablesByHeaderAndBitCount) {
    static const struct {
        uint16_t m_Bits;
        uint32_t m_Used;
        uint32_t m_Count;
    } kCases[] = {
        {8, 0, 256}, {8, 16, 16}, {24, 0, 0}, {1, 0, 2}, {4, 0, 16}, {32, 0, 0}, {8, 0x10005, 5}, {16, 3, 3},
    };
    for (const auto& c : kCases) {
        const std::vector<uint8_t> bytes = InfoHeader(10, 10, c.m_Bits, c.m_Used);
        tagDibHeader h;
        ASSERT_TRUE(DecodeDibHeader(CByteSpan(bytes.data(), bytes.size()), &h));
        EXPECT_EQ(DibColorCount(h), c.m_Count) << c.m_Bits << " " << c.m_Used;
        EXPECT_EQ(DibColorTableBytes(h), c.m_Count * 4);
        EXPECT_EQ(DibPixelsOffset(h), 40u + c.m_Count * 4);
    }
    // The older 12-byte header: 16-bit sizes and three bytes per colour.
    const uint8_t core[12] = {12, 0, 0, 0, 0x20, 0x01, 0x10, 0, 1, 0, 4, 0};
    tagDibHeader h;
    ASSERT_TRUE(DecodeDibHeader(CByteSpan(core, sizeof(core)), &h));
    EXPECT_EQ(h.m_HeaderBytes, 12u);
    EXPECT_EQ(h.m_Width, 0x120);
    EXPECT_EQ(h.m_Height, 0x10);
    EXPECT_EQ(DibColorTableBytes(h), 48u);
    EXPECT_FALSE(DecodeDibHeader(CByteSpan(core, 11), &h));
    const std::vector<uint8_t> info = InfoHeader(1, 1, 24, 0);
    EXPECT_FALSE(DecodeDibHeader(CByteSpan(info.data(), 39), &h));
}

TEST(DibMath, BitCountsAndTheSourceRowFlip) {
    static const struct {
        uint32_t m_In;
        uint16_t m_Out;
    } kBits[] = {{0, 1}, {1, 1}, {2, 4}, {4, 4}, {5, 8}, {8, 8}, {16, 24}, {24, 24}, {32, 24}};
    for (const auto& c : kBits)
        EXPECT_EQ(DibBitCountFor(c.m_In), c.m_Out) << c.m_In;
    // Rows are stored bottom-up: a source rectangle ending at the bottom starts at row 0.
    EXPECT_EQ(DibSourceY(110, 110), 0);
    EXPECT_EQ(DibSourceY(110, 20), 90);
    EXPECT_EQ(DibSourceY(64, 0), 64);
}

TEST(DibMath, FixedPaletteAndDitherIndex) {
    static const uint8_t kLevels[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    for (unsigned i = 0; i < 256; ++i) {
        const tagRgb e = Fixed332Entry(static_cast<uint8_t>(i));
        EXPECT_EQ(e.m_Red, kLevels[(i >> 5) & 7]) << i;
        EXPECT_EQ(e.m_Green, kLevels[(i >> 2) & 7]) << i;
        EXPECT_EQ(e.m_Blue, (i & 3) * 85) << i;
        // Every palette colour dithers to itself.
        EXPECT_EQ(Dither332Index(e.m_Blue, e.m_Green, e.m_Red), i);
    }
    static const struct {
        uint8_t m_B, m_G, m_R;
        uint8_t m_Index;
    } kCases[] = {
        {200, 100, 50, 46}, // 32 + 2 + 12: the blue remainder 30 is not above 43
        {130, 0, 0, 2},     // the remainder 45 rounds the blue level up
        {128, 0, 0, 1},     // the remainder 43 does not
        {255, 255, 255, 255},
        {0, 0, 0, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Dither332Index(c.m_B, c.m_G, c.m_R), c.m_Index) << int(c.m_B) << " " << int(c.m_G) << " " << int(c.m_R);
}

TEST(DibMath, DitherSpreadsTheErrorRightAndDown) {
    // Two pixels of one grey between palette levels: the second gets twice the first's error.
    uint8_t row[6] = {100, 100, 100, 100, 100, 100};
    uint8_t below[6] = {10, 10, 10, 250, 250, 250};
    DitherRow(2, row, below);
    // 100: red and green level 3 (109), blue level 1 (85): errors -9 >> 2 = -3 (an arithmetic
    // shift, not -2) and 15 >> 2 = 3.
    EXPECT_EQ(row[0], Dither332Index(100, 100, 100));
    EXPECT_EQ(below[0], 13);
    EXPECT_EQ(below[1], 7);
    EXPECT_EQ(below[2], 7);
    // The second pixel was (106, 94, 94) when it was dithered; the row below clamps at 255.
    EXPECT_EQ(row[1], Dither332Index(106, 94, 94));
    EXPECT_NE(row[1], row[0]);
    EXPECT_EQ(below[3], 255);
    EXPECT_EQ(below[4], 255);
    // And at 0; without a row below nothing is spread downward.
    uint8_t dark[3] = {0, 100, 0};
    uint8_t under[3] = {5, 1, 5};
    DitherRow(1, dark, under);
    EXPECT_EQ(under[0], 5);
    EXPECT_EQ(under[1], 0);
    DitherRow(1, dark, nullptr);
}

TEST(DibMath, DitherToIndicesRefusesWhatItsRowsCannotHold) {
    const int32_t width = 5, height = 3;
    std::vector<uint8_t> pixels(16 * height, 0); // rows of (5 × 3 + 3) & ~3 = 16 bytes
    for (size_t r = 0; r < static_cast<size_t>(height); ++r)
        for (size_t i = 0; i < static_cast<size_t>(width); ++i)
            pixels[r * 16 + i * 3 + 2] = 255; // pure red
    std::vector<uint8_t> indices;
    ASSERT_TRUE(DitherTo332(CByteSpan(pixels.data(), pixels.size()), width, height, &indices));
    ASSERT_EQ(indices.size(), 8u * height);
    for (size_t r = 0; r < static_cast<size_t>(height); ++r) {
        for (size_t i = 0; i < static_cast<size_t>(width); ++i)
            EXPECT_EQ(indices[r * 8 + i], 0xE0) << r << " " << i;
        for (size_t i = width; i < 8; ++i)
            EXPECT_EQ(indices[r * 8 + i], 0) << "padding";
    }
    // One row is dithered like the last row of a taller picture.
    ASSERT_TRUE(DitherTo332(CByteSpan(pixels.data(), 16), width, 1, &indices));
    EXPECT_EQ(indices.size(), 8u);
    static const struct {
        int32_t m_Width, m_Height;
        size_t m_Bytes;
    } kRefused[] = {
        {5, 0, 48}, {0, 3, 48}, {-1, 3, 48}, {5, 3, 47}, {kDitherMaxWidth + 1, 1, 1 << 20}, {5, -2, 48},
    };
    std::vector<uint8_t> untouched = {9};
    for (const auto& c : kRefused) {
        std::vector<uint8_t> buffer(c.m_Bytes, 0);
        EXPECT_FALSE(DitherTo332(CByteSpan(buffer.data(), buffer.size()), c.m_Width, c.m_Height, &untouched))
            << c.m_Width << " x " << c.m_Height;
        EXPECT_EQ(untouched, std::vector<uint8_t>{9});
    }
}

TEST(DibMath, NoisyPictureSurvivesCompression) {
    // A 150 x 110 tile of noise does not compress: its packed form is larger than the pixels, and
    // still must come back byte for byte.
    std::vector<uint8_t> pixels(49720);
    std::mt19937 random(42);
    for (uint8_t& b : pixels)
        b = static_cast<uint8_t>(random());
    std::vector<uint8_t> packed;
    ASSERT_TRUE(CompressPicture(CByteSpan(pixels.data(), pixels.size()), &packed));
    EXPECT_GT(packed.size(), pixels.size());
    std::vector<uint8_t> back;
    ASSERT_TRUE(UncompressPicture(CByteSpan(packed.data(), packed.size()), pixels.size(), &back));
    EXPECT_EQ(back, pixels);
    // A plain picture shrinks; a damaged or wrongly sized one is refused.
    std::vector<uint8_t> plain(49720, 0xEE);
    ASSERT_TRUE(CompressPicture(CByteSpan(plain.data(), plain.size()), &packed));
    EXPECT_LT(packed.size(), plain.size() / 10);
    EXPECT_FALSE(UncompressPicture(CByteSpan(packed.data(), packed.size()), plain.size() - 1, &back));
    EXPECT_FALSE(UncompressPicture(CByteSpan(packed.data(), packed.size()), plain.size() + 1, &back));
    ASSERT_TRUE(CompressPicture(CByteSpan(pixels.data(), pixels.size()), &packed));
    packed[packed.size() / 2] ^= 0x55;
    EXPECT_FALSE(UncompressPicture(CByteSpan(packed.data(), packed.size()), pixels.size(), &back));
}
