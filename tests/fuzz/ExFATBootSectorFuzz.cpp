// libFuzzer target: the exFAT boot-sector decoder on any bytes.
#include "fs/exfat/ExFATBootSector.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tagExFATBootSector b;
    if (DecodeExFATBootSector(CByteSpan(data, size), &b) != kBootAccepted)
        return 0;
    // The heap and the FAT of an accepted sector lie inside the volume, in order (in sectors, as a
    // volume length near 2^64 sectors has no byte count).
    const uint64_t heapEnd =
        b.heapOffsetSectors + (static_cast<uint64_t>(b.clusterCount) << b.sectorsPerClusterShift);
    if (b.clusterSize == 0 || b.fatOffset >= b.heapOffset || heapEnd > b.volumeLength || b.rootCluster < 2 ||
        b.rootCluster > b.LastCluster())
        __builtin_trap();
    return 0;
}
