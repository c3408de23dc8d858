// ListClusterChain: the walk of a cluster chain through a FAT-family table, with its guards.
#pragma once

#include "fs/ClusterVisitSet.h"

#include <cstdint>
#include <functional>
#include <vector>

/// What a volume makes of the table entry after one cluster of a chain.
enum class EChainLink : uint8_t {
    kNext,   ///< the chain goes on at the cluster given
    kEnd,    ///< the chain ends here (an end mark, or a table that cannot be read)
    kBroken, ///< a free, bad or reserved entry: the chain is damaged
};

/// The volume a chain is walked on: its clusters are 2 to clusterCount + 1.
struct tagChainVolume {
    uint32_t clusterSize = 0;
    uint32_t clusterCount = 0;
    CClusterVisitSet* visited = nullptr; ///< the volume's set, empty between walks
    const char16_t* owner = u"";         ///< the volume's class, for the trace
};

/// Reads the entry after current, judges it and on kNext gives the next cluster.
using ChainLinkReader = std::function<EChainLink(uint32_t current, uint32_t* next)>;

/// Lists the chain that starts at first (a cluster the caller has checked). The walk ends broken at
/// a next cluster that points back to the current one or lies past the last cluster, at one more
/// cluster than the size needs (or the volume holds, when size is 0), and at a cluster seen before
/// (a loop in a damaged table). True with the chain in list; false with list empty. The marks in
/// visited are cleared again before it returns.
[[nodiscard]] bool ListClusterChain(const tagChainVolume& volume, uint32_t first, uint64_t size,
                                    const ChainLinkReader& readLink, std::vector<uint32_t>* list);
