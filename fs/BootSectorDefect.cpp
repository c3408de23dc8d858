// Texts of the boot-sector defects.
#include "fs/BootSectorDefect.h"

// Each defect maps to a string literal, so the pointer stays good for the whole run and the caller
// must not free it. The switch has no default label, which lets compilers that check enum switches
// warn when a new enumerator has no case here; add its text together with the enumerator.
const char16_t* BootSectorDefectText(EBootSectorDefect defect) {
    switch (defect) {
    case kBootAccepted:
        return u"accepted";
    case kBootTooShort:
        return u"boot sector shorter than 512 bytes";
    case kBootNoSignature:
        return u"no 0xAA55 signature";
    case kBootWrongType:
        return u"type text missing";
    case kBootBadBytesPerSector:
        return u"bad bytes per sector";
    case kBootBadSectorsPerCluster:
        return u"bad sectors per cluster";
    case kBootBadClusterSize:
        return u"cluster too large";
    case kBootBadReservedSectors:
        return u"no reserved sectors";
    case kBootBadFatCount:
        return u"bad number of FATs";
    case kBootBadFatSize:
        return u"bad FAT size";
    case kBootBadRootEntries:
        return u"no root directory entries";
    case kBootBadTotalSectors:
        return u"no total sectors";
    case kBootAreasPastEnd:
        return u"FAT or root region past the end of the volume";
    case kBootTooFewClusters:
        return u"too few clusters for the FAT type";
    case kBootTooManyClusters:
        return u"too many clusters for the FAT type";
    case kBootFatTooSmall:
        return u"FAT smaller than the cluster count needs";
    case kBootBadRootCluster:
        return u"root directory cluster outside the volume";
    case kBootBadMustBeZero:
        return u"bytes 11 to 63 not zero";
    case kBootBadFatOffset:
        return u"FAT inside the boot region";
    case kBootBadHeapOffset:
        return u"cluster heap before the end of the FAT";
    }
    // Each enumerator returns above, so this is reached only by a value outside the list, such as
    // an integer cast to the enum. The result is therefore never null and can be traced directly.
    return u"unknown defect";
}
