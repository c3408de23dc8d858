// Packed-DIB arithmetic and the 3-3-2 dither, kept apart from GDI so that they are tested natively.
#include "ui/DibMath.h"

#include <zlib.h>

#include <cstring>

// Decodes packed-DIB headers, derives row, colour-table and pixel sizes, reduces 24-bit pictures
// to the fixed 3-3-2 palette and packs byte buffers with zlib. A decoded header feeds
// DibColorCount, DibColorTableBytes and DibPixelsOffset, each building on the one before.
// DitherTo332 walks the rows in memory order and hands DitherRow working copies of the current and
// the following row, so that error carries onward. The functions share no state, and those that
// return bool write their output only on success.
bool DecodeDibHeader(CByteSpan packed, tagDibHeader* out) {
    uint32_t size = 0;
    if (!packed.U32(0, &size))
        return false;
    tagDibHeader h;
    if (size == kDibInfoHeaderBytes) {
        // BITMAPINFOHEADER: width at 4, height at 8 (signed 32-bit), bit count at 14, compression at
        // 16, image size at 20, colours used at 32.
        uint32_t width = 0, height = 0;
        if (!packed.Has(0, kDibInfoHeaderBytes) || !packed.U32(4, &width) || !packed.U32(8, &height) || !packed.U16(14, &h.m_BitCount) ||
            !packed.U32(16, &h.m_Compression) || !packed.U32(20, &h.m_ImageBytes) || !packed.U32(32, &h.m_ColorsUsed))
            return false;
        h.m_Width = static_cast<int32_t>(width);
        // The raw 32 bits are reread as signed, so a top-down bitmap keeps its negative height:
        // 0xFFFFFFF6 becomes -10.
        h.m_Height = static_cast<int32_t>(height);
        h.m_HeaderBytes = kDibInfoHeaderBytes;
    } else {
        // BITMAPCOREHEADER: 16-bit width at 4 and height at 6, bit count at 10.
        uint16_t width = 0, height = 0;
        if (!packed.U16(4, &width) || !packed.U16(6, &height) || !packed.U16(10, &h.m_BitCount) ||
            !packed.Has(0, kDibCoreHeaderBytes))
            return false;
        // The 16-bit fields are unsigned here, so neither size can come out negative; compression,
        // image size and colours used keep their zero defaults.
        h.m_Width = width;
        h.m_Height = height;
        h.m_HeaderBytes = kDibCoreHeaderBytes;
    }
    *out = h;
    return true;
}

uint32_t DibRowBytes(uint32_t bitCount, int32_t width) {
    if (width < 0)
        return 0;
    // Rounds up to whole 32-bit words: 24 bits at width 5 gives (120 + 31) / 32 = 4 words, 16
    // bytes for 15 bytes of pixels. The product is taken in 64 bits because it can pass 32.
    const uint64_t bytes = (uint64_t{bitCount} * static_cast<uint64_t>(width) + 31) / 32 * 4;
    return bytes <= UINT32_MAX ? static_cast<uint32_t>(bytes) : 0;
}

uint64_t DibImageBytes(uint32_t bitCount, int32_t width, int32_t height) {
    // Widened before it is negated, so that even INT32_MIN has a magnitude (2147483648); -10 gives
    // 10 rows.
    const uint64_t rows = height < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(height))
                                     : static_cast<uint64_t>(height);
    return uint64_t{DibRowBytes(bitCount, width)} * rows;
}

