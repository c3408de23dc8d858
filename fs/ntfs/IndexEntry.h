// CIndexEntry: one entry of a directory index, whose key is a FILE_NAME body.
#pragma once

#include "fs/ntfs/FileName.h"
#include "fs/ntfs/SList.h"
#include "platform/ByteSpan.h"

#include <cstdint>
#include <vector>

/// An entry of $INDEX_ROOT or of an index block: a view into its node, or an owned copy (the
/// output of a lookup, which outlives the record it came from).
class CIndexEntry : public CFileName {
public:
    /// An owning, empty entry, to receive CopyFrom.
    CIndexEntry();
    /// A view over one entry whose length was checked against its node; its key, when it has one,
    /// becomes the entry's FILE_NAME.
    explicit CIndexEntry(CByteSpan raw);

    /// Copies another entry's bytes and name; only an owning entry can receive a copy.
    bool CopyFrom(const CIndexEntry& other);
    bool HasSubNode() const;
    /// The VCN of the child node (its last 8 bytes); all ones without an entry or a child.
    uint64_t GetSubNodeVCN() const;
    /// The 48-bit record number the entry names; all ones without an entry.
    uint64_t GetFileReference() const;
    /// The entry closes its node.
    bool IsLast() const;
    bool HasEntry() const { return !m_Raw.Empty(); }

    /// Appends a view entry for each entry of a node's entry area, stopping after the closing entry
    /// or at the first entry whose length, key or child number does not fit the area.
    static void DecodeEntries(CByteSpan area, CSList<CIndexEntry>* out);

private:
    bool AttachKey();

    bool m_Owning = true;
    CByteSpan m_Raw;
    std::vector<uint8_t> m_Storage;
};
