// BMP: the size the file header states, accepted only when the bitmap header agrees with it.
#include "plugins/FormatList.h"

namespace {

// "BM" is two bytes, found by chance in one of every 65536 sectors: the header check runs as the
// deep scan's matcher, so that chance finds never reach the dearer analysis.
constexpr uint8_t kSignature[] = {'B', 'M'};

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kSizeOffset = 2;       // u32 the whole file
constexpr size_t kReservedOffset = 6;   // two u16, zero
constexpr size_t kPixelsOffset = 10;    // u32 offset of the pixel array
constexpr size_t kInfoSizeOffset = 14;  // u32 size of the bitmap header that follows
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
constexpr uint64_t kMaxBitmapBytes = uint64_t{1} << 32; // the size field is 32 bits

bool IsInfoHeaderSize(uint32_t size) {
    return size == kCoreHeaderBytes || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 ||
           size == 124;
}

// The file's size when its headers are consistent, else 0.
uint64_t SizeFromHeader(CByteSpan head) {
    uint32_t fileSize = 0, reserved = 0, pixels = 0, infoSize = 0;
    if (!head.Equals(0, kSignature, sizeof(kSignature)) || !head.U32(kSizeOffset, &fileSize) ||
        !head.U32(kReservedOffset, &reserved) || !head.U32(kPixelsOffset, &pixels) ||
        !head.U32(kInfoSizeOffset, &infoSize))
        return 0;
    if (reserved != 0 || !IsInfoHeaderSize(infoSize) || pixels < kFileHeaderBytes + infoSize || pixels >= fileSize)
        return 0;
    int64_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    uint32_t compression = kBiRgb, imageBytes = 0;
    if (infoSize == kCoreHeaderBytes) {
        uint16_t w = 0, h = 0;
        if (!head.U16(18, &w) || !head.U16(20, &h) || !head.U16(22, &planes) || !head.U16(24, &bits))
            return 0;
        width = w;
        height = h;
    } else {
        uint32_t w = 0, h = 0;
        if (!head.U32(18, &w) || !head.U32(22, &h) || !head.U16(26, &planes) || !head.U16(28, &bits) ||
            !head.U32(30, &compression) || !head.U32(34, &imageBytes))
            return 0;
        width = static_cast<int32_t>(w);
        height = static_cast<int32_t>(h);
        if (height < 0)
            height = -height; // a top-down bitmap
    }
    if (width <= 0 || height <= 0 || planes != 1)
        return 0;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return 0;
    if (compression > kBiAlphaBitfields)
        return 0;
    // Uncompressed rows are padded to four bytes; the pixels must fit in the file the header states.
    uint64_t pixelBytes = imageBytes;
    if (compression == kBiRgb || compression == kBiBitfields || compression == kBiAlphaBitfields) {
        uint64_t rowBits = 0, rows = 0;
        if (!CheckedMul(static_cast<uint64_t>(width), bits, &rowBits) ||
            !CheckedMul((rowBits + 31) / 32 * 4, static_cast<uint64_t>(height), &rows) || rows > kMaxBitmapBytes)
            return 0;
        pixelBytes = rows;
    }
    if (pixelBytes > fileSize - pixels)
        return 0;
    return fileSize;
}

bool CheckHeader(CByteSpan head) { return SizeFromHeader(head) != 0; }

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    CByteSpan head;
    const size_t headLength = cursor.Size() < kPluginHeadBytes ? static_cast<size_t>(cursor.Size()) : kPluginHeadBytes;
    if (cursor.Get(0, headLength, &head) != EFetch::kOk)
        return false;
    const uint64_t size = SizeFromHeader(head);
    if (size == 0)
        return false;
    SetExtension(out, "bmp");
    FinishAt(cursor, size, out);
    return true;
}

} // namespace

extern const tagFormatPlugin g_BmpFormat = {
    "FILE_TYPE_BMP", "bmp", kSignature, sizeof(kSignature), false, CheckHeader, SizeFromHeader, Measure,
};
