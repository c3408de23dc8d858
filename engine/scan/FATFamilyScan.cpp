// The deleted-file walks of FAT16, FAT32 and exFAT: one walk over the shared directory walker, with
// what differs between the file systems kept in a small policy.
#include "engine/scan/FATFamilyScan.h"

#include "app/AppGlobals.h"
#include "app/MessageKeys.h"
#include "engine/FileItem.h"
#include "engine/scan/ScanContext.h"
#include "fs/DirectoryWalker.h"
#include "fs/exfat/ExFATDirectorySource.h"
#include "fs/exfat/ExFATVolume.h"
#include "fs/fat/FAT32Volume.h"
#include "fs/fat/FATDirEntry.h"
#include "fs/fat/FATDirectoryRun.h"
#include "fs/fat/FATDirectorySource.h"
#include "fs/fat/FATVolume.h"
#include "platform/ByteSpan.h"
#include "platform/Format.h"

#include <algorithm>

#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The most bytes a file from its first cluster can hold on a volume of count clusters (2 to
// count + 1) of cs bytes: one stored as a run ends with the volume, a chain is never longer than
// the volume. A size read off a damaged entry (4 GiB on a small volume, 2^63 on exFAT) is cut to it.
uint64_t VolumeBoundOfFile(uint32_t first, bool contiguous, uint32_t count, uint32_t cs) {
    const uint64_t last = uint64_t{count} + 1;
    if (contiguous && first >= 2 && first <= last)
        return (last - first + 1) * cs;
    return uint64_t{count} * cs;
}

// Deleted FAT32 entries lose the high word of their first cluster on Windows. A deleted directory
// whose stored cluster holds no directory is tried with the high words 1, 2, ... in turn, up to the
// last cluster of the volume; the first candidate that begins with its own "." entry is taken.
// Every cluster listed is remembered, so a candidate never lists a directory a second time.
class CHighWordDirectorySource : public IDirectorySource {
public:
    explicit CHighWordDirectorySource(CFAT32Volume& volume) : m_Volume(volume), m_Inner(volume) {}

    /// The first cluster of the directory being listed.
    const uint32_t* CurrentDirectory() const { return &m_Current; }

    tagDirRef GetRootDirectory() const override { return m_Inner.GetRootDirectory(); }
    uint64_t GetDirectoryKey(const tagDirRef& dir) const override { return m_Inner.GetDirectoryKey(dir); }
    bool ListDirectory(const tagDirRef& dir, IDirEntrySink& sink) override {
        if (TryList(dir, sink))
            return true;
        if (!dir.deleted || dir.firstCluster >= 0x10000u)
            return false;
        const uint64_t last = static_cast<uint64_t>(m_Volume.GetClusterCount()) + 1;
        for (uint64_t high = 1;; ++high) {
            const uint64_t candidate = (high << 16) | dir.firstCluster;
            if (candidate > last)
                return false;
            tagDirRef tried = dir;
            tried.firstCluster = static_cast<uint32_t>(candidate);
            if (TryList(tried, sink))
                return true;
        }
    }

private:
    bool TryList(const tagDirRef& dir, IDirEntrySink& sink) {
        if (!dir.root && m_Listed.count(dir.firstCluster) != 0)
            return false;
        m_Current = dir.firstCluster;
        if (!m_Inner.ListDirectory(dir, sink))
            return false;
        m_Listed.insert(dir.firstCluster);
        return true;
    }

    CFAT32Volume& m_Volume;
    CFATDirectorySource m_Inner;
    std::unordered_set<uint32_t> m_Listed;
    uint32_t m_Current = 0;
};

// What the three walks do differently.
struct tagWalkPolicy {
    bool exFAT = false;
    bool fat32 = false;
    // A lost partition: live files are listed too, first clusters are taken as stored and folder
    // names are not tested, since nothing of it was deleted on purpose.
    bool listLive = false;
};

// Hands the deleted files the walker meets to the owner.
class CDeletedFileVisitor : public IDirectoryVisitor {
public:
    CDeletedFileVisitor(CScanContext& scan, const tagWalkPolicy& policy, CFATVolumeBase* fat, CExFATVolume* exfat,
                        const CString& rootPath, const uint32_t* currentDirectory)
        : m_Scan(scan), m_Policy(policy), m_Fat(fat), m_ExFAT(exfat), m_RootPath(rootPath),
          m_CurrentDirectory(currentDirectory) {}

