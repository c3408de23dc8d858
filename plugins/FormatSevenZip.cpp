// 7z: the signature header names the offset and size of the archive's header at its end; both CRCs
// are checked.
#include "plugins/FormatList.h"

#include <zlib.h>

namespace {

constexpr uint8_t kSignature[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};

constexpr size_t kSignatureHeaderBytes = 32;
constexpr size_t kMajorVersionOffset = 6;
constexpr size_t kStartCrcOffset = 8;        // u32 CRC-32 of the 20 bytes that follow it
constexpr size_t kNextOffsetOffset = 12;     // u64 from the end of the signature header
constexpr size_t kNextSizeOffset = 20;       // u64
constexpr size_t kNextCrcOffset = 28;        // u32
constexpr uint8_t kHeaderId = 0x01;
constexpr uint8_t kEncodedHeaderId = 0x17;
constexpr uint64_t kMaxNextHeader = uint64_t{1} << 30;

uint64_t SizeFromHeader(CByteSpan head) {
    uint8_t major = 0;
    uint32_t startCrc = 0;
    uint64_t nextOffset = 0, nextSize = 0, size = 0;
    if (!head.Equals(0, kSignature, sizeof(kSignature)) || !head.U8(kMajorVersionOffset, &major) || major != 0 ||
        !head.U32(kStartCrcOffset, &startCrc) || !head.U64(kNextOffsetOffset, &nextOffset) ||
        !head.U64(kNextSizeOffset, &nextSize) || !head.Has(0, kSignatureHeaderBytes))
        return 0;
    if (crc32(0, head.Data() + kNextOffsetOffset, 20) != startCrc || nextSize == 0 || nextSize > kMaxNextHeader)
        return 0;
    if (!CheckedAdd(kSignatureHeaderBytes, nextOffset, &size) || !CheckedAdd(size, nextSize, &size))
        return 0;
    return size;
}

bool CheckHeader(CByteSpan head) { return SizeFromHeader(head) != 0; }

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    CByteSpan head;
    if (cursor.Get(0, kSignatureHeaderBytes, &head) != EFetch::kOk)
        return false;
    const uint64_t size = SizeFromHeader(head);
    uint64_t nextOffset = 0, nextSize = 0;
    uint32_t nextCrc = 0;
    if (size == 0 || !head.U64(kNextOffsetOffset, &nextOffset) || !head.U64(kNextSizeOffset, &nextSize) ||
        !head.U32(kNextCrcOffset, &nextCrc))
        return false;
    SetExtension(out, "7z");
    // The end header: its CRC, and its first byte says it is a header or an encoded one.
    uint64_t pos = kSignatureHeaderBytes + nextOffset;
    uint64_t left = nextSize;
    uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    uint8_t id = 0;
    EFetch got = cursor.Byte(pos, &id);
    while (got == EFetch::kOk && left > 0) {
        const size_t take = left < kMaxSourceRead ? static_cast<size_t>(left) : kMaxSourceRead;
        CByteSpan piece;
        got = cursor.Get(pos, take, &piece);
        if (got == EFetch::kOk) {
            crc = static_cast<uint32_t>(crc32(crc, piece.Data(), static_cast<uInt>(piece.Size())));
            pos += take;
            left -= take;
        }
    }
    if (got == EFetch::kPastEnd) {
        FinishIncomplete(cursor, out);
        return true;
    }
    if (got != EFetch::kOk || crc != nextCrc || (id != kHeaderId && id != kEncodedHeaderId))
        return false;
    FinishAt(cursor, size, out);
    return true;
}

} // namespace

extern const tagFormatPlugin g_SevenZipFormat = {
    "FILE_TYPE_7Z", "7z", kSignature, sizeof(kSignature), true, CheckHeader, SizeFromHeader, Measure,
};
