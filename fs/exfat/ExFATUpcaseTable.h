// CExFATUpcaseTable: the up-case table of an exFAT volume, expanded, and the name hash built on it.
#pragma once

#include "platform/ByteSpan.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

/// The volume's mapping of UTF-16 units to upper case. On disk the table may be compressed: a
/// unit 0xFFFF followed by a count stands for that many units that map to themselves.
class CExFATUpcaseTable {
public:
    /// Expands the table's bytes; false (table left empty) when the checksum, which the up-case
    /// entry stores, does not match or the bytes do not form a table.
    [[nodiscard]] bool Load(CByteSpan bytes, uint32_t expectedChecksum);
    bool IsLoaded() const { return !m_Map.empty(); }
    /// The upper-case form of a unit; units beyond the table map to themselves.
    char16_t UpCase(char16_t unit) const { return unit < m_Map.size() ? m_Map[unit] : unit; }
    /// The name hash that a stream extension stores of its name.
    uint16_t NameHash(const CString& name) const;

    /// The checksum of the table's bytes as the up-case entry stores it.
    static uint32_t TableChecksum(CByteSpan bytes);
    /// The table is at most 65,536 units of 2 bytes when not compressed.
    static constexpr size_t kMaxBytes = 65536 * 2;

private:
    std::vector<char16_t> m_Map;
};
