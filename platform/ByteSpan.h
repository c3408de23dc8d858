// CByteSpan and CByteCursor: bounded little- and big-endian reads of on-disk and in-file records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/// A view of bytes with its length. Every read is checked against the length; a read that does
/// not fit fails instead of touching memory past the end.
class CByteSpan {
public:
    CByteSpan() = default;
    CByteSpan(const uint8_t* data, size_t size) : m_Data(data), m_Size(data ? size : 0) {}
    CByteSpan(const void* data, size_t size) : CByteSpan(static_cast<const uint8_t*>(data), size) {}

    const uint8_t* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }
    bool Empty() const { return m_Size == 0; }
    /// Whether length bytes at offset lie inside the span (overflow-safe).
    bool Has(size_t offset, size_t length) const { return offset <= m_Size && length <= m_Size - offset; }
    /// The bytes at offset, or an empty span when they do not fit.
    CByteSpan Sub(size_t offset, size_t length) const {
        return Has(offset, length) ? CByteSpan(m_Data + offset, length) : CByteSpan();
    }
    /// The bytes from offset to the end, or an empty span.
    CByteSpan From(size_t offset) const { return offset <= m_Size ? CByteSpan(m_Data + offset, m_Size - offset) : CByteSpan(); }

    [[nodiscard]] bool U8(size_t offset, uint8_t* out) const {
        if (!Has(offset, 1))
            return false;
        *out = m_Data[offset];
        return true;
    }
    [[nodiscard]] bool U16(size_t offset, uint16_t* out) const {
        if (!Has(offset, 2))
            return false;
        *out = static_cast<uint16_t>(m_Data[offset] | (m_Data[offset + 1] << 8));
        return true;
    }
    [[nodiscard]] bool U32(size_t offset, uint32_t* out) const {
        if (!Has(offset, 4))
            return false;
        *out = LoadU32(m_Data + offset);
        return true;
    }
    [[nodiscard]] bool U64(size_t offset, uint64_t* out) const {
        if (!Has(offset, 8))
            return false;
        *out = LoadU32(m_Data + offset) | (static_cast<uint64_t>(LoadU32(m_Data + offset + 4)) << 32);
        return true;
    }
    /// Reads length bytes (1 to 8) as an unsigned little-endian number.
    [[nodiscard]] bool UVar(size_t offset, size_t length, uint64_t* out) const {
        if (length == 0 || length > 8 || !Has(offset, length))
            return false;
        uint64_t v = 0;
        for (size_t i = 0; i < length; ++i)
            v |= static_cast<uint64_t>(m_Data[offset + i]) << (8 * i);
        *out = v;
        return true;
    }
    /// Reads length bytes (1 to 8) as a signed little-endian number (sign-extended).
    [[nodiscard]] bool SVar(size_t offset, size_t length, int64_t* out) const {
        uint64_t v = 0;
        if (!UVar(offset, length, &v))
            return false;
        if (length < 8 && (v & (uint64_t{1} << (length * 8 - 1))))
            v |= ~uint64_t{0} << (length * 8);
        *out = static_cast<int64_t>(v);
        return true;
    }
    /// Big-endian reads, for the formats that store their numbers that way.
    [[nodiscard]] bool U16BE(size_t offset, uint16_t* out) const {
        if (!Has(offset, 2))
            return false;
        *out = static_cast<uint16_t>((m_Data[offset] << 8) | m_Data[offset + 1]);
        return true;
    }
    [[nodiscard]] bool U32BE(size_t offset, uint32_t* out) const {
        uint64_t v = 0;
        if (!UVarBE(offset, 4, &v))
            return false;
        *out = static_cast<uint32_t>(v);
        return true;
    }
    /// Reads length bytes (1 to 8) as an unsigned big-endian number.
    [[nodiscard]] bool UVarBE(size_t offset, size_t length, uint64_t* out) const {
        if (length == 0 || length > 8 || !Has(offset, length))
            return false;
        uint64_t v = 0;
        for (size_t i = 0; i < length; ++i)
            v = (v << 8) | m_Data[offset + i];
        *out = v;
        return true;
    }
    /// Reads length bytes (1 to 8) as a signed big-endian number (sign-extended).
    [[nodiscard]] bool SVarBE(size_t offset, size_t length, int64_t* out) const {
        uint64_t v = 0;
        if (!UVarBE(offset, length, &v))
            return false;
        if (length < 8 && (v & (uint64_t{1} << (length * 8 - 1))))
            v |= ~uint64_t{0} << (length * 8);
        *out = static_cast<int64_t>(v);
        return true;
    }
    /// Copies length bytes at offset into out.
    [[nodiscard]] bool Copy(size_t offset, void* out, size_t length) const {
        if (!Has(offset, length))
            return false;
        if (length)
            std::memcpy(out, m_Data + offset, length);
        return true;
    }
    /// Whether the bytes at offset equal the given ones.
    bool Equals(size_t offset, const void* bytes, size_t length) const {
        return Has(offset, length) && (length == 0 || std::memcmp(m_Data + offset, bytes, length) == 0);
    }

    /// Unchecked little-endian loads for callers that checked the bounds once.
    static uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static uint32_t LoadU32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
    static uint64_t LoadU64(const uint8_t* p) { return LoadU32(p) | (static_cast<uint64_t>(LoadU32(p + 4)) << 32); }

private:
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};

/// A read position over a span for variable layouts (attributes, runs, entries): each read advances
/// and fails past the end, after which every further read fails too.
class CByteCursor {
public:
    explicit CByteCursor(CByteSpan span, size_t position = 0) : m_Span(span), m_Pos(position), m_Ok(position <= span.Size()) {}
    size_t Position() const { return m_Pos; }
    size_t Remaining() const { return m_Ok ? m_Span.Size() - m_Pos : 0; }
    bool Ok() const { return m_Ok; }
    [[nodiscard]] bool Skip(size_t n) {
        if (!m_Ok || !m_Span.Has(m_Pos, n))
            return m_Ok = false;
        m_Pos += n;
        return true;
    }
    [[nodiscard]] bool U8(uint8_t* out) { return Step(m_Span.U8(m_Pos, out), 1); }
    [[nodiscard]] bool U16(uint16_t* out) { return Step(m_Span.U16(m_Pos, out), 2); }
    [[nodiscard]] bool U32(uint32_t* out) { return Step(m_Span.U32(m_Pos, out), 4); }
    [[nodiscard]] bool U64(uint64_t* out) { return Step(m_Span.U64(m_Pos, out), 8); }
    [[nodiscard]] bool UVar(size_t n, uint64_t* out) { return Step(m_Span.UVar(m_Pos, n, out), n); }
    [[nodiscard]] bool SVar(size_t n, int64_t* out) { return Step(m_Span.SVar(m_Pos, n, out), n); }

private:
    bool Step(bool ok, size_t n) {
        if (!m_Ok || !ok)
            return m_Ok = false;
        m_Pos += n;
        return true;
    }
    CByteSpan m_Span;
    size_t m_Pos;
    bool m_Ok;
};

/// Checked arithmetic for sizes derived from disk values.
[[nodiscard]] inline bool CheckedMul(uint64_t a, uint64_t b, uint64_t* out) {
    if (a != 0 && b > UINT64_MAX / a)
        return false;
    *out = a * b;
    return true;
}
[[nodiscard]] inline bool CheckedAdd(uint64_t a, uint64_t b, uint64_t* out) {
    if (b > UINT64_MAX - a)
        return false;
    *out = a + b;
    return true;
}
