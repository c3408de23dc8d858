// CFATDirectorySource: reads the directories of a FAT16 or FAT32 volume for the directory walk.
#pragma once

#include "fs/DirectorySource.h"
#include "fs/fat/FATDirDecoder.h"
#include "fs/fat/FATDirectoryRun.h"
#include "fs/fat/FATVolumeBase.h"

/// A live directory is read along its FAT chain; a deleted one, whose chain was freed, from its
/// first cluster on as far as its run of clusters goes (CFATDirectoryRun), as is a live one whose
/// chain cannot be followed. A directory other than
/// the root must begin with its "." entry naming its own first cluster, so a cluster that now
/// holds something else is not taken for the directory. A directory holds at most 65,536 entries.
class CFATDirectorySource : public IDirectorySource {
public:
    explicit CFATDirectorySource(CFATVolumeBase& volume) : m_Volume(volume) {}

    tagDirRef GetRootDirectory() const override;
    uint64_t GetDirectoryKey(const tagDirRef& dir) const override;
    bool ListDirectory(const tagDirRef& dir, IDirEntrySink& sink) override;

    /// The listing record of a decoded short entry.
    static tagDirEntryInfo MakeEntryInfo(const tagFATDirRecord& record, EFATKind kind);

private:
    // Feeds bytes to the decoder; false when the directory ended or the sink stopped.
    bool Feed(CByteSpan bytes, CFATDirDecoder& decoder, IDirEntrySink& sink, bool* stopped);

    CFATVolumeBase& m_Volume;
    FATClusterOwners m_RunOwners; ///< clusters read as directories, so no two runs share one
};
