// VolumeInfo: device queries and size texts of one volume.
#include "disk/VolumeInfo.h"

#include "platform/Format.h"

namespace {

// Asks a volume's device for its drive number, length and partition, and turns sizes into short
// texts. All device queries use one path built from the root, and the length they store supplies
// the size of RAW volumes. FormatBytes cuts to whole mebibytes first: 1610612736 bytes are 1536 of
// them, so 1.5 and "1.50G".
CString FormatBytes(uint64_t bytes) {
    const uint64_t m = bytes / 0x100000;
    const double g = static_cast<double>(m) / 1024.0;
    if (g < 1)
        return FormatText(u"%dM", static_cast<int>(m));
    return FormatText(u"%.02fG", g);
}

} // namespace

CString VolumeInfo::DevicePath() const {
    CString path(u"\\\\.\\");
    for (int i = 0; i < 2 && i < m_Root.GetLength(); ++i)
        path += m_Root.GetAt(i);
    return path;
}

void VolumeInfo::QueryDeviceInfo(IVolumeApi& api) {
    if (m_Root.GetLength() == 0)
        return;
    const CString device = DevicePath();
    tagDeviceNumber number;
    // A failed query leaves the drive unknown: taking it as drive 0 would lend this volume's
    // extents to drive 0's partitions.
    m_HasDeviceNumber = api.GetDeviceNumber(device, &number);
    if (m_HasDeviceNumber)
        m_Device = number;
    uint64_t length = 0;
    // On failure the length already stored stays, such as the one AddRawVolume has just set.
    if (api.GetDeviceLength(device, &length))
        m_Length = length;
}

bool VolumeInfo::GetPartitionInfo(IVolumeApi& api, tagVolumePartition* out) const {
    if (m_Root.GetLength() == 0 || !out)
        return false;
    tagVolumePartition info;
    if (!api.GetPartitionInfo(DevicePath(), &info))
        return false;
    *out = info;
    return true;
}

CString VolumeInfo::FormatTotalSize() const {
    if (m_FileSystem == CString(u"RAW"))
        return FormatBytes(m_Length);
    // The cast comes first so that the product is formed in 64 bits: 26214400 clusters of 8
    // sectors of 512 bytes overflow 32 bits, but give "100.00G" here.
    return FormatBytes(static_cast<uint64_t>(m_TotalClusters) * m_SectorsPerCluster * m_BytesPerSector);
}

CString VolumeInfo::FormatFreeSize() const {
    if (m_FileSystem == CString(u"RAW"))
        return FormatBytes(m_Length);
    return FormatBytes(static_cast<uint64_t>(m_FreeClusters) * m_SectorsPerCluster * m_BytesPerSector);
}
