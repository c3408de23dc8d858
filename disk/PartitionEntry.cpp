// Size text and volume offset of a partition.
#include "disk/PartitionEntry.h"

#include "platform/Format.h"

CString PartitionEntry::FormatSize() const {
    if (m_SectorCount == 0)
        return CString();
    // Whole megabytes of 512-byte sectors; dividing first cannot overflow, unlike sectors * 512.
    const uint64_t megabytes = m_SectorCount / 2048;
    const double gigabytes = static_cast<double>(megabytes) / 1024;
    if (gigabytes < 1)
        return FormatText(u"%d MB", static_cast<int32_t>(megabytes));
    return FormatText(u"%.02f GB", gigabytes);
}

std::optional<uint64_t> PartitionEntry::VolumeByteOffset() const {
    const uint64_t bytesPerSector = m_BytesPerSector ? m_BytesPerSector : 512;
    if (m_HiddenSectors > UINT64_MAX - m_StartSector)
        return std::nullopt;
    const uint64_t firstSector = m_StartSector + m_HiddenSectors;
    if (firstSector > UINT64_MAX / bytesPerSector)
        return std::nullopt;
    return firstSector * bytesPerSector;
}
