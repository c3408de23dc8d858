// tagAdvScanSettings: the advanced settings of a deep scan (range, step, size filter).
#pragma once

#include <cstdint>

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
