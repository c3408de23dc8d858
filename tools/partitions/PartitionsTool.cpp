// dravolin-partitions: the lost-partition search on a whole-disk image, from the command line.
//   dravolin-partitions partitions --quick|--deep DISK
// prints one tab-separated line per partition found:
//   first  start  hidden  sectors  kind  label
// first is the volume's first sector (start + hidden); kind 7 NTFS, 11 FAT32, 6 FAT16, -7 exFAT.
#include "disk/PhysicalDiskList.h"
#include "engine/PartitionScanControl.h"
#include "engine/ScanOwnerQueue.h"
#include "platform/RawFile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kDrive = 0;

int Usage() {
    std::fprintf(stderr, "usage: dravolin-partitions partitions --quick|--deep DISK\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "partitions") != 0)
        return Usage();
    const bool deep = std::strcmp(argv[2], "--deep") == 0;
    if (!deep && std::strcmp(argv[2], "--quick") != 0)
        return Usage();
    // The image stands for the first physical drive; it is opened read-only, like any drive.
    SetDeviceMapping(u"\\\\.\\PhysicalDrive0", CString::FromUtf8(argv[3]));
    CPhysicalDiskList disks;
    (void)disks.Enumerate();
    const PhysicalDiskInfo* disk = disks.FindByDriveNumber(kDrive);
    if (!disk) {
        std::fprintf(stderr, "dravolin-partitions: cannot open %s\n", argv[3]);
        return 1;
    }
    CScanOwnerQueue owner;
    CPartitionScanControl scanner(&owner);
    scanner.SetDisk(kDrive, disk);
    if (deep) {
        if (!scanner.StartDeepScan()) {
            std::fprintf(stderr, "dravolin-partitions: the search did not start\n");
            return 1;
        }
        scanner.Reset(true);
    } else {
        (void)scanner.QuickParsePartition({});
    }
    std::printf("# first\tstart\thidden\tsectors\tkind\tlabel\n");
    for (const PartitionEntry& p : scanner.GetFoundPartitions()) {
        std::printf("%llu\t%llu\t%llu\t%llu\t%d\t%s\n", static_cast<unsigned long long>(p.m_StartSector + p.m_HiddenSectors),
                    static_cast<unsigned long long>(p.m_StartSector), static_cast<unsigned long long>(p.m_HiddenSectors),
                    static_cast<unsigned long long>(p.m_SectorCount), static_cast<int>(p.m_Type), p.m_Name.ToUtf8().c_str());
    }
    return 0;
}
