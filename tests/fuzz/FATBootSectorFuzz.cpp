// libFuzzer target: the FAT16 and FAT32 boot-sector decoder on any bytes.
#include "fs/fat/FATBootSector.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CByteSpan bytes(data, size);
    for (EFATKind kind : {EFATKind::kFAT16, EFATKind::kFAT32}) {
        tagFATBootSector b;
        if (DecodeFATBootSector(bytes, kind, &b) != kBootAccepted)
            continue;
        // What callers derive from an accepted sector must hold for every accepted sector.
        if (b.clusterCount == 0 || b.clusterSize == 0 || b.dataOffset < b.rootDirOffset ||
            b.rootDirOffset < b.firstFatOffset || b.LastCluster() < b.clusterCount)
            __builtin_trap();
        if (kind == EFATKind::kFAT32 && (b.rootCluster < 2 || b.rootCluster > b.LastCluster()))
            __builtin_trap();
    }
    return 0;
}
