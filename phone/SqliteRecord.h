// The pieces of the SQLite record format that the phone scanner decodes: varints, serial types and
// big-endian integers, each from a bounded span.
#pragma once

#include <cstddef>
#include <cstdint>

/// Reads a varint of at most 9 bytes from the size bytes at p: the number of bytes used, -1 when the
/// bytes end first, 10 when nine bytes all had their high bit set. Callers treat -1 and anything
/// above 9 as invalid.
int ReadSqliteVarint(const uint8_t* p, size_t size, uint64_t* value);

/// The value kind (EPhoneValueKind) and content length of a serial type.
void DecodeSerialType(uint64_t serialType, int32_t* kind, uint64_t* length);

/// A big-endian signed integer of 1 to 8 bytes, sign-extended.
int64_t ReadBigEndianSigned(const uint8_t* p, size_t bytes);

/// Big-endian unsigned 16 and 32-bit values.
inline uint32_t ReadBE16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
inline uint32_t ReadBE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
