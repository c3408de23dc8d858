// gzip: the member header, the deflate stream decoded to its end, then the trailer's CRC and length
// checked; members that follow one another are one file.
#include "plugins/FormatList.h"
#include "plugins/Inflate.h"

namespace {

constexpr uint8_t kSignature[] = {0x1F, 0x8B, 0x08}; // magic and the deflate method

constexpr size_t kFlagsOffset = 3;
constexpr size_t kFixedHeaderBytes = 10;
constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
constexpr uint8_t kFlagReserved = 0xE0;
constexpr uint64_t kMaxHeaderText = 64 * 1024; // a name or comment longer than this is not a header
constexpr uint64_t kTrailerBytes = 8;          // CRC-32 and length modulo 2^32 of the decoded data
constexpr size_t kTarMagicOffset = 257;
constexpr uint64_t kSectorBytes = 512;

bool CheckHeader(CByteSpan head) {
    uint8_t flags = 0, extraFlags = 0;
    return head.U8(kFlagsOffset, &flags) && (flags & kFlagReserved) == 0 && head.U8(8, &extraFlags) &&
           (extraFlags == 0 || extraFlags == 2 || extraFlags == 4);
}

// Steps over a NUL-terminated text of the header.
EFetch SkipText(CSourceCursor& cursor, uint64_t* pos, bool* valid) {
    static constexpr uint8_t kNul[] = {0};
    uint64_t at = 0;
    const ESearch found = cursor.Find(*pos, *pos + kMaxHeaderText, CByteSpan(kNul, 1), &at);
    if (found == ESearch::kFound) {
        *pos = at + 1;
        return EFetch::kOk;
    }
    *valid = false;
    return found == ESearch::kSourceEnd ? EFetch::kPastEnd : found == ESearch::kFailed ? EFetch::kFailed : EFetch::kOk;
}

// One member at start: its end, and whether it is whole and checks.
EFetch MeasureMember(CSourceCursor& cursor, uint64_t start, uint64_t* end, bool* valid, bool* tar) {
    *valid = false;
    CByteSpan header;
    EFetch got = cursor.Get(start, kFixedHeaderBytes, &header);
    if (got != EFetch::kOk)
        return got;
    uint8_t flags = 0;
    if (!header.Equals(0, kSignature, sizeof(kSignature)) || !header.U8(kFlagsOffset, &flags) ||
        (flags & kFlagReserved) != 0)
        return EFetch::kOk;
    uint64_t pos = start + kFixedHeaderBytes;
    if (flags & kFlagExtra) {
        CByteSpan field;
        got = cursor.Get(pos, 2, &field);
        uint16_t length = 0;
        if (got != EFetch::kOk || !field.U16(0, &length))
            return got;
        pos += 2 + static_cast<uint64_t>(length);
    }
    bool textValid = true;
    if ((flags & kFlagName) && (got = SkipText(cursor, &pos, &textValid)) != EFetch::kOk)
        return got;
    if ((flags & kFlagComment) && textValid && (got = SkipText(cursor, &pos, &textValid)) != EFetch::kOk)
        return got;
    if (!textValid)
        return EFetch::kOk;
    if (flags & kFlagHeaderCrc)
        pos += 2;
    tagInflateResult inflated;
    got = InflateRaw(cursor, pos, &inflated);
    if (got != EFetch::kOk || !inflated.m_Valid)
        return got;
    CByteSpan trailer;
    got = cursor.Get(inflated.m_End, kTrailerBytes, &trailer);
    if (got != EFetch::kOk)
        return got;
    uint32_t crc = 0, length = 0;
    if (!trailer.U32(0, &crc) || !trailer.U32(4, &length) || crc != inflated.m_Crc ||
        length != static_cast<uint32_t>(inflated.m_OutputBytes))
        return EFetch::kOk;
    *tar = CByteSpan(inflated.m_Start, inflated.m_StartBytes).Equals(kTarMagicOffset, "ustar", 5);
    *end = inflated.m_End + kTrailerBytes;
    *valid = true;
    return EFetch::kOk;
}

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    uint64_t end = 0;
    bool valid = false, tar = false;
    const EFetch got = MeasureMember(cursor, 0, &end, &valid, &tar);
    if (got == EFetch::kPastEnd) {
        SetExtension(out, "gz");
        FinishIncomplete(cursor, out);
        return true;
    }
    if (got != EFetch::kOk || !valid)
        return false;
    SetExtension(out, tar ? "tgz" : "gz");
    // A member that follows at once belongs to the same file (concatenated gzip files decode as
    // one), so it must be whole. A member that starts at a sector boundary may as well be the next
    // file on the disk: it is left to be found there on its own.
    for (;;) {
        CByteSpan next;
        if (end % kSectorBytes == 0 || cursor.Get(end, sizeof(kSignature), &next) != EFetch::kOk ||
            !next.Equals(0, kSignature, sizeof(kSignature)))
            break;
        uint64_t nextEnd = 0;
        bool nextValid = false, nextTar = false;
        const EFetch nextGot = MeasureMember(cursor, end, &nextEnd, &nextValid, &nextTar);
        if (nextGot == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        if (nextGot != EFetch::kOk || !nextValid)
            return false;
        end = nextEnd;
    }
    FinishAt(cursor, end, out);
    return true;
}

} // namespace

extern const tagFormatPlugin g_GzipFormat = {
    "FILE_TYPE_GZIP", "gzip", kSignature, sizeof(kSignature), true, CheckHeader, nullptr, Measure,
};
