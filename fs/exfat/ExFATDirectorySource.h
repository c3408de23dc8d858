// CExFATDirectorySource: reads the directories of an exFAT volume for the directory walk.
#pragma once

#include "fs/DirectorySource.h"
#include "fs/exfat/ExFATDirDecoder.h"
#include "fs/exfat/ExFATVolume.h"

/// A directory is read as its entry set says: the contiguous run that covers its data length, or
/// its FAT chain (the first cluster alone when the chain cannot be followed). The root is read
/// along its chain. A directory holds at most 256 MiB of entries.
class CExFATDirectorySource : public IDirectorySource {
public:
    explicit CExFATDirectorySource(CExFATVolume& volume) : m_Volume(volume) {}

    tagDirRef GetRootDirectory() const override;
    uint64_t GetDirectoryKey(const tagDirRef& dir) const override { return dir.firstCluster; }
    bool ListDirectory(const tagDirRef& dir, IDirEntrySink& sink) override;

    /// The listing record of a decoded entry set.
    static tagDirEntryInfo MakeEntryInfo(const tagExFATEntrySet& set);
    /// The clusters of a directory as ListDirectory reads them.
    bool GetDirectoryClusters(const tagDirRef& dir, std::vector<uint32_t>* clusters);

    static constexpr uint64_t kMaxDirectoryBytes = 256ull * 1024 * 1024;

private:
    CExFATVolume& m_Volume;
};
