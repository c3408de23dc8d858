// Fuzzes the MBR walk with its extended chains (and any GPT it points to): the input is the disk.
#include "FuzzDisk.h"

#include "disk/DiskPartitionTable.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is boot code, which the walk never reads: it chooses whether the size is known.
    const bool sizeUnknown = size > 0 && (data[0] & 1);
    const CFuzzDisk disk(CByteSpan(data, size), sizeUnknown);
    CDiskPartitionTable table;
    if (!table.ReadTableFrom(disk))
        return 0;
    const uint64_t sectors = size / 512;
    for (int i = 0; i < table.GetCount(); ++i) {
        const PartitionEntry* e = table.GetAt(i);
        if (!e || (!sizeUnknown && e->m_StartSector >= sectors))
            std::abort(); // a partition past the end of a disk of known size is left out
        (void)e->FormatSize();
    }
    return 0;
}
