// IRecoverSink: where a recoverer puts the bytes of a file, an output file or memory.
#pragma once

#include <cstdint>

/// Receives a recovered file's bytes in order. A write that fails ends the copy.
class IRecoverSink {
public:
    virtual ~IRecoverSink() = default;
    /// Takes length bytes; false when they could not be stored (a full disk, no memory).
    [[nodiscard]] virtual bool Write(const uint8_t* data, uint32_t length) = 0;
};
