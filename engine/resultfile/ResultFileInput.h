// CResultFileInput: sequential, bounded reads of a scan-result file from disk or from memory.
#pragma once

#include "platform/ByteSpan.h"
#include "platform/RawFile.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// Reads a scan-result file front to back through a buffer of its own. Every read is checked
/// against the file's size: a read or a skip that does not fit fails and consumes nothing.
class CResultFileInput {
public:
    /// Opens a file read-only; returns a Win32 error code.
    [[nodiscard]] uint32_t Open(const CString& path);
    /// Reads from bytes in memory (borrowed; they must outlive the reader).
    void OpenMemory(CByteSpan bytes);

    uint64_t Size() const { return m_Size; }
    uint64_t Position() const { return m_Position; }
    /// Bytes left after the position.
    uint64_t Remaining() const { return m_Size - m_Position; }

    /// Reads length bytes into out; false when fewer are left or the read fails.
    [[nodiscard]] bool Read(void* out, size_t length);
    [[nodiscard]] bool ReadU16(uint16_t* out);
    [[nodiscard]] bool ReadU32(uint32_t* out);
    [[nodiscard]] bool ReadU64(uint64_t* out);
    /// Moves past length bytes; false when fewer are left.
    [[nodiscard]] bool Skip(uint64_t length);

private:
    bool Fill(uint64_t offset);

    CRawFile m_File;
    CByteSpan m_Memory;
    bool m_FromMemory = false;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
    std::vector<uint8_t> m_Buffer; // bytes of the file from m_BufferStart
    uint64_t m_BufferStart = 0;
};
