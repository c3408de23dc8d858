// CIndexBlock: checking and decoding an INDX block.
#include "fs/ntfs/IndexBlock.h"

#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSFixup.h"

namespace {

constexpr uint32_t kSignature = 0x58444E49; // "INDX"
constexpr size_t kVcnOffset = 16;           // u64, the block's own VCN
constexpr size_t kNodeHeaderOffset = 24;    // entries offset u32 and index length u32 follow, relative to it
constexpr size_t kMinBlockSize = kNodeHeaderOffset + 16;

} // namespace

bool CIndexBlock::AllocBuffer(uint32_t size) {
    RemoveAll();
    m_Buffer.assign(size, 0);
    return true;
}

bool CIndexBlock::ParseBlock(uint64_t expectedVcn) {
    RemoveAll();
    CByteSpan block(m_Buffer.data(), m_Buffer.size());
    uint32_t signature = 0;
    if (block.Size() < kMinBlockSize || !block.U32(0, &signature) || signature != kSignature)
        return false;
    if (!ApplyNTFSFixup(m_Buffer.data(), m_Buffer.size()))
        return false;
    uint64_t vcn = 0;
    uint32_t entriesOffset = 0, indexLength = 0;
    if (!block.U64(kVcnOffset, &vcn) || !block.U32(kNodeHeaderOffset, &entriesOffset) ||
        !block.U32(kNodeHeaderOffset + 4, &indexLength))
        return false;
    if (expectedVcn != kNoReference && vcn != expectedVcn)
        return false;
    const CByteSpan node = block.From(kNodeHeaderOffset);
    if (entriesOffset > indexLength || entriesOffset > node.Size())
        return false;
    // Entries reaching past the block are refused one by one by the entry walk.
    const size_t end = indexLength < node.Size() ? indexLength : node.Size();
    CIndexEntry::DecodeEntries(node.Sub(entriesOffset, end - entriesOffset), this);
    return true;
}
