// IDiskSource: the bytes of a whole disk as the partition-table reader reads them.
#pragma once

#include <cstdint>

/// A read-only, positional source of disk bytes: a drive or image through the platform, or bytes
/// in memory for tests and fuzzing.
class IDiskSource {
public:
    virtual ~IDiskSource() = default;
    /// Reads up to length bytes at offset; *done receives the count. Returns 0 or a Win32 error code.
    [[nodiscard]] virtual uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length,
                                          uint32_t* done) const = 0;
    /// The size in bytes; returns 0 or a Win32 error code (some drives cannot tell).
    [[nodiscard]] virtual uint32_t GetSize(uint64_t* size) const = 0;
};