    /// Formatted scans: every directory cluster walked goes into known, directories whose first
    /// cluster is in it are not entered again, and a file is handed over once per first cluster.
    void SetKnownClusters(std::unordered_set<uint32_t>* known) { m_Known = known; }
    /// Files handed over since this was last cleared.
    uint64_t TakeHanded() {
        const uint64_t n = m_Handed;
        m_Handed = 0;
        return n;
    }

    bool OnCluster(uint32_t cluster) override {
        if (m_Known)
            m_Known->insert(cluster);
        Report();
        return m_Scan.WaitToContinue();
    }

    bool ShouldEnter(const tagDirEntryInfo& dir, const CString& folder, bool insideDeleted) override {
        (void)insideDeleted;
        if (m_Known && m_Known->count(dir.firstCluster) != 0)
            return false;
        if (m_Policy.exFAT)
            return (dir.streamFlags == 1 || dir.streamFlags == 3) && m_ExFAT->IsValidCluster(dir.firstCluster);
        // A damaged name in a folder's path keeps the walk out of what lies below it; in the root,
        // where the folder is the bare root, the new name itself is tested.
        const CString tested = folder == m_RootPath ? folder + dir.name : folder;
        if (!m_Policy.listLive && !IsValidPathText(tested))
            return false;
        // A live directory entry with a size is not a directory the system made.
        if (!dir.isDeleted && dir.size != 0)
            return false;
        Report();
        return true;
    }

    bool OnEntry(const tagDirEntryInfo& entry, const CString& folder, bool insideDeleted) override {
        if (m_Scan.IsStopped())
            return false;
        if (entry.isDirectory || entry.isVolumeLabel || entry.name.IsEmpty())
            return true;
        return m_Policy.exFAT ? OnExFATFile(entry, folder, insideDeleted) : OnFATFile(entry, folder, insideDeleted);
    }

private:
    void Report() {
        m_Scan.PostProgress(static_cast<int32_t>(m_Scan.GetExaminedCount() % kScanProgressScale), kScanProgressScale,
                            m_Scan.FormatScanningText(m_Scan.GetFoundCount()), true, true);
    }

    bool Hand(std::unique_ptr<CFileItem> item) {
        if (!item)
            return true;
        if (!g_PathFilter.IsEmpty() && item->GetFolder().Find(g_PathFilter) < 0)
            return true;
        if (m_Known && item->m_FirstCluster != 0 && !m_HandedClusters.insert(item->m_FirstCluster).second)
            return true;
        ++m_Handed;
        m_Scan.AddFoundFile(std::move(item));
        Report();
        return true;
    }

    bool OnFATFile(const tagDirEntryInfo& entry, const CString& folder, bool insideDeleted) {
        m_Scan.AddExamined();
        if (!(entry.isDeleted || insideDeleted || m_Policy.listLive) || entry.size == 0)
            return true;
        // The entry's own record: a lost high word is set there, never in its bytes.
        tagFATDirEntry record;
        const bool decoded = DecodeFATDirEntry(CByteSpan(entry.raw.data(), entry.raw.size()), &record);
        uint32_t first = entry.firstCluster;
        if (m_CurrentDirectory && *m_CurrentDirectory != m_CarriedFrom) {
            // Each directory starts with the high word of its own first cluster.
            m_CarriedFrom = *m_CurrentDirectory;
            m_CarriedHigh = static_cast<uint16_t>(m_CarriedFrom >> 16);
        }
        if (m_Policy.fat32 && !m_Policy.listLive && entry.isDeleted && decoded) {
            // The high word a deleted entry lost is most likely its folder's, or its neighbour's;
            // the percentage is worked out on the cluster the file is then taken to start at.
            if (record.highCluster == 0) {
                first |= static_cast<uint32_t>(m_CarriedHigh) << 16;
                record.highCluster = m_CarriedHigh;
            } else {
                m_CarriedHigh = record.highCluster;
            }
        }
        const CString timeText = CFAT32Volume::FormatDateTime(record.writeDate, record.writeTime);
        const int percent = decoded ? m_Fat->RecoverPercentOf(record) : 0;
        std::unique_ptr<CFileItem> item(new (std::nothrow) CFileItem(entry.name, folder, timeText, entry.size, 0));
        if (!item)
            return true;
        item->m_Contiguous = entry.isDeleted ? 1 : 0;
        item->m_FirstCluster = first;
        item->SetPercent(percent);
        item->BoundSize(VolumeBoundOfFile(first, item->m_Contiguous == 1, m_Fat->GetClusterCount(),
                                          m_Fat->GetClusterSize()));
        return Hand(std::move(item));
    }

