// CLostNTFSVolume: an NTFS volume read from a physical drive at the byte offset of its boot sector.
#pragma once

#include "fs/ntfs/NTFSVolume.h"

#include <cstdint>

/// A partition that no table lists any more, found by its boot sector: the volume is read from
/// "\\.\PhysicalDriveN" with every read shifted by the partition's byte offset.
class CLostNTFSVolume : public CNTFSVolume {
public:
    /// Opens the drive read-only at startOffset and loads $Volume and $MFT; callers test IsVersion3.
    CLostNTFSVolume(int drive, uint64_t startOffset);

    /// Opens "\\.\PhysicalDrive<drive>" read-only and reads the boot sector at startOffset.
    [[nodiscard]] bool OpenVolume(int drive, uint64_t startOffset);
    uint64_t GetStartOffset() const override { return m_StartOffset; }
    int GetDrive() const { return m_Drive; }

private:
    int m_Drive = -1;
    uint64_t m_StartOffset = 0;
};
