// The volume's own file system and sizes put over the system's figures.
#include "disk/VolumeGeometry.h"

#include "disk/VolumeInfo.h"

namespace {

uint32_t CappedU32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

} // namespace

CString VolumeFileSystemName(FileSystemKind kind) {
    switch (kind) {
    case kFsNTFS: return u"NTFS";
    case kFsFAT32: return u"FAT32";
    case kFsFAT16: return u"FAT";
    case kFsExFAT: return u"exFAT";
    default: return CString();
    }
}

bool SystemFiguresDiffer(const tagVolumeGeometry& geometry, const VolumeInfo& info) {
    const uint64_t system =
        static_cast<uint64_t>(info.m_TotalClusters) * info.m_SectorsPerCluster * info.m_BytesPerSector;
    return system != geometry.TotalBytes();
}

void ApplyVolumeGeometry(const tagVolumeGeometry& geometry, VolumeInfo* info) {
    const CString name = VolumeFileSystemName(geometry.m_Kind);
    if (name.IsEmpty())
        return;
    info->m_FileSystem = name;
    if (!SystemFiguresDiffer(geometry, *info))
        return;
    info->m_BytesPerSector = geometry.m_BytesPerSector;
    info->m_SectorsPerCluster = geometry.m_SectorsPerCluster;
    info->m_TotalClusters = CappedU32(geometry.m_TotalClusters);
    // Without the volume's own count the system's free figure belongs to some other volume; none
    // of it can be trusted beyond the volume's size.
    const uint64_t free = geometry.m_HasFree ? geometry.m_FreeClusters : 0;
    info->m_FreeClusters = CappedU32(free > geometry.m_TotalClusters ? geometry.m_TotalClusters : free);
}
