// CFAT32Volume: FAT32.
#include "fs/fat/FAT32Volume.h"

#include "fs/fat/FATTime.h"

CFAT32Volume::CFAT32Volume(char16_t letter) : CFATVolumeBase(EFATKind::kFAT32, letter) {}

CFAT32Volume::CFAT32Volume(int drive, uint64_t startOffset)
    : CFATVolumeBase(EFATKind::kFAT32, drive, startOffset) {}

CString CFAT32Volume::FormatDateTime(uint16_t date, uint16_t time) {
    return FormatFATDateTime(date, time);
}
