// CDirectoryWalker: one walk of a directory tree, live directories first.
#include "fs/DirectoryWalker.h"

#include <unordered_set>
#include <vector>

namespace {

// Lists a directory tree with two stacks, one for live directories and one for deleted ones.
// WalkFrom pops a directory, skips it when its key was seen before, and otherwise has the source
// list it into a CListingSink. The sink shows each entry to the visitor and pushes the
// sub-directories to enter back onto the stacks. When the visitor refuses, the sink remembers it,
// and WalkFrom asks the sink, because the result of ListDirectory does not tell a stop from a
// finished listing.
struct tagPendingDir {
    tagDirRef ref;
    CString folder;
    bool insideDeleted = false;
};

// Hands the entries of one directory to the visitor and keeps its sub-directories for later.
class CListingSink : public IDirEntrySink {
public:
    CListingSink(IDirectoryVisitor& visitor, const tagPendingDir& dir, std::vector<tagPendingDir>* live,
                 std::vector<tagPendingDir>* deleted)
        : m_Visitor(visitor), m_Dir(dir), m_Live(live), m_Deleted(deleted) {}

    bool OnEntry(const tagDirEntryInfo& entry) override {
        if (!m_Visitor.OnEntry(entry, m_Dir.folder, m_Dir.insideDeleted)) {
            m_Stopped = true;
            return false;
        }
        if (!entry.isDirectory || entry.isVolumeLabel || entry.name.IsEmpty())
            return true;
        // The 1 is for the backslash added below. With a folder of 32760 units, a name of 6 gives
        // 32767 and may be entered; a name of 7 may not, though the visitor has already been shown
        // it.
        if (m_Dir.folder.GetLength() + entry.name.GetLength() + 1 > CDirectoryWalker::kMaxFolderLength)
            return true;
        if (!m_Visitor.ShouldEnter(entry, m_Dir.folder, m_Dir.insideDeleted))
            return true;
        tagPendingDir sub;
        sub.ref = entry.AsDirectory();
        sub.folder = m_Dir.folder + entry.name + u"\\";
        sub.insideDeleted = m_Dir.insideDeleted || entry.isDeleted;
        (sub.insideDeleted ? m_Deleted : m_Live)->push_back(std::move(sub));
        return true;
    }
    bool OnCluster(uint32_t cluster) override {
        if (!m_Visitor.OnCluster(cluster)) {
            m_Stopped = true;
            return false;
        }
        return true;
    }
    bool Stopped() const { return m_Stopped; }

private:
    IDirectoryVisitor& m_Visitor;
    const tagPendingDir& m_Dir;
    std::vector<tagPendingDir>* m_Live;
    std::vector<tagPendingDir>* m_Deleted;
    bool m_Stopped = false;
};

} // namespace

bool CDirectoryWalker::Walk(IDirectoryVisitor& visitor, const CString& rootFolder) {
    return WalkFrom(m_Source.GetRootDirectory(), rootFolder, false, visitor);
}

bool CDirectoryWalker::WalkFrom(const tagDirRef& start, const CString& folder, bool insideDeleted,
                                IDirectoryVisitor& visitor) {
    std::vector<tagPendingDir> live, deleted;
    std::unordered_set<uint64_t> seen;
    tagPendingDir first;
    first.ref = start;
    first.folder = folder;
    first.insideDeleted = insideDeleted || start.deleted;
    (first.insideDeleted ? deleted : live).push_back(first);
    // Each directory is listed once, so the walk ends after at most as many listings as the
    // volume has clusters; the stacks hold only directories not listed yet.
    while (!live.empty() || !deleted.empty()) {
        std::vector<tagPendingDir>& from = live.empty() ? deleted : live;
        // Held as a local because the sink keeps a reference to it while pushing onto these same
        // vectors, which may reallocate.
        const tagPendingDir dir = std::move(from.back());
        from.pop_back();
        // The key is recorded on popping, not on pushing, so a deleted reference still waiting
        // does not block a live one found later.
        if (!seen.insert(m_Source.GetDirectoryKey(dir.ref)).second)
            continue;
        CListingSink sink(visitor, dir, &live, &deleted);
        m_Source.ListDirectory(dir.ref, sink);
        if (sink.Stopped())
            return false;
    }
    return true;
}