    bool OnExFATFile(const tagDirEntryInfo& entry, const CString& folder, bool insideDeleted) {
        if (entry.streamFlags != 1 && entry.streamFlags != 3)
            return true;
        if (entry.firstCluster > m_ExFAT->GetClusterCount() + 1)
            return true;
        m_Scan.AddExamined();
        if (!entry.isDeleted && !insideDeleted && !m_Policy.listLive)
            return true;
        const CByteSpan raw(entry.raw.data(), entry.raw.size());
        const bool contiguous = entry.streamFlags == 3;
        const CString timeText = CExFATVolume::FormatEntryTime(raw, 1);
        std::unique_ptr<CFileItem> item(new (std::nothrow) CFileItem(entry.name, folder, timeText, entry.size, 0));
        if (!item)
            return true;
        item->m_Contiguous = contiguous ? 1 : 0;
        item->m_FirstCluster = entry.firstCluster;
        item->BoundSize(
            VolumeBoundOfFile(entry.firstCluster, contiguous, m_ExFAT->GetClusterCount(), m_ExFAT->GetClusterSize()));
        item->SetPercent(contiguous ? -1 : m_ExFAT->GetRecoverPercent(raw));
        return Hand(std::move(item));
    }

    CScanContext& m_Scan;
    tagWalkPolicy m_Policy;
    CFATVolumeBase* m_Fat;
    CExFATVolume* m_ExFAT;
    CString m_RootPath;
    const uint32_t* m_CurrentDirectory;
    uint32_t m_CarriedFrom = 0;
    uint16_t m_CarriedHigh = 0;
    std::unordered_set<uint32_t>* m_Known = nullptr;
    std::unordered_set<uint32_t> m_HandedClusters;
    uint64_t m_Handed = 0;
};

// Finds one name among the live entries of a directory.
class CFindNameSink : public IDirEntrySink {
public:
    explicit CFindNameSink(const CString& name) : m_Name(name) {}
    bool OnEntry(const tagDirEntryInfo& entry) override {
        if (entry.isDeleted || entry.isVolumeLabel || entry.name != m_Name)
            return true;
        m_Found = true;
        m_Entry = entry;
        return false;
    }
    bool OnCluster(uint32_t) override { return true; }
    bool m_Found = false;
    tagDirEntryInfo m_Entry;

private:
    CString m_Name;
};

// Opens nothing itself: runs the walk of an opened volume from the start folder or the root. The
// stop flag is left as it is: every scan starts with it clear, and a stop that came before this
// walk (between the volumes of the recycle-bin scan, or before a lost partition's listing got
// here) still holds.
void RunWalk(CScanContext& scan, IDirectorySource& source, CDeletedFileVisitor& visitor, const CString& root) {
    scan.SetExaminedCount(0);
    scan.SetFoundCount(0);
    CDirectoryWalker walker(source);
    tagDirRef start;
    const CString& folder = scan.GetStartFolder();
    if (!folder.IsEmpty() && FindLiveDirectory(source, folder, &start)) {
        CString path = folder;
        if (!path.EndsWith(u"\\"))
            path += u"\\";
        (void)walker.WalkFrom(start, path, false, visitor);
        return;
    }
    (void)walker.Walk(visitor, root);
}

// Collects the first clusters of the directories of one directory.
class CDirClusterSink : public IDirEntrySink {
public:
    bool OnEntry(const tagDirEntryInfo& entry) override {
        if (entry.isDirectory)
            m_Clusters.insert(entry.firstCluster);
        return true;
    }
    bool OnCluster(uint32_t) override { return true; }
    std::unordered_set<uint32_t> m_Clusters;
};

const tagScanVolume* OpenableVolume(CScanContext& scan) {
    const tagScanVolume* v = scan.GetVolume();
    return v && v->m_RootPath.GetLength() >= 1 ? v : nullptr;
}

