// CAttr_IndexAlloc: reading index blocks by number and by child VCN.
#include "fs/ntfs/Attr_IndexAlloc.h"

#include "fs/ntfs/IndexBlock.h"
#include "fs/ntfs/NTFSConstants.h"

CAttr_IndexAlloc::CAttr_IndexAlloc(CByteSpan header, CFileRecord* record) : CAttrNonResident(header, record) {
    const uint64_t size = GetDataSize(nullptr);
    if (m_Valid && IsDataUsable() && m_IndexBlockSize && size % m_IndexBlockSize == 0)
        m_BlockCount = size / m_IndexBlockSize;
}

uint32_t CAttr_IndexAlloc::VcnUnit() const {
    return m_IndexBlockSize >= m_ClusterSize ? m_ClusterSize : kFixupStride;
}

bool CAttr_IndexAlloc::VcnToBlock(uint64_t vcn, uint64_t* n) const {
    uint64_t bytes = 0;
    if (m_IndexBlockSize == 0 || !CheckedMul(vcn, VcnUnit(), &bytes) || bytes % m_IndexBlockSize != 0)
        return false;
    *n = bytes / m_IndexBlockSize;
    return true;
}

uint64_t CAttr_IndexAlloc::BlockToVcn(uint64_t n) const {
    const uint32_t unit = VcnUnit();
    return unit ? n * (m_IndexBlockSize / unit) : 0;
}

bool CAttr_IndexAlloc::ReadIndexBlock(uint64_t n, CIndexBlock* block) {
    if (!block || n >= m_BlockCount || !block->AllocBuffer(m_IndexBlockSize))
        return false;
    uint32_t got = 0;
    if (!ReadData(n * m_IndexBlockSize, block->GetBuffer(), m_IndexBlockSize, &got) ||
        got != m_IndexBlockSize)
        return false;
    return block->ParseBlock(BlockToVcn(n));
}
