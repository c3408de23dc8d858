// CLostNTFSVolume: opening a partition of a physical drive at a byte offset.
#include "fs/ntfs/LostNTFSVolume.h"

#include "platform/Format.h"

CLostNTFSVolume::CLostNTFSVolume(int drive, uint64_t startOffset) {
    if (OpenVolume(drive, startOffset))
        LoadMetadata();
}

bool CLostNTFSVolume::OpenVolume(int drive, uint64_t startOffset) {
    m_Drive = drive;
    m_StartOffset = startOffset;
    if (drive < 0)
        return false;
    return OpenDevice(FormatText(u"\\\\.\\PhysicalDrive%d", drive)) && ReadBootSector();
}
