// CClusterVisitSet: the clusters a chain walk has seen, so a chain that loops is caught at its
// first repeat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

/// A bit per cluster of the volume, kept by the volume for all its walks: a walk marks what it
/// visits and clears its own marks at the end, so a walk costs its length, not the volume's size.
/// Volumes of more than 2^28 clusters (whose bitmap would pass 32 MiB) use a hashed set instead.
class CClusterVisitSet {
public:
    /// Sizes the set for clusters 0 to lastCluster.
    void Reset(uint32_t lastCluster);
    /// Marks a cluster; false when it was marked already.
    bool Insert(uint32_t cluster);
    /// Clears the marks of the clusters of a walk.
    void Clear(const std::vector<uint32_t>& clusters);

    static constexpr uint32_t kMaxBitmapClusters = 1u << 28;

private:
    uint32_t m_Last = 0;
    std::vector<uint64_t> m_Bits; ///< allocated on first use
    std::unordered_set<uint32_t> m_Hashed;
};
