// tagVolumeGeometry: what a volume says of itself in its boot sector, and how it corrects the system's figures.
#pragma once

#include "disk/BootSectorKind.h"
#include "platform/String.h"

#include <cstdint>

struct VolumeInfo;

/// The file system and the sizes a volume's own boot sector (and allocation map) give.
struct tagVolumeGeometry {
    FileSystemKind m_Kind = kFsUnknown;
    uint32_t m_BytesPerSector = 0;
    uint32_t m_SectorsPerCluster = 0;
    uint64_t m_TotalClusters = 0;
    /// Whether m_FreeClusters was read from the volume's allocation map.
    bool m_HasFree = false;
    uint64_t m_FreeClusters = 0;

    uint64_t TotalBytes() const { return m_TotalClusters * m_SectorsPerCluster * m_BytesPerSector; }
};

/// What a volume's own bytes say of it, read by the file-system readers (which the volume list does
/// not reach itself).
class IVolumeGeometryReader {
public:
    virtual ~IVolumeGeometryReader() = default;
    /// Reads and decodes the boot sector of a volume device ("\\.\E:"). False when the device
    /// cannot be read or its boot sector names no file system the program scans.
    [[nodiscard]] virtual bool ReadGeometry(const CString& device, tagVolumeGeometry* out) = 0;
    /// Counts the free clusters of the volume's allocation map into the geometry; false, leaving
    /// it unknown, when the map cannot be read.
    [[nodiscard]] virtual bool CountFreeClusters(const CString& device, tagVolumeGeometry* geometry) = 0;
};

/// Whether the system's cluster figures are not this volume's (a different total size, or none).
bool SystemFiguresDiffer(const tagVolumeGeometry& geometry, const VolumeInfo& info);

/// The file-system name the volume list shows for a kind ("NTFS", "FAT32", "FAT", "exFAT").
CString VolumeFileSystemName(FileSystemKind kind);

/// Puts the volume's own facts over the system's: the file-system name always (the system may
/// name a mapped or foreign volume wrongly, and the scan picks its reader by that name); the
/// cluster geometry and the free space only where the system's total is not the volume's, since
/// on a sound system the two agree and the system's free count is the current one.
void ApplyVolumeGeometry(const tagVolumeGeometry& geometry, VolumeInfo* info);
