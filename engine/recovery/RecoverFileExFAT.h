// CRecoverFileExFAT: recovers and previews a file of a ExFAT volume.
#pragma once

#include "engine/recovery/RecoverFATFamily.h"
#include "fs/exfat/ExFATVolume.h"
#include "fs/exfat/LostExFATVolume.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

/// How the ExFAT recoverer reaches its volume (exFAT: the run or the FAT chain the stream extension names).
struct tagExFATRecoverTraits {
    using TVolume = CExFATVolume;
    static std::unique_ptr<TVolume> Open(char16_t letter) { return std::make_unique<CExFATVolume>(letter); }
    static std::unique_ptr<TVolume> OpenLost(int drive, uint64_t offset) {
        return std::make_unique<CLostExFATVolume>(drive, offset);
    }
    static uint32_t FirstCluster(const CFileItem& item) {
        return item.m_FirstCluster;
    }
    static bool ChainOf(TVolume& volume, uint32_t first, uint64_t size, std::vector<uint32_t>* list) {
        return volume.GetFileClusterList(first, list, size);
    }
};

/// Copies the item's clusters: the run from its first cluster when it is contiguous, else its FAT
/// chain, which must hold exactly the clusters its size needs (the formatted mode and a percentage
/// of 0 take the run from the first cluster whatever the chain says).
class CRecoverFileExFAT : public CRecoverFileFATFamily<tagExFATRecoverTraits> {
public:
    explicit CRecoverFileExFAT(IScanOwner* progress) : CRecoverFileFATFamily(progress) {}
};
