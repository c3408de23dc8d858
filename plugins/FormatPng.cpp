// PNG: a walk over the chunks from IHDR to IEND, each chunk's CRC checked.
#include "plugins/ByteOrder.h"
#include "plugins/FormatList.h"

#include <zlib.h>

namespace {

// Accepts a candidate by its IHDR fields and checksum, then finds its length by stepping from
// chunk to chunk until IEND. A chunk is length, type, data and CRC, so the next one starts length
// + 12 bytes further on. Running out of source marks the file incomplete, while a bad length, type
// or CRC rejects it.
constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

constexpr size_t kFirstChunk = 8;
constexpr uint32_t kIhdrLength = 13;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF; // chunk lengths are limited to 2^31 - 1

// Reads four bytes without looking at the span's size, so the caller must pass at least four.
bool IsChunkType(CByteSpan type) {
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t c = type.Data()[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Continues a running CRC that starts at 0, so a chunk fed in pieces gives the same value as in
// one call.
uint32_t Crc(uint32_t crc, CByteSpan bytes) {
    return static_cast<uint32_t>(crc32(crc, bytes.Data(), static_cast<uInt>(bytes.Size())));
}

bool CheckHeader(CByteSpan head) {
    // The first chunk is IHDR: width, height, bit depth, colour type, compression, filter, interlace.
    uint32_t length = 0, width = 0, height = 0, crc = 0;
    uint8_t depth = 0, colour = 0, compression = 0, filter = 0, interlace = 0;
    if (!ReadU32BE(head, kFirstChunk, &length) || length != kIhdrLength || !head.Equals(kFirstChunk + 4, "IHDR", 4) ||
        !ReadU32BE(head, 16, &width) || !ReadU32BE(head, 20, &height) || !head.U8(24, &depth) ||
        !head.U8(25, &colour) || !head.U8(26, &compression) || !head.U8(27, &filter) || !head.U8(28, &interlace) ||
        !ReadU32BE(head, 29, &crc))
        return false;
    if (width == 0 || height == 0 || width > kMaxChunkLength || height > kMaxChunkLength || compression != 0 ||
        filter != 0 || interlace > 1)
        return false;
    const bool depthFits = (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                           (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                           ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
    // The CRC covers the type and data but not the length: 17 bytes from 12, ending at 29 where
    // the stored value was read.
    return depthFits && Crc(0, head.Sub(12, 4 + kIhdrLength)) == crc;
}

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    SetExtension(out, "png");
    uint64_t pos = kFirstChunk;
    for (;;) {
        CByteSpan header;
        EFetch got = cursor.Get(pos, 8, &header);
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        if (got != EFetch::kOk)
            return false;
        uint32_t length = 0;
        if (!ReadU32BE(header, 0, &length) || length > kMaxChunkLength || !IsChunkType(header.Sub(4, 4)))
            return false;
        const bool end = header.Equals(4, "IEND", 4);
        if (end && length != 0)
            return false;
        uint32_t crc = Crc(0, header.Sub(4, 4));
        // The data, in pieces, into the CRC; then the stored CRC.
        uint64_t at = pos + 8;
        uint64_t left = length;
        // An empty chunk skips this loop with got still kOk from the header read, so its CRC is
        // fetched and compared as well.
        while (left > 0) {
            const size_t take = left < kMaxSourceRead ? static_cast<size_t>(left) : kMaxSourceRead;
            CByteSpan piece;
            got = cursor.Get(at, take, &piece);
            if (got != EFetch::kOk)
                break;
            crc = Crc(crc, piece);
            at += take;
            left -= take;
        }
        CByteSpan stored;
        if (got == EFetch::kOk)
            got = cursor.Get(at, 4, &stored);
        // Handles a shortfall in the data and in the stored CRC alike, because got keeps the first
        // failure.
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        uint32_t storedCrc = 0;
        if (got != EFetch::kOk || !ReadU32BE(stored, 0, &storedCrc) || storedCrc != crc)
            return false;
        // For IHDR at 8 the data ends at 8 + 8 + 13 = 29, and the next chunk starts at 33.
        pos = at + 4;
        if (end) {
            FinishAt(cursor, pos, out);
            return true;
        }
    }
}

} // namespace

extern const tagFormatPlugin g_PngFormat = {
    "FILE_TYPE_PNG", "png", kSignature, sizeof(kSignature), true, CheckHeader, nullptr, Measure,
};
