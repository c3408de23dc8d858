// Boot-sector classification by OEM name (NTFS, exFAT) and by the BIOS parameter block (FAT).
#include "disk/BootSectorKind.h"

namespace {

constexpr size_t kSectorBytes = 512;

// Boot-sector fields (offsets in the sector).
constexpr size_t kOemNameOffset = 3;            // 8 bytes
constexpr size_t kBytesPerSectorOffset = 11;    // u16
constexpr size_t kSectorsPerClusterOffset = 13; // u8
constexpr size_t kReservedSectorsOffset = 14;   // u16
constexpr size_t kFatCountOffset = 16;          // u8
constexpr size_t kRootEntriesOffset = 17;       // u16, 0 on FAT32
constexpr size_t kTotalSectors16Offset = 19;    // u16
constexpr size_t kMediaOffset = 21;             // u8
constexpr size_t kSectorsPerFat16Offset = 22;   // u16, 0 on FAT32
constexpr size_t kTotalSectors32Offset = 32;    // u32
constexpr size_t kSectorsPerFat32Offset = 36;   // u32
constexpr size_t kFat16TypeOffset = 54;         // 8 bytes, "FAT16   "
constexpr size_t kFat32TypeOffset = 82;         // 8 bytes, "FAT32   "
constexpr size_t kSignatureOffset = 510;        // 0x55 0xAA

bool IsPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// The fields that every FAT volume has, whatever wrote it; a sector failing these is no FAT volume
// even when a type text happens to stand at the right place.
bool HasSoundFatParameters(CByteSpan s) {
    uint16_t bytesPerSector = 0;
    uint8_t sectorsPerCluster = 0;
    uint16_t reserved = 0;
    uint8_t fats = 0;
    uint8_t media = 0;
    uint16_t total16 = 0;
    uint32_t total32 = 0;
    if (!s.U16(kBytesPerSectorOffset, &bytesPerSector) ||
        !s.U8(kSectorsPerClusterOffset, &sectorsPerCluster) || !s.U16(kReservedSectorsOffset, &reserved) ||
        !s.U8(kFatCountOffset, &fats) || !s.U8(kMediaOffset, &media) ||
        !s.U16(kTotalSectors16Offset, &total16) || !s.U32(kTotalSectors32Offset, &total32))
        return false;
    if (bytesPerSector < 512 || bytesPerSector > 4096 || !IsPowerOfTwo(bytesPerSector))
        return false;
    if (!IsPowerOfTwo(sectorsPerCluster)) // 1 to 128
        return false;
    if (reserved == 0 || fats == 0)
        return false;
    // Media descriptors: 0xF0 for removable media, 0xF8 to 0xFF for the rest.
    if (media != 0xF0 && media < 0xF8)
        return false;
    return total16 != 0 || total32 != 0;
}

} // namespace

FileSystemKind DetectBootSectorKind(CByteSpan s) {
    if (s.Equals(kOemNameOffset, "NTFS    ", 8))
        return kFsNTFS;
    if (s.Equals(kOemNameOffset, "EXFAT   ", 8))
        return kFsExFAT;
    if (!HasSoundFatParameters(s))
        return kFsUnknown;
    uint16_t rootEntries = 0;
    uint16_t sectorsPerFat16 = 0;
    uint32_t sectorsPerFat32 = 0;
    if (!s.U16(kRootEntriesOffset, &rootEntries) || !s.U16(kSectorsPerFat16Offset, &sectorsPerFat16))
        return kFsUnknown;
    if (s.Equals(kFat16TypeOffset, "FAT16   ", 8))
        return rootEntries != 0 && sectorsPerFat16 != 0 ? kFsFAT16 : kFsUnknown;
    if (s.Equals(kFat32TypeOffset, "FAT32   ", 8)) {
        if (!s.U32(kSectorsPerFat32Offset, &sectorsPerFat32))
            return kFsUnknown;
        return sectorsPerFat16 == 0 && sectorsPerFat32 != 0 ? kFsFAT32 : kFsUnknown;
    }
    return kFsUnknown;
}

bool HasBootSignature(CByteSpan s) {
    static const uint8_t kSignature[2] = {0x55, 0xAA};
    return s.Equals(kSignatureOffset, kSignature, sizeof kSignature);
}

FileSystemKind DetectBootSectorKind(const uint8_t* sector) {
    return DetectBootSectorKind(CByteSpan(sector, sector ? kSectorBytes : 0));
}
