// Big-endian reads from bounded spans, for the formats that store their numbers that way.
#pragma once

#include "platform/ByteSpan.h"

[[nodiscard]] inline bool ReadU16BE(CByteSpan span, size_t offset, uint16_t* out) {
    if (!span.Has(offset, 2))
        return false;
    const uint8_t* p = span.Data() + offset;
    *out = static_cast<uint16_t>((p[0] << 8) | p[1]);
    return true;
}

[[nodiscard]] inline bool ReadU32BE(CByteSpan span, size_t offset, uint32_t* out) {
    if (!span.Has(offset, 4))
        return false;
    const uint8_t* p = span.Data() + offset;
    *out = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
    return true;
}
