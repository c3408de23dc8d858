// Windows icons: the directory's entries give each image's offset and length; the file ends with the
// furthest image, and every image must start as a PNG or a bitmap header.
#include "plugins/FormatList.h"

namespace {

// Four bytes of which three are zero or one are common in any data: the header check runs as the
// deep scan's matcher and looks at the whole directory.
constexpr uint8_t kSignature[] = {0x00, 0x00, 0x01, 0x00}; // reserved, type 1 (icon)

constexpr size_t kCountOffset = 4;
constexpr size_t kDirectoryOffset = 6;
constexpr size_t kEntryBytes = 16;
constexpr size_t kEntryPlanesOffset = 4;
constexpr size_t kEntryBitsOffset = 6;
constexpr size_t kEntryBytesOffset = 8;   // u32 image length
constexpr size_t kEntryOffsetOffset = 12; // u32 image offset
constexpr uint32_t kMaxImageBytes = 16u << 20;
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint32_t kBitmapHeaderBytes = 40;

uint64_t SizeFromHeader(CByteSpan head) {
    uint16_t count = 0;
    if (!head.Equals(0, kSignature, sizeof(kSignature)) || !head.U16(kCountOffset, &count) || count == 0)
        return 0;
    const uint64_t directoryEnd = kDirectoryOffset + uint64_t{count} * kEntryBytes;
    uint64_t end = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const size_t at = kDirectoryOffset + static_cast<size_t>(i) * kEntryBytes;
        uint8_t reserved = 1;
        uint16_t planes = 0, bits = 0;
        uint32_t bytes = 0, offset = 0;
        if (!head.U8(at + 3, &reserved) || !head.U16(at + kEntryPlanesOffset, &planes) ||
            !head.U16(at + kEntryBitsOffset, &bits) || !head.U32(at + kEntryBytesOffset, &bytes) ||
            !head.U32(at + kEntryOffsetOffset, &offset))
            return 0;
        if ((reserved != 0 && reserved != 255) || planes > 1 ||
            (bits != 0 && bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
            bytes < kBitmapHeaderBytes || bytes > kMaxImageBytes || offset < directoryEnd)
            return 0;
        if (uint64_t{offset} + bytes > end)
            end = uint64_t{offset} + bytes;
    }
    return end;
}

bool CheckHeader(CByteSpan head) { return SizeFromHeader(head) != 0; }

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    CByteSpan head;
    const size_t headLength = cursor.Size() < kPluginHeadBytes ? static_cast<size_t>(cursor.Size()) : kPluginHeadBytes;
    if (cursor.Get(0, headLength, &head) != EFetch::kOk)
        return false;
    const uint64_t size = SizeFromHeader(head);
    uint16_t count = 0;
    if (size == 0 || !head.U16(kCountOffset, &count))
        return false;
    SetExtension(out, "ico");
    // Copy the offsets first: reading the images moves the cursor's chunk.
    uint32_t offsets[256];
    if (count > 256)
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (!head.U32(kDirectoryOffset + static_cast<size_t>(i) * kEntryBytes + kEntryOffsetOffset, &offsets[i]))
            return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        CByteSpan start;
        const EFetch got = cursor.Get(offsets[i], sizeof(kPngSignature), &start);
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        uint32_t headerBytes = 0;
        if (got != EFetch::kOk || !(start.Equals(0, kPngSignature, sizeof(kPngSignature)) ||
                                    (start.U32(0, &headerBytes) && headerBytes == kBitmapHeaderBytes)))
            return false;
    }
    FinishAt(cursor, size, out);
    return true;
}

} // namespace

extern const tagFormatPlugin g_IconFormat = {
    "FILE_TYPE_ICON", "icon", kSignature, sizeof(kSignature), false, CheckHeader, SizeFromHeader, Measure,
};
