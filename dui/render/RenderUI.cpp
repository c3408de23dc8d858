// Markup text drawn through the painter's primitives.
#include "dui/render/RenderUI.h"

namespace DuiLib {

namespace {

// BITMAPINFOHEADER: the fields read, as little-endian values at their offsets.
constexpr size_t kDibHeaderSize = 40;
constexpr size_t kDibWidthOffset = 4;       // i32
constexpr size_t kDibHeightOffset = 8;      // i32, negative for top-down rows
constexpr size_t kDibBitCountOffset = 14;   // u16
constexpr size_t kDibCompressionOffset = 16; // u32, 0 = BI_RGB
constexpr size_t kDibColorsUsedOffset = 32; // u32
// No picture of the program is near this size; it keeps the row arithmetic far from overflow.
constexpr int64_t kMaxDibSide = 1 << 15;

// Reading single bytes needs no alignment of p. The casts come before the shifts because a top
// byte of 0x80 or more, shifted by 24 as an int, would not fit.
uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

bool tagMemoryBitmapUI::IsValid() const {
    if (!pixels || width <= 0 || height <= 0 || (bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    if (alpha && bitsPerPixel != 32)
        return false;
    // The product is taken in 64 bits so that a huge width cannot overflow. A longer stride is
    // allowed for padding: three 24-bit pixels need 9 bytes, a DIB row has 12.
    return stride > 0 && static_cast<int64_t>(stride) >= static_cast<int64_t>(width) * (bitsPerPixel / 8);
}

bool ReadPackedDib(const uint8_t* data, size_t size, tagMemoryBitmapUI* out) {
    // The size test stands before the first read, so a short block is refused without touching its
    // bytes.
    if (!data || size < kDibHeaderSize || ReadLe32(data) != kDibHeaderSize)
        return false;
    const int64_t width = static_cast<int32_t>(ReadLe32(data + kDibWidthOffset));
    const int64_t rawHeight = static_cast<int32_t>(ReadLe32(data + kDibHeightOffset));
    const int bits = data[kDibBitCountOffset] | (data[kDibBitCountOffset + 1] << 8);
    // A colour table would lie between header and pixels; the pixels are taken to follow the
    // header directly.
    if (ReadLe32(data + kDibCompressionOffset) != 0 || ReadLe32(data + kDibColorsUsedOffset) != 0)
        return false;
    if ((bits != 24 && bits != 32) || width <= 0 || width > kMaxDibSide || rawHeight == 0 ||
        rawHeight > kMaxDibSide || rawHeight < -kMaxDibSide)
        return false;
    const int64_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    // Rows are padded to four bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12.
    const int64_t stride = (bits * width + 31) / 32 * 4;
    const size_t left = size - kDibHeaderSize;
    if (static_cast<uint64_t>(stride * height) > left)
        return false;
    // alpha keeps its default, false, so even a 32-bit block is described as opaque.
    tagMemoryBitmapUI bitmap;
    bitmap.pixels = data + kDibHeaderSize;
    bitmap.width = static_cast<int>(width);
    bitmap.height = static_cast<int>(height);
    bitmap.bitsPerPixel = bits;
    bitmap.stride = static_cast<int>(stride);
    bitmap.bottomUp = rawHeight > 0;
    *out = bitmap;
    return true;
}

std::vector<std::pair<int, tagUIRect>> PaintHtmlText(IRenderUI& render, const tagUIRect& rect,
                                                     const CString& text, uint32_t color, int font,
                                                     uint32_t flags) {
    std::vector<tagHtmlRun> runs = ParseHtmlText(text);
    // The default font is filled in before the layout, so that pieces are measured and drawn in
    // the same font.
    for (tagHtmlRun& run : runs)
        if (run.style.font < 0)
            run.style.font = font;
    std::vector<std::pair<int, tagUIRect>> links;
    // The layout may return pieces that reach past the rectangle; the clip cuts them off.
    render.PushClip(rect);
    for (const tagHtmlPiece& piece : LayoutHtmlText(runs, rect, flags, render)) {
        if (piece.kind == tagHtmlRun::kImage)
            render.DrawImageFrame(piece.rect, piece.text, piece.frames, piece.frame);
        else
            render.DrawStyledText(piece.rect, piece.text.View(), piece.style, color);
        // A link that wraps yields several rectangles with the same index, one for each piece.
        if (piece.style.link >= 0)
            links.emplace_back(piece.style.link, piece.rect);
    }
    render.PopClip();
    return links;
}

} // namespace DuiLib
