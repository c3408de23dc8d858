// CZipArchive: read-only access to the entries of a zip archive held in memory (the skin archive).
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DuiLib {

/// A zip archive read from bytes. Only stored and deflated entries are read; every offset and size
/// of the directory is checked against the archive before use, and every entry's CRC is checked.
class CZipArchive {
public:
    /// Takes the archive's bytes and reads its central directory; false when it is not a zip.
    [[nodiscard]] bool Open(std::vector<uint8_t> bytes);
    bool IsOpen() const { return m_Open; }
    /// Number of entries in the directory.
    size_t GetCount() const { return m_Entries.size(); }
    /// The name of an entry, "/" separated as stored.
    const CString& GetName(size_t index) const { return m_Entries[index].name; }
    /// Finds an entry by name: case-insensitive, "\" and "/" alike, as Windows paths compare.
    bool Find(const CString& name, size_t* index) const;
    /// The uncompressed bytes of an entry; false when the entry is damaged or too large.
    [[nodiscard]] bool Read(size_t index, std::vector<uint8_t>* out) const;
    /// Find and Read in one step.
    [[nodiscard]] bool ReadFile(const CString& name, std::vector<uint8_t>* out) const;

    /// Largest uncompressed entry this reader accepts.
    static constexpr uint32_t kMaxEntrySize = 64u << 20;

private:
    struct tagEntry {
        CString name;
        CString key; ///< the name folded for lookups
        uint16_t method = 0;
        uint32_t crc = 0;
        uint32_t packedSize = 0;
        uint32_t size = 0;
        uint32_t localOffset = 0;
    };
    static CString FoldName(const CString& name);

    std::vector<uint8_t> m_Bytes;
    std::vector<tagEntry> m_Entries;
    bool m_Open = false;
};

} // namespace DuiLib
