// The arithmetic of packed device-independent bitmaps: row and image sizes, colour tables, the
// bottom-up row order, the fixed 3-3-2 palette and its dither, and the compressed form the result
// list keeps its thumbnails in.
#pragma once

#include "platform/ByteSpan.h"

#include <cstdint>
#include <vector>

/// The header sizes of a packed DIB: BITMAPINFOHEADER and the older BITMAPCOREHEADER.
constexpr uint32_t kDibInfoHeaderBytes = 40;
constexpr uint32_t kDibCoreHeaderBytes = 12;

/// The widest row the 3-3-2 dither takes (its row arithmetic stays within 16 bits: 21,844 × 3 + 3).
constexpr int32_t kDitherMaxWidth = 21844;

/// What a packed DIB's header says.
struct tagDibHeader {
    uint32_t m_HeaderBytes = 0; ///< 40 or 12
    int32_t m_Width = 0;
    int32_t m_Height = 0;       ///< positive: rows stored bottom-up
    uint16_t m_BitCount = 0;
    uint32_t m_Compression = 0;
    uint32_t m_ImageBytes = 0;  ///< the header's image size field (0 allowed for uncompressed)
    uint32_t m_ColorsUsed = 0;
};

/// Decodes the header at the start of a packed DIB; false when the bytes are too short for it.
[[nodiscard]] bool DecodeDibHeader(CByteSpan packed, tagDibHeader* out);

/// Bytes of one pixel row: ((bitCount × width + 31) / 32) × 4; 0 for a negative width or a row
/// past 4 GiB.
uint32_t DibRowBytes(uint32_t bitCount, int32_t width);
/// Bytes of all rows (the row size times the height's magnitude).
uint64_t DibImageBytes(uint32_t bitCount, int32_t width, int32_t height);
/// The number of colour-table entries: a 40-byte header's colours-used field when it is not 0
/// (its low 16 bits), else 2, 16 or 256 for 1, 4 or 8 bits per pixel, else 0.
uint32_t DibColorCount(const tagDibHeader& header);
/// The colour table's bytes: 4 per entry after a 40-byte header, 3 after a 12-byte one.
uint32_t DibColorTableBytes(const tagDibHeader& header);
/// Offset of the pixel rows from the header's start.
uint64_t DibPixelsOffset(const tagDibHeader& header);
/// The bit count a DIB of a device bitmap gets from its planes × bits per pixel.
uint16_t DibBitCountFor(uint32_t planesTimesBits);
/// The first source row StretchDIBits is given for a source rectangle ending at srcBottom (counted
/// from the top) in a bottom-up DIB of the given height.
int32_t DibSourceY(int32_t dibHeight, int32_t srcBottom);

/// One colour of a palette.
struct tagRgb {
    uint8_t m_Red;
    uint8_t m_Green;
    uint8_t m_Blue;
};

/// Entry i of the fixed 256-colour palette: three bits of red, three of green, two of blue.
tagRgb Fixed332Entry(uint8_t index);
/// The fixed palette's index nearest a pixel: red and green by their top three bits, blue rounded to
/// the nearest of its four levels.
uint8_t Dither332Index(uint8_t blue, uint8_t green, uint8_t red);

/// Dithers one row of width 24-bit pixels (blue, green, red) in place: the first width bytes of row
/// become palette indices, and the error of each pixel is spread to the one to its right and the
/// one below in nextRow (null: not spread downward).
void DitherRow(int32_t width, uint8_t* row, uint8_t* nextRow);
/// The palette indices of a bottom-up 24-bit picture: height rows of ((width + 3) & ~3) bytes in the
/// source's order. False for a width outside 1 … kDitherMaxWidth, a height below 1, or pixels shorter
/// than height rows of the 24-bit row size.
[[nodiscard]] bool DitherTo332(CByteSpan pixels, int32_t width, int32_t height, std::vector<uint8_t>* out);

/// The picture compressed with zlib into a destination sized by compressBound, so that pixels that
/// do not compress still fit. False only when zlib fails.
[[nodiscard]] bool CompressPicture(CByteSpan bytes, std::vector<uint8_t>* out);
/// The picture back from CompressPicture; expected is its size before compression. False when the
/// bytes are damaged or do not give exactly expected bytes.
[[nodiscard]] bool UncompressPicture(CByteSpan compressed, size_t expected, std::vector<uint8_t>* out);
