// CSourceCursor: buffered reads of a byte source for the walks of the format plug-ins.
#include "plugins/SourceCursor.h"

#include <cstring>

// Returns the index of the first match at or after from, or span.Size() when there is none, so
// callers test the result against Size(). An empty pattern counts as not found.
size_t FindInSpan(CByteSpan span, size_t from, CByteSpan pattern) {
    const size_t n = pattern.Size();
    if (n == 0 || from > span.Size() || span.Size() - from < n)
        return span.Size();
    const uint8_t* data = span.Data();
    const uint8_t first = pattern.Data()[0];
    size_t i = from;
    const size_t last = span.Size() - n; // the last position where the pattern still fits
    while (i <= last) {
        // The count ends at last, which keeps the memcmp below inside the span: with 10 bytes and
        // a 4-byte pattern, last is 6 and 7 positions are scanned from 0.
        const void* hit = std::memchr(data + i, first, last - i + 1);
        if (!hit)
            break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
        if (std::memcmp(data + i, pattern.Data(), n) == 0)
            return i;
        ++i;
    }
    return span.Size();
}

size_t FirstEmptyBlock(CByteSpan span, uint64_t pos, size_t length) {
    static const uint8_t kZero[kEmptyBlockBytes] = {};
    if (length > span.Size())
        length = span.Size();
    const uint8_t* data = span.Data();
    // Blocks are aligned to the source offset pos, not to the span's start: if blocks were 512
    // bytes, pos 1000 would give offset 1024, index 24. A block cut short by length is not tested.
    for (uint64_t block = (pos + kEmptyBlockBytes - 1) / kEmptyBlockBytes * kEmptyBlockBytes;
         block - pos < length && length - (block - pos) >= kEmptyBlockBytes; block += kEmptyBlockBytes) {
        const size_t i = static_cast<size_t>(block - pos);
        if (data[i] == 0 && std::memcmp(data + i, kZero, kEmptyBlockBytes) == 0)
            return i;
    }
    return length;
}

bool CSourceCursor::Fill(uint64_t offset, size_t length) {
    CByteSpan span;
    if (!m_Source.Read(offset, length, &span)) {
        // A failed read may have reused the old span's memory, so Get and Chunk must not serve
        // from it again.
        m_Span = CByteSpan();
        return false;
    }
    m_Base = offset;
    m_Span = span;
    return true;
}

EFetch CSourceCursor::Get(uint64_t offset, size_t length, CByteSpan* out) {
    if (length > kMaxSourceRead)
        return EFetch::kFailed;
    if (!Fits(offset, length))
        return EFetch::kPastEnd;
    if (offset >= m_Base && offset - m_Base <= m_Span.Size() && length <= m_Span.Size() - (offset - m_Base)) {
        *out = m_Span.Sub(static_cast<size_t>(offset - m_Base), length);
        return EFetch::kOk;
    }
    // Reading ahead of the requested length lets the small reads that follow be served from
    // m_Span.
    if (!Fill(offset, kMaxSourceRead))
        return EFetch::kFailed;
    if (m_Span.Size() < length)
        return EFetch::kFailed; // the source promised these bytes and did not deliver them
    *out = m_Span.Sub(0, length);
    return EFetch::kOk;
}

EFetch CSourceCursor::Byte(uint64_t offset, uint8_t* out) {
    CByteSpan one;
    const EFetch got = Get(offset, 1, &one);
    if (got == EFetch::kOk)
        *out = one.Data()[0];
    return got;
}

EFetch CSourceCursor::Chunk(uint64_t offset, CByteSpan* out) {
    if (offset >= m_SourceSize)
        return EFetch::kPastEnd;
    if (offset >= m_Base && offset - m_Base < m_Span.Size()) {
        *out = m_Span.From(static_cast<size_t>(offset - m_Base));
        return EFetch::kOk;
    }
    if (!Fill(offset, kMaxSourceRead) || m_Span.Empty())
        return EFetch::kFailed;
    *out = m_Span;
    return EFetch::kOk;
}

ESearch CSourceCursor::Find(uint64_t from, uint64_t limit, CByteSpan pattern, uint64_t* at, bool stopAtEmptyBlock) {
    const size_t n = pattern.Size();
    if (n == 0 || n > 256)
        return ESearch::kNotFound;
    uint64_t pos = from;
    while (pos < limit) {
        if (!Fits(pos, n))
            return ESearch::kSourceEnd;
        // Take a chunk that holds at least the pattern, so a match across two chunks is seen.
        CByteSpan chunk;
        const EFetch got = Chunk(pos, &chunk);
        if (got != EFetch::kOk)
            return got == EFetch::kPastEnd ? ESearch::kSourceEnd : ESearch::kFailed;
        // Near the end of the buffered span Chunk can return fewer than n bytes; Get then refills
        // from pos and yields exactly n.
        if (chunk.Size() < n && Get(pos, n, &chunk) != EFetch::kOk)
            return ESearch::kFailed;
        const size_t i = FindInSpan(chunk, 0, pattern);
        // Only the bytes before the match are checked, or the whole chunk when there is none, so
        // an empty block after a match does not hide it.
        if (stopAtEmptyBlock && FirstEmptyBlock(chunk, pos, i) < i)
            return ESearch::kNotFound;
        if (i < chunk.Size()) {
            // The limit bounds where a match starts; its bytes may run past it.
            if (pos + i >= limit)
                return ESearch::kNotFound;
            *at = pos + i;
            return ESearch::kFound;
        }
        // Steps back n - 1 bytes to catch a match across chunks: 100 bytes and a 4-byte pattern
        // advance pos by 97. As the chunk holds at least n bytes, pos always grows.
        pos += chunk.Size() - n + 1;
    }
    return ESearch::kNotFound;
}