void RefuseVolume(CScanContext& scan, const char* key) {
    scan.PostProgress(0, 0, CString(), false, false);
    scan.RequestMessageBox(DecodeMessageKey(key));
}

} // namespace

int IsValidPathText(const CString& text) {
    for (size_t i = 0; i < static_cast<size_t>(text.GetLength()); ++i) {
        switch (text.GetString()[i]) {
        case u'/': case u'*': case u'?': case u'<': case u'>': case u'|': case u'"':
            return 0;
        default:
            break;
        }
    }
    return 1;
}

bool FindLiveDirectory(IDirectorySource& source, const CString& path, tagDirRef* out) {
    if (path.GetLength() <= 3)
        return false;
    tagDirRef dir = source.GetRootDirectory();
    std::unordered_set<uint64_t> seen{source.GetDirectoryKey(dir)};
    const std::vector<CString> parts = [&path] {
        std::vector<CString> v;
        const CString rest = path.Mid(3);
        CString part;
        for (size_t i = 0; i <= static_cast<size_t>(rest.GetLength()); ++i) {
            const char16_t c = i < static_cast<size_t>(rest.GetLength()) ? rest.GetString()[i] : u'\\';
            if (c == u'\\') {
                if (!part.IsEmpty())
                    v.push_back(part);
                part.Empty();
            } else {
                part += CString(&c, 1);
            }
        }
        return v;
    }();
    if (parts.empty())
        return false;
    for (const CString& part : parts) {
        CFindNameSink sink(part);
        if (!source.ListDirectory(dir, sink) || !sink.m_Found || !sink.m_Entry.isDirectory)
            return false;
        dir = sink.m_Entry.AsDirectory();
        if (!seen.insert(source.GetDirectoryKey(dir)).second)
            return false; // a folder that names an ancestor of itself
    }
    *out = dir;
    return true;
}

void FAT32ScanDirectories(CScanContext& scan) {
    const tagScanVolume* v = OpenableVolume(scan);
    if (!v)
        return;
    CFAT32Volume volume(v->m_RootPath.GetString()[0]);
    if (!volume.IsOpened())
        return RefuseVolume(scan, g_MessageKeyTable.FAT32Invalid);
    CHighWordDirectorySource source(volume);
    CDeletedFileVisitor visitor(scan, tagWalkPolicy{false, true}, &volume, nullptr, v->m_RootPath,
                                source.CurrentDirectory());
    RunWalk(scan, source, visitor, v->m_RootPath);
}

void FAT16ScanDirectories(CScanContext& scan) {
    const tagScanVolume* v = OpenableVolume(scan);
    if (!v)
        return;
    CFATVolume volume(v->m_RootPath.GetString()[0]);
    if (!volume.IsOpened())
        return RefuseVolume(scan, g_MessageKeyTable.FATInvalid);
    CFATDirectorySource source(volume);
    CDeletedFileVisitor visitor(scan, tagWalkPolicy{false, false}, &volume, nullptr, v->m_RootPath, nullptr);
    RunWalk(scan, source, visitor, v->m_RootPath);
}

void ExFATScanDirectories(CScanContext& scan) {
    const tagScanVolume* v = OpenableVolume(scan);
    if (!v)
        return;
    CExFATVolume volume(v->m_RootPath.GetString()[0]);
    if (!volume.IsOpened())
        return RefuseVolume(scan, g_MessageKeyTable.exFATInvalid);
    CExFATDirectorySource source(volume);
    CDeletedFileVisitor visitor(scan, tagWalkPolicy{true, false}, nullptr, &volume, v->m_RootPath, nullptr);
    RunWalk(scan, source, visitor, v->m_RootPath);
}

