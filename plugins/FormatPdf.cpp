// PDF: the file ends at the last "%%EOF" whose "startxref" points at a cross-reference inside the
// file, following incremental updates that were appended after an earlier end.
#include "plugins/FormatList.h"

#include <cstring>

// A PDF is text with binary streams and has no length field. The scan looks for "%%EOF" markers; a
// marker counts only when the "startxref" before it names an offset, inside the file, where a
// cross-reference table ("xref") or stream ("N G obj") begins. After a counted end the scan goes on
// only when an update follows at once; otherwise it stops at an empty block, at the start of another
// PDF, or after a long stretch without a single object, so a cut file does not drag the scan across
// the rest of the disk.

namespace {

constexpr uint8_t kSignature[] = {'%', 'P', 'D', 'F', '-'};

constexpr uint8_t kEofMarker[] = {'%', '%', 'E', 'O', 'F'};
constexpr uint8_t kStartXref[] = {'s', 't', 'a', 'r', 't', 'x', 'r', 'e', 'f'};
constexpr uint8_t kEndObj[] = {'e', 'n', 'd', 'o', 'b', 'j'};
constexpr size_t kOverlap = 16;             // longer than every keyword looked for
constexpr uint64_t kStartXrefLookBack = 1024;
constexpr uint64_t kSectorBytes = 512;      // another PDF starting at a sector ends it too
constexpr uint64_t kMaxQuietBytes = uint64_t{64} << 20; // so does this much without any "endobj"

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsSpace(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == 0; }

bool CheckHeader(CByteSpan head) {
    uint8_t major = 0, dot = 0, minor = 0;
    return head.U8(5, &major) && head.U8(6, &dot) && head.U8(7, &minor) && IsDigit(major) && dot == '.' &&
           IsDigit(minor);
}

// Skips white space from i; returns the first other position.
size_t SkipSpace(CByteSpan text, size_t i) {
    while (i < text.Size() && IsSpace(text.Data()[i]))
        ++i;
    return i;
}

// Reads decimal digits at i (at most 19, so the value fits).
bool ReadNumber(CByteSpan text, size_t* i, uint64_t* value) {
    uint64_t v = 0;
    size_t n = 0;
    while (*i < text.Size() && IsDigit(text.Data()[*i]) && n < 19) {
        v = v * 10 + (text.Data()[*i] - '0');
        ++*i;
        ++n;
    }
    if (n == 0 || (*i < text.Size() && IsDigit(text.Data()[*i])))
        return false;
    *value = v;
    return true;
}

// Whether a cross-reference section starts at text (a few white-space bytes before it tolerated):
// a table "xref", or an indirect object "N G obj" that holds a cross-reference stream.
bool IsXrefAt(CByteSpan text) {
    size_t i = 0;
    while (i < 4 && i < text.Size() && IsSpace(text.Data()[i]))
        ++i;
    if (text.Equals(i, "xref", 4))
        return true;
    uint64_t number = 0, generation = 0;
    if (!ReadNumber(text, &i, &number))
        return false;
    const size_t afterNumber = i;
    i = SkipSpace(text, i);
    if (i == afterNumber || !ReadNumber(text, &i, &generation))
        return false;
    const size_t afterGeneration = i;
    i = SkipSpace(text, i);
    return i != afterGeneration && text.Equals(i, "obj", 3);
}

// Whether the "%%EOF" at marker closes the file: the "startxref" before it names a cross-reference
// section that begins inside the file, before the "startxref" itself.
EFetch IsCountedEnd(CSourceCursor& cursor, uint64_t marker, bool* counted) {
    *counted = false;
    const uint64_t back = marker < kStartXrefLookBack ? marker : kStartXrefLookBack;
    CByteSpan before;
    EFetch got = cursor.Get(marker - back, static_cast<size_t>(back), &before);
    if (got != EFetch::kOk)
        return got;
    // The last "startxref" before the marker.
    size_t keyword = before.Size();
    for (size_t i = FindInSpan(before, 0, CByteSpan(kStartXref, sizeof(kStartXref))); i < before.Size();
         i = FindInSpan(before, i + 1, CByteSpan(kStartXref, sizeof(kStartXref))))
        keyword = i;
    if (keyword == before.Size())
        return EFetch::kOk;
    size_t i = SkipSpace(before, keyword + sizeof(kStartXref));
    uint64_t offset = 0;
    if (!ReadNumber(before, &i, &offset) || SkipSpace(before, i) != before.Size())
        return EFetch::kOk;
    const uint64_t keywordAt = marker - back + keyword;
    if (offset == 0 || offset >= keywordAt)
        return EFetch::kOk;
    CByteSpan target;
    const size_t length = keywordAt - offset < 64 ? static_cast<size_t>(keywordAt - offset) : 64;
    got = cursor.Get(offset, length, &target);
    if (got != EFetch::kOk)
        return got;
    *counted = IsXrefAt(target);
    return EFetch::kOk;
}

// Whether an incremental update starts at pos, right after a counted end.
bool UpdateFollows(CSourceCursor& cursor, uint64_t pos) {
    CByteSpan text;
    const uint64_t left = cursor.Size() - pos;
    if (cursor.Get(pos, static_cast<size_t>(left < 64 ? left : 64), &text) != EFetch::kOk)
        return false;
    return IsXrefAt(text);
}

// The first reason to stop in [0, length) of span, which starts at offset pos of the candidate: an
// empty block, or another PDF starting at a sector.
size_t FirstStop(CByteSpan span, uint64_t pos, size_t length) {
    const uint8_t* data = span.Data();
    size_t stop = FirstEmptyBlock(span, pos, length);
    uint64_t sector = (pos + kSectorBytes - 1) / kSectorBytes * kSectorBytes;
    if (sector == 0)
        sector = kSectorBytes;
    for (; sector - pos < stop; sector += kSectorBytes) {
        const size_t i = static_cast<size_t>(sector - pos);
        if (data[i] == '%' && span.Equals(i, kSignature, sizeof(kSignature)))
            return i;
    }
    return stop;
}

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    SetExtension(out, "pdf");
    uint64_t end = 0;        // the last counted end, 0 while there is none
    uint64_t lastObject = 0; // where an "endobj" was last seen
    uint64_t pos = sizeof(kSignature);
    for (;;) {
        CByteSpan chunk;
        const EFetch got = cursor.Chunk(pos, &chunk);
        if (got == EFetch::kPastEnd) {
            if (end != 0)
                FinishAt(cursor, end, out);
            else
                FinishIncomplete(cursor, out);
            return true;
        }
        if (got != EFetch::kOk)
            return false;
        // Keep an overlap so that a keyword across two chunks is seen whole, except at the source's end.
        const bool last = pos + chunk.Size() >= cursor.Size();
        if (!last && chunk.Size() <= kOverlap) {
            if (cursor.Get(pos, kOverlap + 1, &chunk) != EFetch::kOk)
                return false;
        }
        const size_t usable = last ? chunk.Size() : chunk.Size() - kOverlap;
        const size_t marker = FindInSpan(chunk.Sub(0, usable + (last ? 0 : sizeof(kEofMarker) - 1)), 0,
                                         CByteSpan(kEofMarker, sizeof(kEofMarker)));
        const size_t region = marker < usable ? marker : usable;
        const size_t stop = FirstStop(chunk, pos, region);
        if (FindInSpan(chunk.Sub(0, region + (last ? 0 : sizeof(kEndObj) - 1)), 0,
                       CByteSpan(kEndObj, sizeof(kEndObj))) < region)
            lastObject = pos + region;
        if (stop < region || pos + region - lastObject > kMaxQuietBytes) {
            if (end == 0)
                return false;
            FinishAt(cursor, end, out);
            return true;
        }
        if (marker >= usable) {
            pos += usable;
            continue;
        }
        const uint64_t markerAt = pos + marker;
        lastObject = markerAt;
        bool counted = false;
        if (IsCountedEnd(cursor, markerAt, &counted) == EFetch::kFailed)
            return false;
        pos = markerAt + sizeof(kEofMarker);
        if (!counted)
            continue;
        // The end of line after the marker belongs to the file.
        uint8_t c = 0;
        if (cursor.Byte(pos, &c) == EFetch::kOk && c == '\r')
            ++pos;
        if (cursor.Byte(pos, &c) == EFetch::kOk && c == '\n')
            ++pos;
        end = pos;
        if (!UpdateFollows(cursor, pos)) {
            FinishAt(cursor, end, out);
            return true;
        }
    }
}

} // namespace

extern const tagFormatPlugin g_PdfFormat = {
    "FILE_TYPE_PDF", "pdf", kSignature, sizeof(kSignature), true, CheckHeader, nullptr, Measure,
};
