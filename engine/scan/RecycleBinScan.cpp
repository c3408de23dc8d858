// ScanRecycleBin: the deleted files of the recycle bins, one fixed volume after the other.
#include "engine/scan/RecycleBinScan.h"

#include "engine/scan/NTFSScan.h"
#include "engine/scan/ScanContext.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSVolume.h"

#include <vector>

namespace {

// The bin folder to walk on a volume ("E:\$Recycle.Bin"). NTFS volumes used by older systems keep
// their bins in "RECYCLER"; when neither is there the first name is kept and the walk, finding no
// such folder, covers the whole volume.
CString RecycleFolder(const tagScanVolume& volume) {
    const CString root = volume.m_RootPath.Left(3);
    if (volume.m_FileSystemName == u"NTFS") {
        CNTFSVolume ntfs(root.GetString()[0]);
        if (ntfs.IsVersion3()) {
            for (const char16_t* name : {u"$Recycle.Bin", u"RECYCLER"}) {
                if (NTFSFindDirectory(&ntfs, root + name) != kNoReference)
                    return root + name;
            }
        }
        return root + u"$Recycle.Bin";
    }
    return root + u"Recycled";
}

bool HasWalk(const CString& fileSystem) {
    return fileSystem == u"NTFS" || fileSystem == u"FAT32" || fileSystem == u"FAT" || fileSystem == u"exFAT";
}

} // namespace

void ScanRecycleBin(CScanContext& scan) {
    // Every walk starts its counts afresh; the scan reports what all the volumes gave together.
    uint64_t found = 0;
    uint64_t examined = 0;
    const std::vector<tagScanVolume> volumes = scan.GetFixedVolumes();
    for (const tagScanVolume& volume : volumes) {
        if (scan.IsStopped())
            break;
        if (volume.m_RootPath.GetLength() < 3 || !HasWalk(volume.m_FileSystemName))
            continue;
        scan.SetVolume(volume);
        scan.SetStartFolder(RecycleFolder(volume), true);
        (void)scan.RunBody(EScanBody::kDirectories, volume.m_FileSystemName);
        found += scan.GetFoundCount();
        examined += scan.GetExaminedCount();
    }
    scan.SetFoundCount(found);
    scan.SetExaminedCount(examined);
}
