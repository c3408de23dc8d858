// CDirectoryWalker: walks the directory tree of a FAT or exFAT volume once, live directories first,
// with a set of the directories seen, so a loop on disk cannot hang it.
#pragma once

#include "fs/DirectorySource.h"
#include "platform/String.h"

#include <cstdint>

/// What a walk does with the entries it meets; the scans' rules live in their visitors.
class IDirectoryVisitor {
public:
    virtual ~IDirectoryVisitor() = default;
    /// One entry of a directory; folder is the directory's path (the root's text given to Walk,
    /// then each name followed by a backslash); insideDeleted is true below a deleted directory.
    /// False stops the walk.
    virtual bool OnEntry(const tagDirEntryInfo& entry, const CString& folder, bool insideDeleted) = 0;
    /// Whether to enter a sub-directory entry; by default every one is entered.
    virtual bool ShouldEnter(const tagDirEntryInfo& dir, const CString& folder, bool insideDeleted) {
        (void)dir;
        (void)folder;
        (void)insideDeleted;
        return true;
    }
    /// Before each directory cluster is read; false stops the walk.
    virtual bool OnCluster(uint32_t cluster) {
        (void)cluster;
        return true;
    }
};

/// Walks without recursion. Every live directory reachable from the start is listed before any
/// deleted one, so that a deleted directory whose first cluster now belongs to a live one does
/// not take the live one's place. A directory is listed at most once (by its first cluster); one
/// that contains itself or an ancestor is not entered again.
class CDirectoryWalker {
public:
    explicit CDirectoryWalker(IDirectorySource& source) : m_Source(source) {}

    /// Walks from the root; rootFolder is the folder text of the root's entries.
    /// Returns false when the visitor stopped the walk.
    bool Walk(IDirectoryVisitor& visitor, const CString& rootFolder = CString());
    /// Walks from a directory whose entries are in folder.
    bool WalkFrom(const tagDirRef& start, const CString& folder, bool insideDeleted,
                  IDirectoryVisitor& visitor);

    /// Folder paths are not extended beyond this many units; deeper directories are not entered.
    static constexpr int kMaxFolderLength = 32767;

private:
    IDirectorySource& m_Source;
};
