// The deep scan's engine with small plug-ins of the test's own: acceptance, size cut and filter,
// the signature offset table and skipping over accepted files only.
#include "DeepScanSupport.h"

#include "disk/DiskMappingPointer.h"
#include "engine/scan/ScanContext.h"
#include "engine/deepscan/SuperScanEngine.h"

#include <cstring>
#include <map>

namespace {

/// What the test plug-in says about a candidate at an absolute offset; offsets not listed are rejected.
struct tagAnswer {
    int64_t m_Size = 0;
    const char* m_Extension = "dat";
    int32_t m_Status = 1;
};
std::map<uint64_t, tagAnswer> g_Answers;
int64_t g_SizeAtOnce = 0;

extern "C" void TestFormatName(char* name) { std::strcpy(name, "FILE_TYPE_TEST"); }
extern "C" int64_t TestSizeAtOnce(const uint8_t*) { return g_SizeAtOnce; }
extern "C" int TestRawFileInfo(CDiskMappingPointer* reader, tagRawFileInfo* info) {
    const auto it = g_Answers.find(reader->GetCurrentOffset());
    if (it == g_Answers.end())
        return 0;
    info->m_Flags = kRawInfoSize | kRawInfoExtension | kRawInfoStatus;
    info->m_Size = it->second.m_Size;
    std::strncpy(info->m_Extension, it->second.m_Extension, sizeof(info->m_Extension) - 1);
    info->m_Status = it->second.m_Status;
    return 1;
}

/// An image of noise with the signature "QZSIG!" at the offsets.
CString WriteImage(const CTempFolder& folder, size_t size, const std::vector<uint64_t>& offsets) {
    std::vector<uint8_t> image = NoiseBytes(size, 7);
    for (uint64_t at : offsets)
        std::memcpy(image.data() + at, "QZSIG!", 6);
    const CString path = folder.Join(u"test.img");
    EXPECT_TRUE(WriteBytes(path, image));
    return path;
}

/// Runs the engine with the test plug-in over the image; returns the hits.
std::vector<std::unique_ptr<tagDeepScanHit>> Scan(const CString& image, bool lengthFlag,
                                                  const tagAdvScanSettings* adv = nullptr) {
    auto owner = std::make_shared<CHitOwner>();
    CScanContext scan(owner, tagScanSettings{}, CScanBodyTable{}, nullptr);
    CSuperScanEngine engine(&scan, nullptr);
    tagTypePlugin plugin{};
    plugin.m_RecordSize = sizeof(plugin);
    plugin.m_Simple = 1;
    plugin.m_LengthFlag = lengthFlag ? 1 : 0;
    plugin.m_GetSupportFormat = &TestFormatName;
    plugin.m_GetRawFileInfo = &TestRawFileInfo;
    plugin.m_GetFileSizeAtOnce = lengthFlag ? &TestSizeAtOnce : nullptr;
    tagFileSign sign{};
    std::memcpy(sign.m_Pattern, "QZSIG!", 6);
    sign.m_Length = 6;
    engine.AddPlugin(plugin, &sign, nullptr);
    if (adv)
        engine.SetAdvancedSettings(*adv);
    CDiskMappingPointer reader(image, 0, false, 0, 512, 0);
    engine.SetReader(&reader);
    EXPECT_EQ(engine.Run(0), 1);
    return owner->TakeDeepScanHits();
}

int64_t StartOf(const tagDeepScanHit& hit) { return hit.m_WindowBase + hit.m_Offset; }

} // namespace

