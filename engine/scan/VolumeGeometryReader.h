// CVolumeGeometryReader: a volume's own file system and sizes, read by the file-system readers.
#pragma once

#include "disk/VolumeGeometry.h"
#include "platform/ByteSpan.h"

/// Decodes the file system and the cluster geometry of a boot sector that names one the program
/// scans (NTFS, FAT16, FAT32, exFAT) and whose fields pass the readers' checks; false otherwise.
/// The free count is left unknown: it needs the volume's allocation map.
[[nodiscard]] bool DecodeVolumeGeometry(CByteSpan bootSector, tagVolumeGeometry* out);

/// The boot sector through a read-only open of the device; the free clusters from the FAT, the
/// exFAT allocation bitmap or $Bitmap.
class CVolumeGeometryReader : public IVolumeGeometryReader {
public:
    [[nodiscard]] bool ReadGeometry(const CString& device, tagVolumeGeometry* out) override;
    [[nodiscard]] bool CountFreeClusters(const CString& device, tagVolumeGeometry* geometry) override;
};

/// The one the program uses.
IVolumeGeometryReader& GetVolumeGeometryReader();
