// CSourceCursor: buffered reads of a byte source for the walks of the format plug-ins.
#pragma once

#include "plugins/ByteSource.h"

/// How a read of a candidate's bytes went.
enum class EFetch {
    kOk,      ///< the bytes are there
    kPastEnd, ///< they run past the end of the source: the file is cut there
    kFailed,  ///< the source could not be read
};

/// How a search through a candidate's bytes went.
enum class ESearch {
    kFound,
    kNotFound,  ///< not before the given limit
    kSourceEnd, ///< the source ended before the limit
    kFailed,
};

/// Serves small reads from the last chunk it fetched, so a walk over many small records costs one
/// source read per chunk. A span it returns stays valid until its next call.
class CSourceCursor {
public:
    explicit CSourceCursor(IByteSource& source) : m_Source(source), m_SourceSize(source.Size()) {}
    CSourceCursor(const CSourceCursor&) = delete;
    CSourceCursor& operator=(const CSourceCursor&) = delete;

    /// Bytes from the candidate's first byte to the end of the source.
    uint64_t Size() const { return m_SourceSize; }
    /// Whether length bytes at offset lie inside the source (overflow-safe).
    bool Fits(uint64_t offset, uint64_t length) const {
        return offset <= m_SourceSize && length <= m_SourceSize - offset;
    }
    /// Exactly length bytes (at most kMaxSourceRead) at offset.
    [[nodiscard]] EFetch Get(uint64_t offset, size_t length, CByteSpan* out);
    /// One byte at offset.
    [[nodiscard]] EFetch Byte(uint64_t offset, uint8_t* out);
    /// As many bytes at offset as one read gives (at least one, at most kMaxSourceRead): for scans.
    [[nodiscard]] EFetch Chunk(uint64_t offset, CByteSpan* out);
    /// The first occurrence of pattern (1 to 256 bytes) starting in [from, limit). With
    /// stopAtEmptyBlock, an empty block (see FirstEmptyBlock) before it ends the search: kNotFound.
    [[nodiscard]] ESearch Find(uint64_t from, uint64_t limit, CByteSpan pattern, uint64_t* at,
                               bool stopAtEmptyBlock = false);

private:
    [[nodiscard]] bool Fill(uint64_t offset, size_t length);

    IByteSource& m_Source;
    uint64_t m_SourceSize;
    uint64_t m_Base = 0;
    CByteSpan m_Span;
};

/// The first occurrence of pattern in span at or after from, or span.Size() when there is none.
size_t FindInSpan(CByteSpan span, size_t from, CByteSpan pattern);

/// The bytes of an empty block: all zero, and aligned to its size from the candidate's start.
constexpr uint64_t kEmptyBlockBytes = 4096;
/// Where the first empty block that lies wholly inside span[0, length) starts, span being the
/// candidate's bytes from offset pos; length when there is none. Files without a length of their own
/// (PDF, entries whose size follows them) end before such a block: a walk that meets one has left
/// the file, which was cut, for the empty space after it.
size_t FirstEmptyBlock(CByteSpan span, uint64_t pos, size_t length);
