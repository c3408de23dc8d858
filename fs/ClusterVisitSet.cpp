// CClusterVisitSet: clusters seen by a chain walk.
#include "fs/ClusterVisitSet.h"

// Drops all marks without allocating; the bitmap is made by the first Insert that needs it.
void CClusterVisitSet::Reset(uint32_t lastCluster) {
    m_Last = lastCluster;
    m_Bits.clear();
    m_Hashed.clear();
}

bool CClusterVisitSet::Insert(uint32_t cluster) {
    // A cluster past m_Last is hashed even on a small volume, so the bitmap is not indexed outside
    // its words.
    if (m_Last > kMaxBitmapClusters || cluster > m_Last)
        return m_Hashed.insert(cluster).second;
    if (m_Bits.empty())
        m_Bits.assign(static_cast<size_t>(m_Last) / 64 + 1, 0);
    uint64_t& word = m_Bits[cluster / 64];
    const uint64_t bit = uint64_t{1} << (cluster % 64);
    if (word & bit)
        return false;
    word |= bit;
    return true;
}

void CClusterVisitSet::Clear(const std::vector<uint32_t>& clusters) {
    // Drops every hashed mark, whether or not the list names it.
    if (!m_Hashed.empty())
        m_Hashed.clear();
    if (m_Bits.empty())
        return;
    for (uint32_t c : clusters) {
        if (c <= m_Last)
            m_Bits[c / 64] &= ~(uint64_t{1} << (c % 64));
    }
}
