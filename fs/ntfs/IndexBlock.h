// CIndexBlock: one INDX block of a directory's $INDEX_ALLOCATION with its entries.
#pragma once

#include "fs/ntfs/IndexEntry.h"
#include "fs/ntfs/SList.h"

#include <cstdint>
#include <vector>

/// An index block: its own buffer (fixup applied) and view entries into it.
class CIndexBlock : public CSList<CIndexEntry> {
public:
    /// Drops the entries and the old buffer and allocates size bytes.
    bool AllocBuffer(uint32_t size);
    uint8_t* GetBuffer() { return m_Buffer.data(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_Buffer.size()); }
    /// Checks the "INDX" signature, undoes the fixup, checks that the block says it is expectedVcn
    /// (any when kNoReference) and decodes its entries. False leaves no entries.
    [[nodiscard]] bool ParseBlock(uint64_t expectedVcn);

private:
    std::vector<uint8_t> m_Buffer;
};
