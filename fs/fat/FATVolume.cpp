// CFATVolume: FAT16.
#include "fs/fat/FATVolume.h"

#include "fs/fat/FATTime.h"

CFATVolume::CFATVolume(char16_t letter) : CFATVolumeBase(EFATKind::kFAT16, letter) {}

CFATVolume::CFATVolume(int drive, uint64_t startOffset)
    : CFATVolumeBase(EFATKind::kFAT16, drive, startOffset) {}

uint32_t CFATVolume::GetRootCluster() const {
    return IsOpened() ? static_cast<uint32_t>(GetBootSector().rootDirOffset / GetClusterSize()) : 0;
}

bool CFATVolume::GetFatEntry(uint16_t n, uint16_t* out) {
    uint32_t v = 0;
    if (!ReadFatValue(n, &v))
        return false;
    *out = static_cast<uint16_t>(v);
    return true;
}

bool CFATVolume::GetFileClusterList(uint16_t first, std::vector<uint16_t>* list, uint32_t size) {
    list->clear();
    std::vector<uint32_t> chain;
    if (!ReadClusterChain(first, size, &chain))
        return false;
    // FAT16 cluster numbers never pass 0xFFEF, so each fits the 16-bit list.
    list->assign(chain.begin(), chain.end());
    return true;
}

bool CFATVolume::ReadRootDir(std::vector<uint8_t>* entries, uint16_t* count) {
    std::vector<uint8_t> bytes;
    if (!ReadRootRegion(&bytes))
        return false;
    *count = GetBootSector().rootEntries;
    *entries = std::move(bytes);
    return true;
}

CString CFATVolume::FormatDateTime(uint16_t date, uint16_t time) {
    return FormatFATDateTime(date, time);
}
