// CFATDirectorySource: FAT16 and FAT32 directories for the walk.
#include "fs/fat/FATDirectorySource.h"

namespace {

constexpr uint64_t kFat16RootKey = UINT64_MAX; // the fixed root region has no cluster

} // namespace

tagDirRef CFATDirectorySource::GetRootDirectory() const {
    tagDirRef r;
    r.root = true;
    r.firstCluster = m_Volume.GetKind() == EFATKind::kFAT32 ? m_Volume.GetBootSector().rootCluster : 0;
    return r;
}

uint64_t CFATDirectorySource::GetDirectoryKey(const tagDirRef& dir) const {
    if (dir.root && m_Volume.GetKind() == EFATKind::kFAT16)
        return kFat16RootKey;
    return dir.firstCluster;
}

tagDirEntryInfo CFATDirectorySource::MakeEntryInfo(const tagFATDirRecord& record, EFATKind kind) {
    const tagFATDirEntry& e = record.entry;
    tagDirEntryInfo info;
    // Without a long name, the 8.3 name as Windows shows it (lower case where the flags say so).
    info.name = record.longName.IsEmpty() ? FATShortName(e, true) : record.longName;
    info.shortName = record.shortName;
    info.isDirectory = e.IsDirectory();
    info.isDeleted = e.IsDeleted();
    info.isVolumeLabel = e.IsVolumeLabel();
    info.attributes = e.attributes;
    info.size = e.size;
    info.validSize = e.size;
    info.firstCluster = e.FirstCluster(kind);
    info.contiguous = e.IsDeleted();
    info.hasCreated = DecodeFATDateTime(e.createDate, e.createTime, e.createTenMs, &info.created);
    info.hasModified = DecodeFATDateTime(e.writeDate, e.writeTime, 0, &info.modified);
    info.hasAccessed = DecodeFATDateTime(e.accessDate, 0, 0, &info.accessed);
    info.index = record.index;
    info.raw.assign(record.raw, record.raw + kFATDirEntrySize);
    return info;
}

bool CFATDirectorySource::Feed(CByteSpan bytes, CFATDirDecoder& decoder, IDirEntrySink& sink, bool* stopped) {
    for (size_t off = 0; bytes.Has(off, kFATDirEntrySize); off += kFATDirEntrySize) {
        tagFATDirRecord record;
        const EFATDirStep step = decoder.Push(bytes.Sub(off, kFATDirEntrySize), &record);
        if (step == EFATDirStep::kEnd)
            return false;
        if (step != EFATDirStep::kRecord || record.entry.IsDotEntry())
            continue;
        if (!sink.OnEntry(MakeEntryInfo(record, m_Volume.GetKind()))) {
            *stopped = true;
            return false;
        }
    }
    return true;
}

bool CFATDirectorySource::ListDirectory(const tagDirRef& dir, IDirEntrySink& sink) {
    if (!m_Volume.IsOpened())
        return false;
    CFATDirDecoder decoder;
    bool stopped = false;
    if (dir.root && m_Volume.GetKind() == EFATKind::kFAT16) {
        std::vector<uint8_t> region;
        if (!sink.OnCluster(0) || !m_Volume.ReadRootRegion(&region))
            return false;
        Feed(CByteSpan(region.data(), region.size()), decoder, sink, &stopped);
        return true;
    }
    if (!m_Volume.IsClusterInVolume(dir.firstCluster))
        return false;
    std::vector<uint32_t> clusters;
    const bool chained = !dir.deleted && m_Volume.ReadClusterChain(dir.firstCluster, 0, &clusters);
    if (!chained)
        clusters.assign(1, dir.firstCluster);
    const uint32_t cs = m_Volume.GetClusterSize();
    const size_t maxClusters = CFATDirectoryRun::MaxClusters(cs);
    if (clusters.size() > maxClusters)
        clusters.resize(maxClusters);
    // Without a chain the directory goes on as far as its run of clusters does.
    CFATDirectoryRun run(m_Volume, dir.firstCluster, &m_RunOwners);
    std::vector<uint8_t> buffer(cs), next(cs);
    for (size_t i = 0; i < clusters.size(); ++i) {
        if (!sink.OnCluster(clusters[i]))
            return true;
        if (i == 0 || chained) {
            if (!m_Volume.ReadClusterData(clusters[i], buffer.data(), cs)) {
                if (i == 0)
                    return false;
                decoder.SkipEntries(cs / kFATDirEntrySize); // an unreadable cluster is passed over
                continue;
            }
        } else {
            buffer.swap(next);
        }
        if (i == 0 && !dir.root) {
            // A sub-directory starts with "." naming itself.
            tagFATDirEntry dot;
            if (!DecodeFATDirEntry(CByteSpan(buffer.data(), buffer.size()), &dot) || dot.name[0] != '.' ||
                dot.name[1] != ' ' || !dot.IsDirectory() ||
                dot.FirstCluster(m_Volume.GetKind()) != dir.firstCluster)
                return false;
        }
        const CByteSpan bytes(buffer.data(), buffer.size());
        if (!Feed(bytes, decoder, sink, &stopped))
            break;
        uint32_t following = 0;
        if (!chained && run.ReadNext(bytes, next.data(), &following))
            clusters.push_back(following);
    }
    return true;
}
