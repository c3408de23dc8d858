// CDeepScanHitList: packing hits and making their names again.
#include "engine/deepscan/DeepScanHitList.h"

#include "engine/deepscan/CarveNames.h"

#include <new>

// Packs each hit into fixed-size blocks and rebuilds it on request. Add looks up the extension in
// a shared table and checks that the other fields fit the packed form and that the name can be
// made again from the hit's position. Hits that fail go whole into a map under the same index,
// with a marker in the packed slot that sends GetHit there.
bool CDeepScanHitList::Add(const tagDeepScanHit& hit) {
    // True when each block is full: with 16384 hits and one block, 1 equals 1 and a second is
    // made. Failure here leaves the list unchanged.
    if (m_Count / kBlockHits == m_Blocks.size()) {
        std::unique_ptr<tagPackedHit[]> block(new (std::nothrow) tagPackedHit[kBlockHits]);
        if (!block)
            return false;
        m_Blocks.push_back(std::move(block));
    }
    tagPackedHit& packed = m_Blocks[m_Count / kBlockHits][m_Count % kBlockHits];
    const std::string_view extension = GetHitText(hit.m_Extension, kDeepScanHitExtensionBytes);
    size_t index = 0;
    while (index < m_Extensions.size() && m_Extensions[index] != extension)
        ++index;
    // Indexes 0 to 254 are usable, because 255 is the kWholeHit marker; once the table is full,
    // hits with a new extension are kept whole.
    if (index == m_Extensions.size() && index < kWholeHit)
        m_Extensions.emplace_back(extension);
    const bool fits = index < kWholeHit && hit.m_Offset >= 0 && hit.m_Offset <= UINT32_MAX &&
                      hit.m_PluginIndex >= 0 && hit.m_PluginIndex <= UINT16_MAX && hit.m_Status >= 0 &&
                      hit.m_Status < 256 && hit.m_Checked == 0 && m_Count < INT32_MAX &&
                      GetHitText(hit.m_Name, kDeepScanHitNameBytes) ==
                          FormatHitName(static_cast<int32_t>(m_Count + 1), extension);
    packed.m_WindowBase = hit.m_WindowBase;
    packed.m_Size = hit.m_Size;
    packed.m_Offset = fits ? static_cast<uint32_t>(hit.m_Offset) : 0;
    packed.m_PluginIndex = fits ? static_cast<uint16_t>(hit.m_PluginIndex) : 0;
    packed.m_Status = fits ? static_cast<uint8_t>(hit.m_Status) : 0;
    packed.m_Extension = fits ? static_cast<uint8_t>(index) : kWholeHit;
    if (!fits)
        m_Whole.emplace(m_Count, hit);
    ++m_Count;
    return true;
}

bool CDeepScanHitList::GetHit(size_t index, tagDeepScanHit* out) const {
    if (index >= m_Count || !out)
        return false;
    const tagPackedHit& packed = m_Blocks[index / kBlockHits][index % kBlockHits];
    if (packed.m_Extension == kWholeHit) {
        *out = m_Whole.at(index);
        return true;
    }
    tagDeepScanHit hit;
    hit.m_PluginIndex = packed.m_PluginIndex;
    hit.m_WindowBase = packed.m_WindowBase;
    hit.m_Offset = packed.m_Offset;
    hit.m_Size = packed.m_Size;
    hit.m_Status = packed.m_Status;
    const std::string& extension = m_Extensions[packed.m_Extension];
    SetHitText(hit.m_Extension, kDeepScanHitExtensionBytes, extension);
    // Names count from 1 and indexes from 0, so index 0 reads back as "File0000001", matching the
    // check in Add.
    SetHitText(hit.m_Name, kDeepScanHitNameBytes, FormatHitName(static_cast<int32_t>(index + 1), extension));
    *out = hit;
    return true;
}
