// Little-endian stores and fixed UTF-16 text fields of the records the program writes itself.
#pragma once

#include "platform/ByteSpan.h"
#include "platform/String.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void PutU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

/// Writes text as UTF-16LE into a field of units code units, cut to units - 1 and terminated. The
/// field is zeroed first, so nothing after the terminator depends on earlier contents: files stay
/// byte-identical from one build to the other.
inline void PutUtf16Field(uint8_t* field, size_t units, const CString& text) {
    std::memset(field, 0, units * 2);
    const size_t n = std::min(static_cast<size_t>(text.GetLength()), units - 1);
    for (size_t i = 0; i < n; ++i)
        PutU16(field + 2 * i, static_cast<uint16_t>(text.GetAt(static_cast<int>(i))));
}

/// Reads a UTF-16LE field of units code units up to its terminator; false when the field holds no
/// terminator or is shorter than units.
[[nodiscard]] inline bool GetUtf16Field(CByteSpan field, size_t units, CString* out) {
    std::u16string text;
    for (size_t i = 0; i < units; ++i) {
        uint16_t unit = 0;
        if (!field.U16(2 * i, &unit))
            return false;
        if (unit == 0) {
            *out = CString(std::move(text));
            return true;
        }
        text.push_back(static_cast<char16_t>(unit));
    }
    return false;
}
