// The packed hit list: every hit reads back as it was added, packed or kept whole.
#include "engine/deepscan/CarveNames.h"
#include "engine/deepscan/DeepScanHitList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

tagDeepScanHit MakeHit(int32_t number, const char* extension, int64_t base, int64_t offset, int64_t size,
                       int32_t status) {
    tagDeepScanHit hit;
    hit.m_PluginIndex = number % 7;
    hit.m_WindowBase = base;
    hit.m_Offset = offset;
    hit.m_Size = size;
    hit.m_Status = status;
    SetHitText(hit.m_Extension, kDeepScanHitExtensionBytes, extension);
    SetHitText(hit.m_Name, kDeepScanHitNameBytes, FormatHitName(number, extension));
    return hit;
}

bool SameBytes(const tagDeepScanHit& a, const tagDeepScanHit& b) {
    uint8_t x[kDeepScanHitRecordSize], y[kDeepScanHitRecordSize];
    return EncodeDeepScanHit(a, x, sizeof x) && EncodeDeepScanHit(b, y, sizeof y) && std::memcmp(x, y, sizeof x) == 0;
}

} // namespace

TEST(DeepScanHitList, ReadsEveryHitBackAsAddedAcrossBlocksAndOddShapes) {
    // Hits as the scan makes them pack; a hit with another name, a large offset, a check mark, a
    // plug-in index past 16 bits or a 300th extension is kept whole. Either way the stored bytes
    // of a hit read back must equal those added.
    std::vector<tagDeepScanHit> added;
    const char* extensions[] = {"jpg", "png", "zip", "bin", "docx"};
    for (int32_t i = 0; i < 40000; ++i)
        added.push_back(MakeHit(i + 1, extensions[i % 5], int64_t{i} * 0x1F40000, (i * 512) % 0x1F40000,
                                1000 + i, i % 3 == 0 ? 2 : 1));
    struct tagOdd {
        size_t m_At;
        void (*m_Change)(tagDeepScanHit*);
    } odd[] = {
        {3, [](tagDeepScanHit* h) { SetHitText(h->m_Name, kDeepScanHitNameBytes, "Renamed.jpg"); }},
        {17000, [](tagDeepScanHit* h) { h->m_Offset = int64_t{1} << 33; }},
        {17001, [](tagDeepScanHit* h) { h->m_Checked = 1; }},
        {20000, [](tagDeepScanHit* h) { h->m_PluginIndex = 70000; }},
        {20001, [](tagDeepScanHit* h) { h->m_Status = 300; }},
    };
    for (const tagOdd& o : odd)
        o.m_Change(&added[o.m_At]);
    for (int i = 0; i < 300; ++i) {
        const std::string extension = "e" + std::to_string(i);
        added.push_back(MakeHit(static_cast<int32_t>(added.size() + 1), extension.c_str(), 0, 512, 10, 1));
    }
    CDeepScanHitList list;
    for (const tagDeepScanHit& hit : added)
        ASSERT_TRUE(list.Add(hit));
    ASSERT_EQ(added.size(), list.GetCount());
    tagDeepScanHit back;
    for (size_t i = 0; i < added.size(); ++i) {
        ASSERT_TRUE(list.GetHit(i, &back)) << i;
        ASSERT_TRUE(SameBytes(added[i], back)) << "hit " << i << " named " << back.m_Name;
    }
    EXPECT_FALSE(list.GetHit(added.size(), &back));
}
