// IByteSource: the bytes of one candidate file, from its first byte to the end of the source.
#pragma once

#include "platform/ByteSpan.h"

#include <cstdint>

/// The largest read a source serves in one piece.
constexpr size_t kMaxSourceRead = size_t{1} << 20;

/// The bytes a format plug-in analyses. Offsets count from the candidate's first byte; the source
/// ends where the disk, volume or image ends, so a file cut by that end can be told from one that
/// is merely followed by other data.
class IByteSource {
public:
    virtual ~IByteSource() = default;
    /// Bytes from the candidate's first byte to the end of the source.
    virtual uint64_t Size() const = 0;
    /// Up to length bytes (at most kMaxSourceRead) at offset: all of them unless the source ends
    /// first, none at or past its end. The span stays valid until the next Read. False when the
    /// source could not be read there.
    [[nodiscard]] virtual bool Read(uint64_t offset, size_t length, CByteSpan* out) = 0;
};
