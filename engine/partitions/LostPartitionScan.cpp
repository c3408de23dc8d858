// ListLostPartitionFiles: opens the lost-volume class of the partition's kind and runs the walk of
// its file system with live files included.
#include "engine/partitions/LostPartitionScan.h"

#include "app/MessageKeys.h"
#include "app/Trace.h"
#include "engine/scan/FATFamilyScan.h"
#include "engine/scan/NTFSScan.h"
#include "engine/scan/ScanContext.h"
#include "fs/exfat/LostExFATVolume.h"
#include "fs/fat/LostFAT32Volume.h"
#include "fs/fat/LostFATVolume.h"
#include "fs/ntfs/LostNTFSVolume.h"

namespace {

constexpr int kKindNTFS = 7;
constexpr int kKindFAT32 = 11;
constexpr int kKindFAT16 = 6;
constexpr int kKindExFAT = -7;

} // namespace

CString LostPartitionFileSystemName(int kind) {
    switch (kind) {
    case kKindNTFS: return u"NTFS";
    case kKindFAT32: return u"FAT32";
    case kKindFAT16: return u"FAT";
    case kKindExFAT: return u"exFAT";
    default: return CString();
    }
}

void ListLostPartitionFiles(CScanContext& scan, const tagLostPartitionVolume& where, int kind) {
    switch (kind) {
    case kKindNTFS: {
        TraceDebug(u"[Quelvar] ScanLostPartitionNTFS start \n");
        CLostNTFSVolume volume(where.m_Drive, where.m_StartOffset);
        if (!volume.IsVersion3()) {
            scan.PostProgress(0, 0, CString(), false, false);
            scan.RequestMessageBox(DecodeMessageKey(g_MessageKeyTable.NTFSInvalid));
            return;
        }
        TraceDebug(u"[Quelvar] ScanLostPartitionNTFS step1 \n");
        NTFSListAllFiles(scan, volume);
        return;
    }
    case kKindFAT32: {
        CLostFAT32Volume volume(where.m_Drive, where.m_StartOffset);
        if (volume.IsOpened())
            FATListAllFiles(scan, volume);
        return;
    }
    case kKindFAT16: {
        CLostFATVolume volume(where.m_Drive, where.m_StartOffset);
        if (volume.IsOpened())
            FATListAllFiles(scan, volume);
        return;
    }
    case kKindExFAT: {
        CLostExFATVolume volume(where.m_Drive, where.m_StartOffset);
        if (volume.IsOpened())
            ExFATListAllFiles(scan, volume);
        return;
    }
    default:
        return;
    }
}
