// FileSystemKind and DetectBootSectorKind: which file system a boot sector belongs to.
#pragma once

#include "platform/ByteSpan.h"

#include <cstdint>

/// The file-system codes the partition list, the lost-partition search and the scan-result files use.
enum FileSystemKind : int32_t {
    kFsUnknown = 0,
    kFsFAT16 = 6,
    kFsNTFS = 7,
    kFsFAT32 = 11,
    kFsExFAT = -7,
};

/// Classifies a boot sector: "NTFS    " or "EXFAT   " as the OEM name, or a FAT16 or FAT32 volume
/// whose BIOS parameter block is sound and whose file-system type text names it. The OEM name of a
/// FAT volume is not consulted, so volumes formatted by Linux, macOS or a camera are recognised.
/// Bytes missing from a short span simply fail the checks that need them.
FileSystemKind DetectBootSectorKind(CByteSpan sector);
/// Whether a boot sector (or an MBR or EBR) ends with the signature 0x55 0xAA at byte 510.
bool HasBootSignature(CByteSpan sector);
/// The same for a 512-byte sector in memory.
FileSystemKind DetectBootSectorKind(const uint8_t* sector);
