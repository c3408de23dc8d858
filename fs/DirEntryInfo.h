// tagDirEntryInfo and tagDirRef: one entry of a FAT or exFAT directory as the walks see it, and
// the reference by which a directory is read.
#pragma once

#include "fs/fat/FATTime.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

/// Where a directory's entries are: its first cluster and how its clusters follow.
struct tagDirRef {
    uint32_t firstCluster = 0;
    uint64_t size = 0;       ///< exFAT: the data length; 0 when unknown (FAT)
    bool contiguous = false; ///< exFAT: the clusters follow each other (no FAT chain)
    bool deleted = false;    ///< the entry that named the directory was deleted
    bool root = false;       ///< the volume's root directory
};

/// One file, directory or volume label of a directory, live or deleted.
struct tagDirEntryInfo {
    CString name;      ///< the long name, or the 8.3 name when there is none
    CString shortName; ///< FAT: the 8.3 name; exFAT: empty
    bool isDirectory = false;
    bool isDeleted = false;
    bool isVolumeLabel = false;
    uint16_t attributes = 0;
    uint64_t size = 0;      ///< FAT: the size field (0 for directories); exFAT: the data length
    uint64_t validSize = 0; ///< exFAT: the valid data length; FAT: the size
    uint32_t firstCluster = 0;
    bool contiguous = false; ///< exFAT: no FAT chain; FAT: deleted (its chain is gone)
    uint8_t streamFlags = 0; ///< exFAT: the general secondary flags of the stream extension
    bool hasCreated = false, hasModified = false, hasAccessed = false;
    tagFATTime created, modified, accessed;
    uint64_t index = 0;       ///< position of the (first) entry in the directory, in 32-byte entries
    std::vector<uint8_t> raw; ///< FAT: the 32-byte short entry; exFAT: the whole entry set

    /// The reference of the directory this entry names.
    tagDirRef AsDirectory() const {
        tagDirRef r;
        r.firstCluster = firstCluster;
        r.size = size;
        r.contiguous = contiguous;
        r.deleted = isDeleted;
        return r;
    }
};
