// CRecoverFileFAT32: recovers and previews a file of a FAT32 volume.
#pragma once

#include "engine/recovery/RecoverFATFamily.h"
#include "fs/fat/FAT32Volume.h"
#include "fs/fat/LostFAT32Volume.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

/// How the FAT32 recoverer reaches its volume (FAT32: 32-bit cluster numbers, chains of 28-bit entries).
struct tagFAT32RecoverTraits {
    using TVolume = CFAT32Volume;
    static std::unique_ptr<TVolume> Open(char16_t letter) { return std::make_unique<CFAT32Volume>(letter); }
    static std::unique_ptr<TVolume> OpenLost(int drive, uint64_t offset) {
        return std::make_unique<CLostFAT32Volume>(drive, offset);
    }
    static uint32_t FirstCluster(const CFileItem& item) {
        return item.m_FirstCluster;
    }
    static bool ChainOf(TVolume& volume, uint32_t first, uint64_t size, std::vector<uint32_t>* list) {
        return volume.GetFileClusterList(first, list, static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)));
    }
};

/// Copies the item's clusters: the run from its first cluster when it is contiguous, else its FAT
/// chain, which must hold exactly the clusters its size needs (the formatted mode and a percentage
/// of 0 take the run from the first cluster whatever the chain says).
class CRecoverFileFAT32 : public CRecoverFileFATFamily<tagFAT32RecoverTraits> {
public:
    explicit CRecoverFileFAT32(IScanOwner* progress) : CRecoverFileFATFamily(progress) {}
};