namespace {

// A FAT directory begins with "." naming its own first cluster, then "..", and "." has no size.
bool IsOldDirectoryStart(const std::vector<uint8_t>& data, uint32_t cluster, EFATKind kind, uint32_t* parent) {
    tagFATDirEntry dot, dotdot;
    const CByteSpan bytes(data.data(), data.size());
    if (!bytes.Has(0, 2 * kFATDirEntrySize) || !DecodeFATDirEntry(bytes.Sub(0, kFATDirEntrySize), &dot) ||
        !DecodeFATDirEntry(bytes.Sub(kFATDirEntrySize, kFATDirEntrySize), &dotdot))
        return false;
    if (dot.name[0] != '.' || dotdot.name[0] != '.' || dot.size != 0 || dot.FirstCluster(kind) != cluster)
        return false;
    *parent = dotdot.FirstCluster(kind);
    return true;
}

// The short entries of a directory's bytes from entry first on, with their long names.
std::vector<tagFATDirRecord> RecordsOf(const std::vector<uint8_t>& data, size_t first = 2) {
    std::vector<tagFATDirRecord> records;
    CFATDirDecoder decoder;
    const CByteSpan bytes(data.data(), data.size());
    for (size_t off = 0; bytes.Has(off, kFATDirEntrySize); off += kFATDirEntrySize) {
        tagFATDirRecord record;
        const EFATDirStep step = decoder.Push(bytes.Sub(off, kFATDirEntrySize), &record);
        if (step == EFATDirStep::kEnd)
            break;
        if (step == EFATDirStep::kRecord && off >= first * kFATDirEntrySize)
            records.push_back(record);
    }
    return records;
}

// A cluster that may be a later cluster of an old directory whose first cluster lies elsewhere:
// free in the new FAT (a cluster in use holds a live file or folder) and full of well-formed entries.
bool MayBeLaterDirectoryCluster(CFATVolumeBase& volume, uint32_t cluster, const std::vector<uint8_t>& data) {
    uint32_t fat = 0;
    return volume.ReadFatValue(cluster, &fat) && fat == 0 &&
           CFATDirectoryRun::IsContinuation(CByteSpan(data.data(), data.size()), volume.GetKind(),
                                            volume.GetBootSector().LastCluster());
}

void FATScanFormatted(CScanContext& scan, CFATVolumeBase& volume) {
    const tagScanVolume* v = scan.GetVolume();
    const CString root = v->m_RootPath;
    const EFATKind kind = volume.GetKind();
    scan.SetExaminedCount(0);
    scan.SetFoundCount(0);
    CFATDirectorySource source(volume);
    CDirClusterSink newRoot;
    (void)source.ListDirectory(source.GetRootDirectory(), newRoot);
    const uint32_t count = volume.GetClusterCount();
    const uint32_t cs = volume.GetClusterSize();
    std::vector<uint8_t> data(cs), parentData(cs), directory, parentDirectory;
    std::vector<uint32_t> tops;
    // The old chains are gone with the old FAT: each old directory is read as its run of clusters.
    FATClusterOwners owners;
    // What each old parent tells the climbs above its folders, read once however many folders it has.
    struct tagOldParent {
        bool valid = false;
        uint32_t grandparent = 0;
        std::unordered_map<uint32_t, CString> folders; ///< a live sub-folder's first cluster to its name
    };
    std::unordered_map<uint32_t, tagOldParent> parents;
    // The old files of one directory's records (the dot entries and sub-folders passed over).
    auto listFiles = [&](const std::vector<tagFATDirRecord>& records, const CString& folder) {
        for (const tagFATDirRecord& r : records) {
            if (scan.IsStopped())
                return false;
            if (r.entry.IsDirectory() || r.entry.IsVolumeLabel() || r.entry.IsDotEntry())
                continue;
            scan.AddExamined();
            if (r.entry.size == 0 || r.entry.IsDeleted())
                continue;
            const tagDirEntryInfo info = CFATDirectorySource::MakeEntryInfo(r, kind);
            if (info.name.IsEmpty())
                continue;
            std::unique_ptr<CFileItem> item(new (std::nothrow) CFileItem(
                info.name, root, CFAT32Volume::FormatDateTime(r.entry.writeDate, r.entry.writeTime), info.size, 0));
            if (!item)
                continue;
            item->m_Contiguous = 0;
            item->ReplaceFolder(folder);
            item->m_FirstCluster = (static_cast<uint32_t>(r.entry.highCluster) << 16) | r.entry.lowCluster;
            item->SetPercent(-1);
            item->BoundSize(VolumeBoundOfFile(item->m_FirstCluster, false, count, cs));
            scan.AddFoundFile(std::move(item));
        }
        return true;
    };
    // Clusters of well-formed entries that begin no directory: a directory that grew after files
    // were written got its later clusters away from its first. Those that no directory's run takes
    // are listed at the end as lost folders of their own.
    std::vector<uint32_t> later;
    // Every cluster of the volume, 2 to count + 1, is probed once.
    for (uint64_t c64 = 2; c64 <= static_cast<uint64_t>(count) + 1; ++c64) {
        const uint32_t c = static_cast<uint32_t>(c64);
        scan.PostProgress(static_cast<int32_t>(static_cast<double>(c64) / (count + 2.0) * kScanProgressScale),
                          kScanProgressScale, scan.FormatScanningText(scan.GetFoundCount()), true, true);
        if (!scan.WaitToContinue())
            return;
        uint32_t parent = 0;
        if (newRoot.m_Clusters.count(c) != 0 || !volume.ReadClusterData(c, data.data(), cs))
            continue;
        if (!IsOldDirectoryStart(data, c, kind, &parent)) {
            if (MayBeLaterDirectoryCluster(volume, c, data))
                later.push_back(c);
            continue;
        }
        CFATDirectoryRun(volume, c, &owners).ReadAll(CByteSpan(data.data(), cs), &directory);
        // The names of the folders above, as far as their old directories still name each other;
        // a chain that loops is cut where it meets a folder already on it.
        CString names;
        uint32_t child = c;
        std::unordered_set<uint32_t> onPath{c};
        while (parent != 0 && volume.IsClusterInVolume(parent) && onPath.insert(parent).second &&
               scan.WaitToContinue()) {
            auto known = parents.find(parent);
            if (known == parents.end()) {
                tagOldParent old;
                if (volume.ReadClusterData(parent, parentData.data(), cs) &&
                    IsOldDirectoryStart(parentData, parent, kind, &old.grandparent)) {
                    old.valid = true;
                    CFATDirectoryRun(volume, parent, &owners)
                        .ReadAll(CByteSpan(parentData.data(), cs), &parentDirectory);
                    // The first entry naming a cluster is the one that counts.
                    for (const tagFATDirRecord& r : RecordsOf(parentDirectory)) {
                        if (r.entry.IsDirectory() && !r.entry.IsDeleted())
                            old.folders.emplace(r.entry.FirstCluster(kind),
                                                CFATDirectorySource::MakeEntryInfo(r, kind).name);
                    }
                }
                known = parents.emplace(parent, std::move(old)).first;
            }
            if (!known->second.valid)
                break;
            const auto name = known->second.folders.find(child);
            if (name == known->second.folders.end() || name->second.IsEmpty())
                break;
            names = name->second + u"\\" + names;
            child = parent;
            parent = known->second.grandparent;
        }
        size_t top = 0;
        while (top < tops.size() && tops[top] != child)
            ++top;
        if (top == tops.size())
            tops.push_back(child);
        const CString folder = FormatText(u"%sLostDir%d\\%s", root, static_cast<int>(top + 1), names);
        if (!listFiles(RecordsOf(directory), folder))
            return;
    }
    // Each run of later clusters that no directory took is one folder; a run is read on as an old
    // directory's is, and its clusters are then taken, so no entry is listed twice.
    for (const uint32_t c : later) {
        if (owners.count(c) != 0)
            continue;
        if (!scan.WaitToContinue())
            return;
        if (!volume.ReadClusterData(c, data.data(), cs))
            continue;
        CFATDirectoryRun(volume, c, &owners).ReadAll(CByteSpan(data.data(), cs), &directory);
        owners.emplace(c, c);
        tops.push_back(c);
        const std::vector<tagFATDirRecord> records = RecordsOf(directory, 0);
        const bool hasFile = std::any_of(records.begin(), records.end(), [](const tagFATDirRecord& r) {
            return !r.entry.IsDirectory() && !r.entry.IsVolumeLabel() && !r.entry.IsDeleted() && r.entry.size != 0;
        });
        if (!hasFile) {
            tops.pop_back();
            continue;
        }
        if (!listFiles(records, FormatText(u"%sLostDir%d\\", root, static_cast<int>(tops.size()))))
            return;
    }
}

} // namespace

