// JPEG: a marker walk from SOI through every scan's entropy-coded data to the EOI that ends the image.
#include "plugins/ByteOrder.h"
#include "plugins/FormatList.h"

#include <cstring>

// The walk follows segment lengths, so an EXIF thumbnail inside APP1 (a whole JPEG with its own EOI)
// is stepped over, and the image ends at the EOI that follows its last scan.

namespace {

constexpr uint8_t kSignature[] = {0xFF, 0xD8, 0xFF}; // SOI and the lead byte of the first marker

constexpr uint8_t kDht = 0xC4;
constexpr uint8_t kJpgReserved = 0xC8;
constexpr uint8_t kDac = 0xCC;
constexpr uint8_t kRst0 = 0xD0;
constexpr uint8_t kRst7 = 0xD7;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kSos = 0xDA;
constexpr uint8_t kTem = 0x01;

// Entropy-coded data of a real image holds no run of zero bytes this long: a scan that runs into one
// belongs to a file that was cut, followed by empty space.
constexpr uint64_t kMaxZeroRun = uint64_t{2} << 20;
// Fill bytes before a marker: the standard allows any number, writers use a handful; erased flash
// (all 0xFF) must not keep the walk going.
constexpr uint64_t kMaxFillBytes = 4096;

bool IsSegmentMarker(uint8_t m) {
    return (m >= 0xC0 && m <= 0xCF && m != kJpgReserved) || (m >= 0xDA && m <= 0xDF) || (m >= 0xE0 && m <= 0xEF) ||
           m == 0xFE;
}

bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != kDht && m != kJpgReserved && m != kDac; }

bool CheckHeader(CByteSpan head) {
    uint8_t marker = 0;
    uint16_t length = 0;
    if (!head.U8(3, &marker) || !ReadU16BE(head, 4, &length))
        return false;
    return IsSegmentMarker(marker) && marker != kSos && length >= 2;
}

// Where the entropy-coded data that starts at from ends: the 0xFF of the next marker that is neither
// a stuffed zero nor a restart marker.
EFetch SkipEntropyData(CSourceCursor& cursor, uint64_t from, uint64_t* markerAt, bool* zeroRun) {
    uint64_t pos = from;
    uint64_t lastNonZero = from;
    for (;;) {
        CByteSpan chunk;
        const EFetch got = cursor.Chunk(pos, &chunk);
        if (got != EFetch::kOk)
            return got;
        const uint8_t* data = chunk.Data();
        const void* ff = std::memchr(data, 0xFF, chunk.Size());
        const size_t piece = ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - data) : chunk.Size();
        size_t k = piece;
        while (k > 0 && data[k - 1] == 0)
            --k;
        if (k > 0)
            lastNonZero = pos + k - 1;
        if (pos + piece - lastNonZero > kMaxZeroRun) {
            *zeroRun = true;
            return EFetch::kOk;
        }
        if (!ff) {
            pos += chunk.Size();
            continue;
        }
        const uint64_t at = pos + piece;
        lastNonZero = at;
        uint8_t next = 0;
        const EFetch nextGot = cursor.Byte(at + 1, &next);
        if (nextGot != EFetch::kOk)
            return nextGot;
        if (next == 0x00 || (next >= kRst0 && next <= kRst7)) {
            pos = at + 2;
            continue;
        }
        *markerAt = at;
        return EFetch::kOk;
    }
}

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    SetExtension(out, "jpg");
    bool frame = false;
    bool scanned = false;
    uint8_t components = 0;
    uint64_t pos = 2;
    for (;;) {
        uint8_t lead = 0;
        EFetch got = cursor.Byte(pos, &lead);
        if (got == EFetch::kOk && lead != 0xFF)
            return false;
        uint8_t marker = 0xFF;
        uint64_t fill = 0;
        while (got == EFetch::kOk && marker == 0xFF) {
            ++pos;
            if (++fill > kMaxFillBytes)
                return false;
            got = cursor.Byte(pos, &marker);
        }
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        if (got != EFetch::kOk)
            return false;
        ++pos; // past the marker byte
        if (marker == kEoi) {
            if (!frame || !scanned)
                return false;
            FinishAt(cursor, pos, out);
            return true;
        }
        if ((marker >= kRst0 && marker <= kRst7) || marker == kTem)
            continue;
        if (!IsSegmentMarker(marker))
            return false;

        // A segment: a 16-bit length that counts itself, then its fields.
        CByteSpan fields;
        got = cursor.Get(pos, 2, &fields);
        uint16_t length = 0;
        if (got == EFetch::kOk && (!ReadU16BE(fields, 0, &length) || length < 2))
            return false;
        if (got == EFetch::kOk && (IsFrameMarker(marker) || marker == kSos))
            got = cursor.Get(pos, length, &fields);
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        if (got != EFetch::kOk)
            return false;
        const uint64_t segmentEnd = pos + length;

        if (IsFrameMarker(marker)) {
            // Frame header: precision, height, width, component count, three bytes per component.
            uint8_t count = 0;
            uint16_t width = 0;
            if (!fields.U8(7, &count) || !ReadU16BE(fields, 5, &width) || count < 1 || count > 4 ||
                length != 8 + 3 * count || width == 0)
                return false;
            frame = true;
            components = count;
            pos = segmentEnd;
            continue;
        }
        if (marker == kSos) {
            // Scan header: component count, two bytes per component, three bytes of spectral selection.
            uint8_t count = 0;
            if (!frame || !fields.U8(2, &count) || count < 1 || count > components || length != 6 + 2 * count)
                return false;
            uint64_t markerAt = 0;
            bool zeroRun = false;
            got = SkipEntropyData(cursor, segmentEnd, &markerAt, &zeroRun);
            if (got == EFetch::kPastEnd) {
                FinishIncomplete(cursor, out);
                return true;
            }
            if (got != EFetch::kOk || zeroRun)
                return false;
            scanned = true;
            pos = markerAt;
            continue;
        }
        pos = segmentEnd;
    }
}

} // namespace

extern const tagFormatPlugin g_JpgFormat = {
    "FILE_TYPE_JPG", "jpg", kSignature, sizeof(kSignature), true, CheckHeader, nullptr, Measure,
};
