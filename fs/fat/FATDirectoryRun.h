// CFATDirectoryRun: the clusters of a FAT directory whose chain is gone (a deleted folder, an old
// folder of a formatted volume), read on past its first cluster as one contiguous run.
#pragma once

#include "fs/fat/FATVolumeBase.h"
#include "platform/ByteSpan.h"

#include <cstdint>
#include <unordered_map>

/// Which directory each cluster read by a walk was taken for (cluster to first cluster).
using FATClusterOwners = std::unordered_map<uint32_t, uint32_t>;

/// A folder that outgrew its first cluster got its next one where the allocator stood, most often
/// the cluster right after it. Without a chain nothing says so, so the next cluster is taken only
/// while everything points that way: the directory did not end in the cluster before (no 0x00
/// entry), the next cluster lies inside the volume, is free in the FAT (a cluster in use belongs to
/// a live file or folder), was not taken for another directory of the walk, does not begin a
/// directory of its own ("."), and holds nothing but entries a directory could hold. A run never
/// grows past the 65,536 entries a FAT directory may hold.
class CFATDirectoryRun {
public:
    /// The run of the directory whose first cluster is first, already read and taken for a
    /// directory by the caller; owners (may be null) is shared by the directories of one walk.
    CFATDirectoryRun(CFATVolumeBase& volume, uint32_t first, FATClusterOwners* owners);

    /// After the entries of the run's last cluster (bytes) were taken: reads the cluster after it
    /// into buffer (one cluster) and gives its number when the directory goes on there.
    [[nodiscard]] bool ReadNext(CByteSpan bytes, uint8_t* buffer, uint32_t* next);
    /// The directory's bytes from its first cluster (firstBytes) to the end of its run.
    void ReadAll(CByteSpan firstBytes, std::vector<uint8_t>* out);

    /// Whether a cluster's bytes hold an entry whose first byte is 0x00 (the directory ends there).
    static bool HoldsEndMark(CByteSpan bytes);
    /// Whether a cluster's bytes read as more entries of a directory: up to an end mark (at least one
    /// entry before it) only long-name pieces with their sequence, type and cluster fields as written,
    /// and short entries (live or deleted) with a valid name, attributes and stamps and a first cluster
    /// that exists; no "." entry, no volume label.
    static bool IsContinuation(CByteSpan bytes, EFATKind kind, uint32_t lastCluster);

    /// The most clusters a directory of this volume's cluster size may take.
    static uint32_t MaxClusters(uint32_t clusterSize);

private:
    CFATVolumeBase& m_Volume;
    uint32_t m_First;
    uint32_t m_Last;
    uint32_t m_Count = 1;
    FATClusterOwners* m_Owners;
};