TEST(SuperScanEngine, CutsAFileRunningPastTheSourceEndAndMarksItIncomplete) {
    CTempFolder folder;
    const CString image = WriteImage(folder, 65536, {8192, 16384});
    g_Answers = {{8192, {4096, "dat", kRawStatusComplete}}, {16384, {1 << 20, "dat", kRawStatusComplete}}};
    const auto hits = Scan(image, false);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->m_Size, 4096);
    EXPECT_EQ(hits[0]->m_Status, kRawStatusComplete);
    EXPECT_STREQ(hits[0]->m_Name, "File0000001.dat");
    EXPECT_EQ(StartOf(*hits[1]), 16384);
    EXPECT_EQ(hits[1]->m_Size, 65536 - 16384);
    EXPECT_EQ(hits[1]->m_Status, kRawStatusIncomplete);
    EXPECT_STREQ(hits[1]->m_Name, "File0000002.dat");
}

TEST(SuperScanEngine, KeepsOnlySizesWithinTheFilterAndCleansExtensions) {
    CTempFolder folder;
    const CString image = WriteImage(folder, 65536, {4096, 8192, 12288, 16384});
    g_Answers = {{4096, {511, "dat", 1}},
                 {8192, {512, "dat", 1}},
                 {12288, {2048, "../..\\x:y", 1}},
                 {16384, {1024, "dat", kRawStatusRejected}}};
    auto hits = Scan(image, false);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(StartOf(*hits[0]), 8192);
    EXPECT_STREQ(hits[1]->m_Extension, "xy");
    EXPECT_STREQ(hits[1]->m_Name, "File0000002.xy");

    tagAdvScanSettings off;
    off.m_SizeFilter = 0;
    hits = Scan(image, false, &off);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0]->m_Size, 511);
}

TEST(SuperScanEngine, MovesAnIsoHitBackToItsFirstSectorWhenThereIsOne) {
    CTempFolder folder;
    const CString image = WriteImage(folder, 0x20000, {0x4000, 0x9000});
    g_Answers = {{0x4000, {4096, "iso", 1}}, {0x9000, {4096, "iso", 1}}};
    const auto hits = Scan(image, false);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->m_WindowBase, 0);
    EXPECT_EQ(hits[0]->m_Offset, 0x4000);
    EXPECT_EQ(hits[1]->m_WindowBase, 0x1000);
    EXPECT_EQ(hits[1]->m_Offset, 0);
}

TEST(SuperScanEngine, SkipsOverAcceptedFilesOnly) {
    CTempFolder folder;
    // A rejected header at 0 whose size field claims 100000 bytes, a real file at 512; an accepted
    // file of 8192 bytes at 16384 with a signature inside it at 20480, and another file after it.
    const CString image = WriteImage(folder, 65536, {0, 512, 16384, 20480, 24576});
    g_SizeAtOnce = 100000;
    g_Answers = {{512, {1024, "dat", 1}},
                 {16384, {8192, "dat", 1}},
                 {20480, {1024, "dat", 1}},
                 {24576, {1024, "dat", 1}}};
    const auto hits = Scan(image, true);
    std::vector<int64_t> starts;
    for (const auto& h : hits)
        starts.push_back(StartOf(*h));
    // 512: its 1024 bytes end inside the next step, so the scan goes on one step; 16384 skips to
    // the step of its last byte; 20480 is inside it.
    EXPECT_EQ(starts, (std::vector<int64_t>{512, 16384, 24576}));
    g_SizeAtOnce = 0;
}

TEST(SuperScanEngine, DoesNotRunWithoutReaderOrData) {
    CTempFolder folder;
    const CString empty = folder.Join(u"empty.img");
    ASSERT_TRUE(WriteBytes(empty, {}));
    auto owner = std::make_shared<CHitOwner>();
    CScanContext scan(owner, tagScanSettings{}, CScanBodyTable{}, nullptr);
    CSuperScanEngine engine(&scan, nullptr);
    EXPECT_EQ(engine.Run(0), 0);
    CDiskMappingPointer reader(empty, 0, false, 0, 512, 0);
    engine.SetReader(&reader);
    EXPECT_EQ(engine.Run(0), 0);
    CSuperScanEngine orphan(nullptr, nullptr);
    orphan.SetReader(&reader);
    EXPECT_EQ(orphan.Run(0), 0);
}
