// Fuzzes the GPT header and entry decoders and the GPT walk: the input is the disk from LBA 1 on,
// behind a protective MBR.
#include "FuzzDisk.h"

#include "disk/DiskPartitionTable.h"
#include "disk/PartitionRecords.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tagGptHeader header;
    (void)DecodeGptHeader(CByteSpan(data, size), &header);
    tagGptEntry entry;
    if (DecodeGptEntry(CByteSpan(data, size), &entry) && entry.name.GetLength() > 36)
        std::abort();

    std::vector<uint8_t> disk(512 + size, 0);
    disk[446 + 4] = 0xEE;                  // the protective slot: type
    disk[446 + 8] = 1;                     // starts at LBA 1
    std::memset(&disk[446 + 12], 0xFF, 4); // and covers the disk
    disk[510] = 0x55;
    disk[511] = 0xAA;
    if (size)
        std::memcpy(&disk[512], data, size);
    const bool sizeUnknown = size > 0 && (data[size - 1] & 1);
    const CFuzzDisk source(CByteSpan(disk.data(), disk.size()), sizeUnknown);
    CDiskPartitionTable table;
    if (!table.ReadTableFrom(source) || table.GetTableStyle() != 2)
        std::abort(); // a signed MBR with a protective slot is a GPT disk, header or not
    const uint64_t sectors = disk.size() / 512;
    for (int i = 0; i < table.GetCount(); ++i) {
        const PartitionEntry* e = table.GetAt(i);
        if (!e || e->m_Name.GetLength() > 36 || (!sizeUnknown && e->m_StartSector >= sectors))
            std::abort();
    }
    return 0;
}
