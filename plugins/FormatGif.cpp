// GIF: a walk over the blocks after the screen descriptor (extensions and images) to the trailer.
#include "plugins/FormatList.h"

namespace {

constexpr uint8_t kSignature[] = {'G', 'I', 'F', '8'};

constexpr size_t kScreenDescriptorEnd = 13; // "GIF89a", width, height, flags, background, aspect
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImage = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kColourTableFlag = 0x80;

uint64_t ColourTableBytes(uint8_t flags) { return (flags & kColourTableFlag) ? 3ull << ((flags & 7) + 1) : 0; }

bool CheckHeader(CByteSpan head) {
    uint16_t width = 0, height = 0;
    return (head.Equals(0, "GIF87a", 6) || head.Equals(0, "GIF89a", 6)) && head.U16(6, &width) &&
           head.U16(8, &height) && head.Has(0, kScreenDescriptorEnd);
}

// Steps over a chain of data sub-blocks (a length byte, then that many bytes) up to its empty block.
EFetch SkipSubBlocks(CSourceCursor& cursor, uint64_t* pos) {
    for (;;) {
        uint8_t length = 0;
        const EFetch got = cursor.Byte(*pos, &length);
        if (got != EFetch::kOk)
            return got;
        *pos += 1 + static_cast<uint64_t>(length);
        if (length == 0)
            return EFetch::kOk;
    }
}

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    SetExtension(out, "gif");
    uint8_t flags = 0;
    if (cursor.Byte(10, &flags) != EFetch::kOk)
        return false;
    uint64_t pos = kScreenDescriptorEnd + ColourTableBytes(flags);
    bool image = false;
    for (;;) {
        uint8_t block = 0;
        EFetch got = cursor.Byte(pos, &block);
        if (got == EFetch::kOk) {
            if (block == kTrailer) {
                if (!image)
                    return false;
                FinishAt(cursor, pos + 1, out);
                return true;
            }
            if (block == kExtension) {
                pos += 2; // the introducer and the label
                got = SkipSubBlocks(cursor, &pos);
            } else if (block == kImage) {
                // Image descriptor: left, top, width, height, flags; then the colour table and the
                // LZW minimum code size.
                CByteSpan descriptor;
                got = cursor.Get(pos, 10, &descriptor);
                uint8_t imageFlags = 0;
                if (got == EFetch::kOk && !descriptor.U8(9, &imageFlags))
                    return false;
                pos += 10 + ColourTableBytes(imageFlags);
                uint8_t codeSize = 0;
                if (got == EFetch::kOk)
                    got = cursor.Byte(pos, &codeSize);
                if (got == EFetch::kOk && (codeSize < 1 || codeSize > 11))
                    return false;
                pos += 1;
                if (got == EFetch::kOk)
                    got = SkipSubBlocks(cursor, &pos);
                image = true;
            } else {
                return false;
            }
        }
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        if (got != EFetch::kOk)
            return false;
    }
}

} // namespace

extern const tagFormatPlugin g_GifFormat = {
    "FILE_TYPE_GIF", "gif", kSignature, sizeof(kSignature), true, CheckHeader, nullptr, Measure,
};
