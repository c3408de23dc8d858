// InflateRaw: finds where a deflate stream ends by decoding it, for the gzip and zip walks.
#pragma once

#include "plugins/SourceCursor.h"

#include <cstdint>

/// What decoding a deflate stream found.
struct tagInflateResult {
    bool m_Valid = false;       ///< the bytes form a whole deflate stream (or, bounded, its first blocks decode)
    bool m_Ended = false;       ///< the stream's final block was decoded: m_End is known
    uint64_t m_End = 0;         ///< the offset just past its last byte
    uint64_t m_OutputBytes = 0; ///< the decoded length
    uint32_t m_Crc = 0;         ///< CRC-32 of the decoded bytes, when asked for
    uint8_t m_Start[512] = {};  ///< the first decoded bytes, for telling what the stream holds
    size_t m_StartBytes = 0;
};

/// How much of a stream to decode.
struct tagInflateLimits {
    bool m_Crc = true; ///< compute the CRC-32 of the output (only a walk that checks it asks)
    /// Stop once this many bytes are decoded (0: decode to the end); a stream whose first blocks
    /// decode that far is m_Valid without being m_Ended.
    uint64_t m_MaxOutput = 0;
};

/// Decodes the raw deflate stream at from to its final block. kOk with m_Valid false when the bytes
/// are not deflate data; kPastEnd when the source ends inside the stream (before the bound).
[[nodiscard]] EFetch InflateRaw(CSourceCursor& cursor, uint64_t from, tagInflateResult* out,
                                const tagInflateLimits& limits = tagInflateLimits());