uint32_t DibColorCount(const tagDibHeader& header) {
    // This applies at any bit depth, so a 24-bit picture that lists colours has a table too, and
    // DibPixelsOffset steps over it.
    if (header.m_HeaderBytes == kDibInfoHeaderBytes && header.m_ColorsUsed != 0)
        return header.m_ColorsUsed & 0xFFFF;
    switch (header.m_BitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

uint32_t DibColorTableBytes(const tagDibHeader& header) {
    return DibColorCount(header) * (header.m_HeaderBytes == kDibInfoHeaderBytes ? 4 : 3);
}

uint64_t DibPixelsOffset(const tagDibHeader& header) {
    // An 8-bit picture with no colours-used value starts its pixels at 40 + 256 × 4 = 1064, or at
    // 12 + 256 × 3 = 780 after the older header.
    return uint64_t{header.m_HeaderBytes} + DibColorTableBytes(header);
}

uint16_t DibBitCountFor(uint32_t planesTimesBits) {
    // Rounds up to the next depth offered; anything above 8, 16 and 32 included, becomes 24.
    if (planesTimesBits <= 1)
        return 1;
    if (planesTimesBits <= 4)
        return 4;
    if (planesTimesBits <= 8)
        return 8;
    return 24;
}

// Rows are counted from the bottom here: with height 100 and a rectangle ending at 30 from the
// top, the first source row is 70.
int32_t DibSourceY(int32_t dibHeight, int32_t srcBottom) { return dibHeight - srcBottom; }

tagRgb Fixed332Entry(uint8_t index) {
    // round(level × 255 / 7) for the eight levels of red and green; blue has four steps of 85.
    const auto level7 = [](unsigned level) { return static_cast<uint8_t>((level * 255 * 2 + 7) / 14); };
    return {level7((index >> 5) & 7u), level7((index >> 2) & 7u), static_cast<uint8_t>((index & 3u) * 85)};
}

uint8_t Dither332Index(uint8_t blue, uint8_t green, uint8_t red) {
    // A remainder of 44 or more moves up a level: 128 gives 1 and 129 gives 2. 255 divides evenly
    // into 3, so the level never leaves its two bits.
    const unsigned blueLevel = blue / 85u + (blue % 85u > 43u ? 1u : 0u);
    // Red stays in bits 5 to 7, green moves to bits 2 to 4 and blue fills bits 0 and 1; the fields
    // do not overlap, so adding cannot carry.
    return static_cast<uint8_t>((red & 0xE0u) + blueLevel + (green >> 5) * 4u);
}

namespace {

uint8_t AddClamped(uint8_t value, int error) {
    // Without the clamp the cast would wrap, turning 250 + 20 into 14, a bright pixel into a dark
    // one.
    const int sum = value + error;
    return static_cast<uint8_t>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
}

/// An arithmetic shift right by two of a difference, as the palette's error is spread.
int Quarter(int difference) { return difference >= 0 ? difference >> 2 : -((-difference + 3) >> 2); }

} // namespace

// Pixels must go left to right, since each one already carries its left neighbour's error when it
// is read. The two rows must be separate buffers of at least 3 × width bytes.
void DitherRow(int32_t width, uint8_t* row, uint8_t* nextRow) {
    for (int32_t i = 0; i < width; ++i) {
        uint8_t* p = row + 3 * static_cast<size_t>(i);
        const uint8_t b = p[0], g = p[1], r = p[2];
        const uint8_t index = Dither332Index(b, g, r);
        const tagRgb entry = Fixed332Entry(index);
        // Red 200 maps to palette level 219, a difference of -19 and a quarter of -5: the pixel
        // below gets -5 and the one to the right -10. The last quarter is not passed on.
        const int eR = Quarter(r - entry.m_Red), eG = Quarter(g - entry.m_Green), eB = Quarter(b - entry.m_Blue);
        // Byte i lies at or before pixel i's own bytes, which were read above: only read bytes are
        // overwritten.
        row[i] = index;
        if (nextRow) {
            uint8_t* below = nextRow + 3 * static_cast<size_t>(i);
            below[0] = AddClamped(below[0], eB);
            below[1] = AddClamped(below[1], eG);
            below[2] = AddClamped(below[2], eR);
        }
        if (i + 1 < width) {
            uint8_t* right = p + 3;
            right[0] = AddClamped(right[0], 2 * eB);
            right[1] = AddClamped(right[1], 2 * eG);
            right[2] = AddClamped(right[2], 2 * eR);
        }
    }
}

bool DitherTo332(CByteSpan pixels, int32_t width, int32_t height, std::vector<uint8_t>* out) {
    if (width < 1 || width > kDitherMaxWidth || height < 1)
        return false;
    const size_t sourceRow = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const size_t indexRow = (static_cast<size_t>(width) + 3) & ~size_t{3};
    const size_t rows = static_cast<size_t>(height);
    // Dividing instead of multiplying keeps a huge height from overflowing the check; sourceRow is
    // at least 4 here.
    if (pixels.Size() / sourceRow < rows)
        return false;
    // Zero-filled, so the padding after each row's indices is 0: width 5 takes 8 bytes, the last 3
    // of them padding.
    std::vector<uint8_t> indices(indexRow * rows, 0);
    std::vector<uint8_t> current(pixels.Data(), pixels.Data() + sourceRow);
    std::vector<uint8_t> next(sourceRow);
    for (size_t r = 0; r + 1 < rows; ++r) {
        std::memcpy(next.data(), pixels.Data() + (r + 1) * sourceRow, sourceRow);
        DitherRow(width, current.data(), next.data());
        std::memcpy(indices.data() + r * indexRow, current.data(), static_cast<size_t>(width));
        // The next row, with the error just added, becomes the current one; the other buffer is
        // refilled from the source on the next pass.
        current.swap(next);
    }
    // The last row spreads its error into a scratch row that is dropped.
    std::vector<uint8_t> scratch(current);
    DitherRow(width, current.data(), scratch.data());
    std::memcpy(indices.data() + (rows - 1) * indexRow, current.data(), static_cast<size_t>(width));
    out->swap(indices);
    return true;
}

bool CompressPicture(CByteSpan bytes, std::vector<uint8_t>* out) {
    uLongf length = compressBound(static_cast<uLong>(bytes.Size()));
    std::vector<uint8_t> packed(length);
    // On entry length is the buffer's capacity, on return the bytes really written, which the
    // resize below relies on.
    if (compress2(packed.data(), &length, bytes.Data(), static_cast<uLong>(bytes.Size()), Z_BEST_SPEED) != Z_OK)
        return false;
    packed.resize(length);
    out->swap(packed);
    return true;
}

bool UncompressPicture(CByteSpan compressed, size_t expected, std::vector<uint8_t>* out) {
    std::vector<uint8_t> bytes(expected);
    uLongf length = static_cast<uLongf>(expected);
    // A stream that unpacks to fewer bytes still returns Z_OK, so the length is compared as well;
    // an expected size of 0 is refused outright.
    if (expected == 0 ||
        uncompress(bytes.data(), &length, compressed.Data(), static_cast<uLong>(compressed.Size())) != Z_OK ||
        length != expected)
        return false;
    out->swap(bytes);
    return true;
}
