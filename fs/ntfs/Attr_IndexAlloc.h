// CAttr_IndexAlloc: $INDEX_ALLOCATION, the index blocks below a directory's root node.
#pragma once

#include "fs/ntfs/AttrNonResident.h"

#include <cstdint>

class CIndexBlock;

/// $INDEX_ALLOCATION: a run of index blocks of the volume's index block size. Child nodes are
/// named by VCN; VcnToBlock turns one into a block number, whatever the cluster size.
class CAttr_IndexAlloc : public CAttrNonResident {
public:
    CAttr_IndexAlloc(CByteSpan header, CFileRecord* record);

    uint64_t GetBlockCount() const { return m_BlockCount; }
    /// Reads block n, checks and decodes it into block.
    [[nodiscard]] bool ReadIndexBlock(uint64_t n, CIndexBlock* block);
    /// The block number of a child-node VCN. VCNs count clusters when a block is at least a cluster,
    /// and 512-byte units when clusters are larger than blocks.
    [[nodiscard]] bool VcnToBlock(uint64_t vcn, uint64_t* n) const;
    /// The VCN that names block n.
    uint64_t BlockToVcn(uint64_t n) const;

private:
    uint32_t VcnUnit() const;

    uint64_t m_BlockCount = 0;
};