void FAT32ScanFormatted(CScanContext& scan) {
    const tagScanVolume* v = OpenableVolume(scan);
    if (!v)
        return;
    CFAT32Volume volume(v->m_RootPath.GetString()[0]);
    if (volume.IsOpened())
        FATScanFormatted(scan, volume);
}

void FAT16ScanFormatted(CScanContext& scan) {
    const tagScanVolume* v = OpenableVolume(scan);
    if (!v)
        return;
    CFATVolume volume(v->m_RootPath.GetString()[0]);
    if (volume.IsOpened())
        FATScanFormatted(scan, volume);
}

void ExFATScanFormatted(CScanContext& scan) {
    const tagScanVolume* v = OpenableVolume(scan);
    if (!v)
        return;
    CExFATVolume volume(v->m_RootPath.GetString()[0]);
    if (!volume.IsOpened())
        return;
    const CString root = v->m_RootPath;
    scan.SetExaminedCount(0);
    scan.SetFoundCount(0);
    CExFATDirectorySource source(volume);
    CDirClusterSink newRoot;
    (void)source.ListDirectory(source.GetRootDirectory(), newRoot);
    std::unordered_set<uint32_t> known;
    CDeletedFileVisitor visitor(scan, tagWalkPolicy{true, false}, nullptr, &volume, root, nullptr);
    visitor.SetKnownClusters(&known);
    const uint32_t count = volume.GetClusterCount();
    const uint32_t cs = volume.GetClusterSize();
    const size_t perCluster = cs / kExFATEntrySize;
    std::vector<uint8_t> buffer(2 * static_cast<size_t>(cs));
    int dirs = 0;
    for (uint64_t j64 = 2; j64 <= static_cast<uint64_t>(count) + 1; ++j64) {
        const uint32_t j = static_cast<uint32_t>(j64);
        scan.PostProgress(static_cast<int32_t>(static_cast<double>(j64) / (count + 2.0) * kScanProgressScale),
                          kScanProgressScale, scan.FormatScanningText(scan.GetFoundCount()), true, true);
        if (!scan.WaitToContinue())
            return;
        if (known.count(j) != 0 || newRoot.m_Clusters.count(j) != 0 || !volume.ReadCluster(j, buffer.data(), cs))
            continue;
        // A set that begins in this cluster may end in the next; with no next cluster the half
        // stays zero, so nothing of an earlier turn is read again.
        if (!volume.IsValidCluster(j + 1) || !volume.ReadCluster(j + 1, buffer.data() + cs, cs))
            std::fill(buffer.begin() + cs, buffer.end(), 0);
        CExFATDirDecoder decoder;
        std::vector<tagExFATEntrySet> sets;
        const CByteSpan bytes(buffer.data(), buffer.size());
        for (size_t off = 0; bytes.Has(off, kExFATEntrySize); off += kExFATEntrySize)
            if (!decoder.Push(bytes.Sub(off, kExFATEntrySize), &sets))
                break;
        for (const tagExFATEntrySet& set : sets) {
            if (set.index >= perCluster)
                break; // it begins in the next cluster, whose own turn reads it
            const tagDirEntryInfo info = CExFATDirectorySource::MakeEntryInfo(set);
            if (info.name.IsEmpty() || info.firstCluster > count + 1 ||
                (info.streamFlags != 1 && info.streamFlags != 3))
                continue;
            if (!scan.WaitToContinue())
                return;
            if (info.isDirectory) {
                if (known.count(info.firstCluster) != 0 || !visitor.ShouldEnter(info, root, true))
                    continue;
                const CString folder = FormatText(u"%sDir%d\\%s\\", root, dirs, info.name);
                CDirectoryWalker walker(source);
                (void)visitor.TakeHanded();
                (void)walker.WalkFrom(info.AsDirectory(), folder, true, visitor);
                if (visitor.TakeHanded() != 0)
                    ++dirs;
            } else {
                (void)visitor.OnEntry(info, root, true);
            }
        }
    }
}

void FATListAllFiles(CScanContext& scan, CFATVolumeBase& volume) {
    const CString root = u"\\";
    CFATDirectorySource source(volume);
    CDeletedFileVisitor visitor(scan, tagWalkPolicy{false, volume.GetKind() == EFATKind::kFAT32, true}, &volume,
                                nullptr, root, nullptr);
    RunWalk(scan, source, visitor, root);
}

void ExFATListAllFiles(CScanContext& scan, CExFATVolume& volume) {
    const CString root = u"\\";
    CExFATDirectorySource source(volume);
    CDeletedFileVisitor visitor(scan, tagWalkPolicy{true, false, true}, nullptr, &volume, root, nullptr);
    RunWalk(scan, source, visitor, root);
}
