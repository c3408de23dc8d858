// Big-endian reads from bounded spans, for the formats that store their numbers that way: the
// span's own readers under the names the format code uses.
#pragma once

#include "platform/ByteSpan.h"

[[nodiscard]] inline bool ReadU16BE(CByteSpan span, size_t offset, uint16_t* out) { return span.U16BE(offset, out); }

[[nodiscard]] inline bool ReadU32BE(CByteSpan span, size_t offset, uint32_t* out) { return span.U32BE(offset, out); }
