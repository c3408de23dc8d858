// CExFATDirectorySource: exFAT directories for the walk.
#include "fs/exfat/ExFATDirectorySource.h"

tagDirRef CExFATDirectorySource::GetRootDirectory() const {
    tagDirRef r;
    r.root = true;
    r.firstCluster = m_Volume.GetRootCluster();
    return r;
}

tagDirEntryInfo CExFATDirectorySource::MakeEntryInfo(const tagExFATEntrySet& set) {
    tagDirEntryInfo info;
    info.name = set.name;
    info.isDirectory = set.IsDirectory();
    info.isDeleted = set.deleted;
    info.attributes = set.attributes;
    info.size = set.dataLength;
    info.validSize = set.validDataLength;
    info.firstCluster = set.firstCluster;
    info.contiguous = set.NoFatChain();
    info.streamFlags = set.streamFlags;
    info.hasCreated =
        DecodeExFATTimestamp(set.createStamp, set.createTenMs, set.createUtcOffset, &info.created);
    info.hasModified =
        DecodeExFATTimestamp(set.modifyStamp, set.modifyTenMs, set.modifyUtcOffset, &info.modified);
    info.hasAccessed = DecodeExFATTimestamp(set.accessStamp, 0, set.accessUtcOffset, &info.accessed);
    info.index = set.index;
    info.raw = set.raw;
    return info;
}

bool CExFATDirectorySource::GetDirectoryClusters(const tagDirRef& dir, std::vector<uint32_t>* clusters) {
    clusters->clear();
    if (!m_Volume.IsValidCluster(dir.firstCluster))
        return false;
    const uint64_t size = dir.size < kMaxDirectoryBytes ? dir.size : kMaxDirectoryBytes;
    bool ok = false;
    if (!dir.root && dir.contiguous)
        ok = m_Volume.GetContiguousClusters(dir.firstCluster, size != 0 ? size : 1, clusters);
    else
        ok = m_Volume.GetFileClusterList(dir.firstCluster, clusters, dir.root ? 0 : size);
    if (!ok)
        clusters->assign(1, dir.firstCluster);
    const uint64_t maxClusters = m_Volume.ClustersForSize(kMaxDirectoryBytes);
    if (clusters->size() > maxClusters)
        clusters->resize(static_cast<size_t>(maxClusters));
    return true;
}

bool CExFATDirectorySource::ListDirectory(const tagDirRef& dir, IDirEntrySink& sink) {
    std::vector<uint32_t> clusters;
    if (!m_Volume.IsOpened() || !GetDirectoryClusters(dir, &clusters))
        return false;
    const uint32_t cs = m_Volume.GetClusterSize();
    std::vector<uint8_t> buffer(cs);
    CExFATDirDecoder decoder;
    std::vector<tagExFATEntrySet> sets;
    for (size_t i = 0; i < clusters.size() && !decoder.Ended(); ++i) {
        if (!sink.OnCluster(clusters[i]))
            return true;
        if (!m_Volume.ReadCluster(clusters[i], buffer.data(), cs)) {
            if (i == 0)
                return false;
            decoder.SkipEntries(cs / kExFATEntrySize); // an unreadable cluster is passed over
            continue;
        }
        const CByteSpan bytes(buffer.data(), buffer.size());
        for (size_t off = 0; bytes.Has(off, kExFATEntrySize); off += kExFATEntrySize) {
            sets.clear();
            const bool more = decoder.Push(bytes.Sub(off, kExFATEntrySize), &sets);
            for (const tagExFATEntrySet& set : sets) {
                if (!sink.OnEntry(MakeEntryInfo(set)))
                    return true;
            }
            if (!more)
                break;
        }
    }
    return true;
}
