// CLostExFATVolume: the exFAT volume of a lost partition, read on its physical drive at the partition's byte
// offset.
#pragma once

#include "fs/exfat/ExFATVolume.h"

#include <cstdint>

/// The volume of a partition that no table lists any more: "\\.\PhysicalDriveN" at a byte offset.
class CLostExFATVolume : public CExFATVolume {
public:
    /// Opens the drive and reads the boot sector at startOffset; test IsOpened() afterwards.
    CLostExFATVolume(int drive, uint64_t startOffset)
        : CExFATVolume(drive, startOffset), m_Drive(drive), m_StartOffset(startOffset) {}

    /// The partition's byte offset on the drive, added to every read.
    uint64_t GetStartOffset() const override { return m_StartOffset; }
    /// The physical drive number.
    int GetDriveNumber() const { return m_Drive; }

private:
    int m_Drive;
    uint64_t m_StartOffset;
};
