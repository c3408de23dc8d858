// tagAdvScanSettings: the advanced settings of a deep scan (range, step, size filter).
#pragma once

#include <cstddef>
#include <cstdint>

/// The steps a deep scan may take, in bytes, in the order the settings dialog offers them; each is
/// also the sector size of the scan's reader, whose window grows with it, so no other value is taken.
constexpr size_t kAdvClusterOptionCount = 8;
constexpr uint32_t kAdvClusterSizes[kAdvClusterOptionCount] = {512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};

/// Whether step is one of kAdvClusterSizes.
constexpr bool IsAllowedScanStep(uint32_t step) {
    for (const uint32_t allowed : kAdvClusterSizes) {
        if (allowed == step)
            return true;
    }
    return false;
}

/// The main window holds one for the current deep-scan source; the deep scan reads it when it starts.
struct tagAdvScanSettings {
    int32_t m_Enabled = 0;                 ///< 1: the deep scan applies this record
    int32_t m_SizeFilter = 1;              ///< 1: only hits from m_MinSize to m_MaxSize bytes are kept
    uint32_t m_ClusterSize = 512;          ///< the scan's step and its reader's sector size, bytes
    uint64_t m_MinSize = 512;              ///< smallest hit kept, bytes
    uint64_t m_MaxSize = 0x280000000ull;   ///< largest hit kept, bytes (10 GiB)
    uint64_t m_ScanStart = 0;              ///< first byte of the range
    uint64_t m_ScanLength = 0;             ///< length of the range; 0 with a start of 0: the whole source
};
