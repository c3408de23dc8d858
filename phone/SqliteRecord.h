// The pieces of the SQLite file format that the phone scanner decodes: the file header, varints,
// serial types and big-endian integers, each from a bounded span.
#pragma once

#include "platform/ByteSpan.h"

#include <cstddef>
#include <cstdint>

/// The length of the file header before page 1's b-tree header.
constexpr size_t kSqliteHeaderBytes = 100;

/// What the scanner takes from a database's file header.
struct tagSqliteHeader {
    uint32_t pageSize = 0;      ///< 512 to 65536, a power of two
    uint32_t usableSize = 0;    ///< the page size less the reserved bytes at the end of every page
    uint32_t textEncoding = 0;  ///< 1 UTF-8, 2 UTF-16le, 3 UTF-16be
    uint32_t declaredPages = 0; ///< the page count the header gives, 0 when it is not known to be valid
};

/// Reads the header; false when the bytes are too few or not a header of a database the scanner
/// can read (page size, leaf payload fraction, usable size).
bool ReadSqliteHeader(CByteSpan header, tagSqliteHeader* out);

/// Reads a varint of at most 9 bytes at offset of bytes: the number of bytes used, -1 when the
/// bytes end first, 10 when nine bytes all had their high bit set. Callers treat -1 and anything
/// above 9 as invalid.
int ReadSqliteVarint(CByteSpan bytes, size_t offset, uint64_t* value);

/// The value kind (EPhoneValueKind) and content length of a serial type.
void DecodeSerialType(uint64_t serialType, int32_t* kind, uint64_t* length);
