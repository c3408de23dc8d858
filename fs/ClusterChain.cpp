// ListClusterChain: the walk of a cluster chain.
#include "fs/ClusterChain.h"

#include "app/Trace.h"
#include "fs/VolumeDevice.h"

namespace {

bool FollowChain(const tagChainVolume& volume, uint32_t first, uint64_t size, const ChainLinkReader& readLink,
                 std::vector<uint32_t>* list) {
    // A chain cannot hold more clusters than the volume has, nor more than the size needs.
    uint64_t limit = volume.clusterCount;
    const uint64_t needed = ClustersHolding(size, volume.clusterSize);
    if (size != 0 && needed < limit)
        limit = needed;
    const uint64_t lastCluster = uint64_t{volume.clusterCount} + 1;
    uint32_t current = first;
    list->push_back(first);
    volume.visited->Insert(first);
    for (;;) {
        uint32_t next = 0;
        const EChainLink link = readLink(current, &next);
        if (link == EChainLink::kEnd)
            return true;
        if (link == EChainLink::kBroken || next < 2 || next == current || next > lastCluster)
            return false;
        if (list->size() >= limit) {
            if (size != 0)
                TraceDebug(u"%s::GetFileClusterList error . File cluster except.", volume.owner);
            return false;
        }
        if (!volume.visited->Insert(next))
            return false;
        list->push_back(next);
        current = next;
    }
}

} // namespace

bool ListClusterChain(const tagChainVolume& volume, uint32_t first, uint64_t size, const ChainLinkReader& readLink,
                      std::vector<uint32_t>* list) {
    list->clear();
    const bool ok = FollowChain(volume, first, size, readLink, list);
    // Every cluster marked as seen is in the list, so clearing the list's marks clears them all.
    volume.visited->Clear(*list);
    if (!ok)
        list->clear();
    return ok;
}
