// The reasons a FAT or exFAT boot sector is refused, each with its own text for the trace.
#pragma once

/// Why a boot sector was refused; kBootAccepted when it was not.
enum EBootSectorDefect : int {
    kBootAccepted = 0,
    kBootTooShort,             ///< fewer than 512 bytes
    kBootNoSignature,          ///< no 0xAA55 at 510
    kBootWrongType,            ///< the type text ("FAT16", "FAT32", "EXFAT   ") is missing
    kBootBadBytesPerSector,    ///< not 512, 1024, 2048 or 4096 (exFAT: shift outside 9 to 12)
    kBootBadSectorsPerCluster, ///< not a power of two from 1 to 128 (exFAT: shift too large)
    kBootBadClusterSize,       ///< the cluster is larger than the format allows
    kBootBadReservedSectors,   ///< no reserved sector for the boot sector itself
    kBootBadFatCount,          ///< no FAT, more than two (exFAT: not exactly one)
    kBootBadFatSize,           ///< sectors per FAT is 0
    kBootBadRootEntries,       ///< FAT16 without root entries
    kBootBadTotalSectors,      ///< the volume length is 0
    kBootAreasPastEnd,         ///< the FATs or the root region end beyond the volume
    kBootTooFewClusters,       ///< FAT16 with a FAT12-sized cluster count, or no cluster at all
    kBootTooManyClusters,      ///< more clusters than the entry width can number
    kBootFatTooSmall,          ///< the FAT cannot hold an entry for every cluster
    kBootBadRootCluster,       ///< the root directory's cluster lies outside the cluster heap
    kBootBadMustBeZero,        ///< exFAT: the bytes 11 to 63 that overlay the FAT parameter block are not 0
    kBootBadFatOffset,         ///< exFAT: the FAT starts inside the boot region
    kBootBadHeapOffset,        ///< exFAT: the cluster heap starts before the end of the FAT
};

/// A short English text of the defect, for the debug trace.
const char16_t* BootSectorDefectText(EBootSectorDefect defect);
