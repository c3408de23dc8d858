// CDeepScanHitList: the hits of a whole deep scan in a few tens of bytes each.
#pragma once

#include "engine/deepscan/DeepScanHit.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// Keeps hits in arrival order with only what listing and carving need: window base, offset, size,
/// plug-in, status and extension, 24 bytes a hit (a disk with ten million hits fits a 32-bit
/// process). The name is not kept: the scan names hit n "File%.7d.<extension>", so it is made
/// again when a hit is read back. A hit that does not fit that shape (another name, a large
/// offset, a check mark) is kept whole, so every hit reads back exactly as it was added.
class CDeepScanHitList {
public:
    CDeepScanHitList() = default;
    CDeepScanHitList(const CDeepScanHitList&) = delete;
    CDeepScanHitList& operator=(const CDeepScanHitList&) = delete;

    /// Appends a copy of the hit; false when memory ran out (the hit is then not kept).
    [[nodiscard]] bool Add(const tagDeepScanHit& hit);
    size_t GetCount() const { return m_Count; }
    /// The hit at index as it was added; false past the end.
    [[nodiscard]] bool GetHit(size_t index, tagDeepScanHit* out) const;

private:
    struct tagPackedHit {
        int64_t m_WindowBase;
        int64_t m_Size;
        uint32_t m_Offset;
        uint16_t m_PluginIndex;
        uint8_t m_Status;
        uint8_t m_Extension; ///< index into m_Extensions; kWholeHit: the hit is in m_Whole
    };
    static_assert(sizeof(tagPackedHit) == 24, "a packed hit is 24 bytes");
    static constexpr uint8_t kWholeHit = 0xFF;
    /// Hits per block: blocks are never moved, so the list grows without copying what it holds.
    static constexpr size_t kBlockHits = 16384;

    std::vector<std::unique_ptr<tagPackedHit[]>> m_Blocks;
    size_t m_Count = 0;
    std::vector<std::string> m_Extensions;
    std::map<size_t, tagDeepScanHit> m_Whole;
};
