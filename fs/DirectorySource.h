// IDirectorySource and IDirEntrySink: how the directory walk reads one directory of a FAT or
// exFAT volume, and where the entries it finds go.
#pragma once

#include "fs/DirEntryInfo.h"

/// Receives the entries of one directory in their order on disk.
class IDirEntrySink {
public:
    virtual ~IDirEntrySink() = default;
    /// One entry ("." and ".." are never given); false stops the listing.
    virtual bool OnEntry(const tagDirEntryInfo& entry) = 0;
    /// Before each cluster is read (progress, pause, stop); false stops the listing.
    virtual bool OnCluster(uint32_t cluster) = 0;
};

/// One file system's way of reading directories.
class IDirectorySource {
public:
    virtual ~IDirectorySource() = default;
    /// The root directory.
    virtual tagDirRef GetRootDirectory() const = 0;
    /// A key that is equal for two references to the same directory (its first cluster; the
    /// fixed FAT16 root region has its own).
    virtual uint64_t GetDirectoryKey(const tagDirRef& dir) const = 0;
    /// Reads the directory and hands its entries to sink; false when it is not a directory (its
    /// first cluster is outside the volume, cannot be read or does not hold directory entries).
    virtual bool ListDirectory(const tagDirRef& dir, IDirEntrySink& sink) = 0;
};
