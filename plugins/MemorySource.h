// CMemorySource: a byte source over bytes already in memory (tests, fuzzing, small buffers).
#pragma once

#include "plugins/ByteSource.h"

/// The bytes of a span seen as a source whose end is the span's end.
class CMemorySource : public IByteSource {
public:
    explicit CMemorySource(CByteSpan bytes) : m_Bytes(bytes) {}
    uint64_t Size() const override { return m_Bytes.Size(); }
    [[nodiscard]] bool Read(uint64_t offset, size_t length, CByteSpan* out) override {
        if (offset >= m_Bytes.Size()) {
            *out = CByteSpan();
            return true;
        }
        const size_t at = static_cast<size_t>(offset);
        const size_t want = length < kMaxSourceRead ? length : kMaxSourceRead;
        const size_t left = m_Bytes.Size() - at;
        *out = m_Bytes.Sub(at, want < left ? want : left);
        return true;
    }

private:
    CByteSpan m_Bytes;
};
