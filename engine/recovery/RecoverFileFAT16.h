// CRecoverFileFAT16: recovers and previews a file of a FAT16 volume.
#pragma once

#include "engine/recovery/RecoverFATFamily.h"
#include "fs/fat/FATVolume.h"
#include "fs/fat/LostFATVolume.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

/// How the FAT16 recoverer reaches its volume (FAT16: cluster numbers and counts of 16 bits).
struct tagFAT16RecoverTraits {
    using TVolume = CFATVolume;
    static std::unique_ptr<TVolume> Open(char16_t letter) { return std::make_unique<CFATVolume>(letter); }
    static std::unique_ptr<TVolume> OpenLost(int drive, uint64_t offset) {
        return std::make_unique<CLostFATVolume>(drive, offset);
    }
    static uint32_t FirstCluster(const CFileItem& item) {
        return item.m_FirstCluster & 0xFFFF;
    }
    static bool ChainOf(TVolume& volume, uint32_t first, uint64_t size, std::vector<uint32_t>* list) {
        std::vector<uint16_t> chain;
        if (first > 0xFFFF ||
            !volume.GetFileClusterList(static_cast<uint16_t>(first), &chain, static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX))))
            return false;
        list->assign(chain.begin(), chain.end());
        return true;
    }
};

/// Copies the item's clusters: the run from its first cluster when it is contiguous, else its FAT
/// chain, which must hold exactly the clusters its size needs (the formatted mode and a percentage
/// of 0 take the run from the first cluster whatever the chain says).
class CRecoverFileFAT16 : public CRecoverFileFATFamily<tagFAT16RecoverTraits> {
public:
    explicit CRecoverFileFAT16(IScanOwner* progress) : CRecoverFileFATFamily(progress) {}
};
