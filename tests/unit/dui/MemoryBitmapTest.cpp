// Pictures in memory: reading a packed DIB block, and the checks before a draw.
#include "dui/render/RenderUI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace DuiLib;

namespace {

// A packed DIB as the thumbnails keep it: header, then rows padded to four bytes.
std::vector<uint8_t> MakeDib(int32_t width, int32_t height, uint16_t bits, size_t pixelBytes, uint32_t compression = 0) {
    // The pixel size is passed apart from the sides, so a case can make a block too short for what
    // its header claims. Header fields not set below stay zero.
    std::vector<uint8_t> dib(40 + pixelBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    // The cast keeps the bit pattern, so a negative height, which marks rows stored from the top,
    // survives the trip.
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    dib[12] = 1;
    dib[14] = static_cast<uint8_t>(bits);
    put32(16, compression);
    return dib;
}

} // namespace

TEST(MemoryBitmap, ReadsPackedDibsAndRefusesShortOrOtherKinds) {
    // A 24-bit row of 3 pixels is 9 bytes, padded to 12.
    struct tagCase {
        const char* what;
        std::vector<uint8_t> dib;
        bool ok;
        int stride;
        bool bottomUp;
    };
    // Two 24-bit rows of 12 bytes need 24, so 23 is one short. The huge sides would need nearly
    // 2^64 bytes, and a size worked out in 32 bits would wrap and could seem to fit.
    const tagCase cases[] = {
        {"24-bit bottom-up", MakeDib(3, 2, 24, 24), true, 12, true},
        {"32-bit top-down", MakeDib(3, -2, 32, 24), true, 12, false},
        {"one byte short", MakeDib(3, 2, 24, 23), false, 0, false},
        {"8-bit with a palette", MakeDib(3, 2, 8, 1024 + 8), false, 0, false},
        {"compressed", MakeDib(3, 2, 32, 24, 3), false, 0, false},
        {"zero height", MakeDib(3, 0, 24, 24), false, 0, false},
        {"huge sides", MakeDib(0x7FFFFFFF, 0x7FFFFFFF, 32, 24), false, 0, false},
        {"header only", std::vector<uint8_t>(MakeDib(1, 1, 24, 0)), false, 0, false},
    };
    for (const tagCase& c : cases) {
        tagMemoryBitmapUI bitmap;
        // A marker no picture could have: it shows below that a refused block leaves the caller's
        // description untouched.
        bitmap.width = -7;
        EXPECT_EQ(ReadPackedDib(c.dib.data(), c.dib.size(), &bitmap), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(bitmap.width, -7) << c.what << ": written on failure";
            continue;
        }
        EXPECT_TRUE(bitmap.IsValid()) << c.what;
        EXPECT_EQ(bitmap.stride, c.stride) << c.what;
        EXPECT_EQ(bitmap.bottomUp, c.bottomUp) << c.what;
        // The description points into the block just after its 40-byte header and copies nothing,
        // so the block must outlive it.
        EXPECT_EQ(bitmap.pixels, c.dib.data() + 40) << c.what;
    }
    // Null data is refused before the output pointer, null here as well, is written through.
    EXPECT_FALSE(ReadPackedDib(nullptr, 100, nullptr));
}

TEST(MemoryBitmap, ADescriptionIsValidOnlyWithRowsLongEnough) {
    uint8_t pixels[64] = {};
    tagMemoryBitmapUI b;
    b.pixels = pixels;
    b.width = 4;
    b.height = 2;
    b.stride = 16;
    // Four pixels of four bytes just fill a row of 16; at 15 the last pixel would run over. With
    // 24 bits the same width needs 12.
    EXPECT_TRUE(b.IsValid());
    b.stride = 15;
    EXPECT_FALSE(b.IsValid());
    b.bitsPerPixel = 24;
    b.stride = 12;
    EXPECT_TRUE(b.IsValid());
    b.alpha = true;
    EXPECT_FALSE(b.IsValid()) << "blending needs an alpha byte";
    b.alpha = false;
    b.bitsPerPixel = 16;
    // A row of 12 bytes would hold four 16-bit pixels, so it is the depth itself that is refused.
    EXPECT_FALSE(b.IsValid());
}
