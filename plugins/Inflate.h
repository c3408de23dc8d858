// InflateRaw: finds where a deflate stream ends by decoding it, for the gzip and zip walks.
#pragma once

#include "plugins/SourceCursor.h"

#include <cstdint>

/// What decoding a deflate stream found.
struct tagInflateResult {
    bool m_Valid = false;       ///< the bytes form a whole deflate stream
    uint64_t m_End = 0;         ///< the offset just past its last byte
    uint64_t m_OutputBytes = 0; ///< the decoded length
    uint32_t m_Crc = 0;         ///< CRC-32 of the decoded bytes
    uint8_t m_Start[512] = {};  ///< the first decoded bytes, for telling what the stream holds
    size_t m_StartBytes = 0;
};

/// Decodes the raw deflate stream at from to its final block. kOk with m_Valid false when the bytes
/// are not deflate data; kPastEnd when the source ends inside the stream.
[[nodiscard]] EFetch InflateRaw(CSourceCursor& cursor, uint64_t from, tagInflateResult* out);
