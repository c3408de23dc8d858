// The deep scan with the real plug-in libraries over images of real files: found where they lie,
// carved byte-exact, across window boundaries and behind false headers.
#include "DeepScanSupport.h"

#include "app/AppGlobals.h"

#include "app/EngineTexts.h"
#include "disk/DiskMappingPointer.h"
#include "engine/deepscan/DeepScanImage.h"
#include "engine/deepscan/HitCarver.h"
#include "engine/deepscan/TypePluginRegistry.h"
#include "platform/FileOps.h"
#include "platform/RawFile.h"
#include "platform/System.h"

#include <cstring>
#include <map>

namespace {

struct tagPlaced {
    const tagSample* m_Sample;
    uint64_t m_Offset;
};

/// Scans the image with every plug-in and carves every hit under out; the carved bytes by start.
std::map<uint64_t, std::vector<uint8_t>> ScanAndCarve(const CString& image, const CString& out, size_t* hitCount) {
    std::map<uint64_t, std::vector<uint8_t>> carved;
    SetEngineLangTextSource([](const CString&) { return CString(); });
    CTypePluginRegistry registry(BuildPath(""));
    EXPECT_GE(registry.GetCount(), 15u);
    auto owner = std::make_shared<CHitOwner>();
    EXPECT_TRUE(RunDeepScanOnImage(image, registry, {}, tagAdvScanSettings{}, owner));
    const auto hits = owner->TakeDeepScanHits();
    *hitCount = hits.size();
    CRawFile source;
    EXPECT_EQ(source.Open(image), 0u);
    std::vector<const tagDeepScanHit*> list;
    for (const auto& h : hits)
        list.push_back(h.get());
    CHitCarver carver(&source, nullptr);
    const tagCarveStats stats = carver.CarveAll(list, out);
    EXPECT_EQ(stats.m_Written, hits.size());
    std::vector<tagFolderEntry> entries;
    const CString folder = JoinPath(out, u"Quelvar");
    EXPECT_EQ(ListFolder(folder, u"*", &entries), 0u);
    std::map<std::string, const tagDeepScanHit*> byName;
    for (const auto* h : list)
        byName[h->m_Name] = h;
    for (const tagFolderEntry& e : entries) {
        const auto it = byName.find(e.name.ToUtf8());
        EXPECT_NE(it, byName.end()) << e.name.ToUtf8();
        if (it != byName.end())
            carved[static_cast<uint64_t>(it->second->m_WindowBase + it->second->m_Offset)] =
                ReadBytes(JoinPath(folder, e.name));
    }
    SetEngineLangTextSource(nullptr);
    return carved;
}

void ExpectCarvedExactly(const std::map<uint64_t, std::vector<uint8_t>>& carved, const std::vector<tagPlaced>& placed) {
    for (const tagPlaced& p : placed) {
        const auto it = carved.find(p.m_Offset);
        ASSERT_NE(it, carved.end()) << p.m_Sample->m_Name << " at " << p.m_Offset << " was not found";
        EXPECT_TRUE(it->second == p.m_Sample->m_Bytes)
            << p.m_Sample->m_Name << " at " << p.m_Offset << ": carved " << it->second.size() << " bytes of "
            << p.m_Sample->m_Bytes.size();
    }
}

} // namespace

TEST(DeepScanEndToEnd, CarvesHundredsOfRealFilesBetweenRandomBytesExactly) {
    std::vector<tagSample> samples;
    std::string why;
    if (!LoadSamples(512, &samples, &why))
        GTEST_SKIP() << why;
    std::vector<uint8_t> image = NoiseBytes(4096, 1);
    std::vector<tagPlaced> placed;
    uint32_t seed = 2;
    while (placed.size() < 300) {
        for (const tagSample& s : samples) {
            if (placed.size() == 300)
                break;
            // Random bytes of 0 to 7 sectors and a random tail after the file, then the next
            // sector boundary.
            const uint64_t at = (image.size() + 511) / 512 * 512;
            image.resize(at, 0);
            PlaceAt(&image, at, s.m_Bytes);
            placed.push_back({&s, at});
            const size_t gap = (seed * 7919u) % (7 * 512) + 1;
            const std::vector<uint8_t> noise = NoiseBytes(gap, ++seed);
            image.insert(image.end(), noise.begin(), noise.end());
        }
    }
    CTempFolder folder;
    const CString path = folder.Join(u"many.img");
    ASSERT_TRUE(WriteBytes(path, image));
    size_t hits = 0;
    const auto carved = ScanAndCarve(path, folder.Join(u"out"), &hits);
    EXPECT_GE(hits, placed.size());
    ExpectCarvedExactly(carved, placed);
}

TEST(DeepScanEndToEnd, FindsFilesAtAWindowBoundaryOnceAndBehindFalseHeaders) {
    std::vector<tagSample> samples;
    std::string why;
    if (!LoadSamples(512, &samples, &why))
        GTEST_SKIP() << why;
    auto find = [&](const char* ext) -> const tagSample* {
        for (const tagSample& s : samples)
            if (s.m_Extension == ext)
                return &s;
        return nullptr;
    };
    const tagSample* jpg = find("jpg");
    const tagSample* png = find("png");
    const tagSample* bmp = find("bmp");
    if (!jpg || !png || !bmp)
        GTEST_SKIP() << "the samples lack a jpg, png or bmp";
    const uint64_t window = CDiskMappingPointer::ComputeWindowSize(0, 512);
    std::vector<uint8_t> image(static_cast<size_t>(window + (4u << 20)), 0);
    std::vector<tagPlaced> placed;
    // A false BMP header whose size field covers what follows, then a real PNG one step later;
    // a false PE header, then a real JPEG.
    std::vector<uint8_t> falseBmp = NoiseBytes(512, 9);
    falseBmp[0] = 'B';
    falseBmp[1] = 'M';
    const uint32_t claimed = 1u << 20;
    std::memcpy(falseBmp.data() + 2, &claimed, 4);
    PlaceAt(&image, 0, falseBmp);
    PlaceAt(&image, 512, png->m_Bytes);
    placed.push_back({png, 512});
    std::vector<uint8_t> falsePe = NoiseBytes(512, 10);
    falsePe[0] = 'M';
    falsePe[1] = 'Z';
    const uint64_t peAt = 1u << 20;
    PlaceAt(&image, peAt, falsePe);
    PlaceAt(&image, peAt + 512, jpg->m_Bytes);
    placed.push_back({jpg, peAt + 512});
    // A JPEG at the last step of the first window (its header read from the window's margin),
    // a BMP at the first byte of the second and a PNG across the boundary of the second.
    PlaceAt(&image, window - 512, jpg->m_Bytes);
    placed.push_back({jpg, window - 512});
    const uint64_t bmpAt = (window - 512 + jpg->m_Bytes.size() + 1023) / 512 * 512;
    PlaceAt(&image, bmpAt, bmp->m_Bytes);
    placed.push_back({bmp, bmpAt});
    ASSERT_LT(bmpAt + bmp->m_Bytes.size() + png->m_Bytes.size() + 1024, image.size());
    CTempFolder folder;
    const CString path = folder.Join(u"boundary.img");
    ASSERT_TRUE(WriteBytes(path, image));
    size_t hits = 0;
    const auto carved = ScanAndCarve(path, folder.Join(u"out"), &hits);
    ExpectCarvedExactly(carved, placed);
    EXPECT_EQ(hits, placed.size()) << "a file was found twice, or a false header was kept";
}

TEST(DeepScanEndToEnd, AStepTheSettingsNeverOfferScansWithTheDefaultStep) {
    std::vector<tagSample> samples;
    std::string why;
    if (!LoadSamples(512, &samples, &why))
        GTEST_SKIP() << why;
    std::vector<uint8_t> image = NoiseBytes(8192, 3);
    for (const tagSample& s : samples) {
        PlaceAt(&image, (image.size() + 511) / 512 * 512, s.m_Bytes);
        const std::vector<uint8_t> noise = NoiseBytes(1000, 4);
        image.insert(image.end(), noise.begin(), noise.end());
    }
    CTempFolder folder;
    const CString path = folder.Join(u"step.img");
    ASSERT_TRUE(WriteBytes(path, image));
    SetEngineLangTextSource([](const CString&) { return CString(); });
    CTypePluginRegistry registry(BuildPath(""));
    // The window of the scan's reader is sized by the step: 4294967295 would ask for gigabytes.
    const auto starts = [&](uint32_t step) {
        tagAdvScanSettings settings;
        settings.m_Enabled = 1;
        settings.m_ClusterSize = step;
        auto owner = std::make_shared<CHitOwner>();
        EXPECT_TRUE(RunDeepScanOnImage(path, registry, {}, settings, owner));
        std::vector<int64_t> found;
        for (const auto& hit : owner->TakeDeepScanHits())
            found.push_back(hit->m_WindowBase + hit->m_Offset);
        return found;
    };
    const std::vector<int64_t> byDefault = starts(512);
    EXPECT_GE(byDefault.size(), samples.size());
    for (const uint32_t step : {0xFFFFFFFFu, 0u, 1000u, 131072u}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(starts(step), byDefault);
    }
    SetEngineLangTextSource(nullptr);
}

// A source full of ZIP local headers whose sizes say 0xFFFFFFFF and whose ZIP64 fields say 2^63:
// every one runs past the end of the source, so each ends where the next hit begins, and the
// carved files add up to the source, not to its square.
TEST(DeepScanEndToEnd, HitsThatRunPastTheEndStopAtTheNextHit) {
    constexpr size_t kSource = 4u << 20;
    constexpr size_t kEvery = 4096;
    std::vector<uint8_t> image = NoiseBytes(kSource, 31);
    for (size_t at = 0; at < kSource; at += kEvery) {
        uint8_t* h = image.data() + at;
        std::memset(h, 0, 30);
        const uint8_t local[] = {'P', 'K', 3, 4, 45, 0};
        std::memcpy(h, local, sizeof(local));
        h[8] = 8;                          // deflate
        std::memset(h + 18, 0xFF, 8);      // compressed and uncompressed sizes unknown here
        h[26] = 5;                         // name length
        h[28] = 20;                        // extra length: the ZIP64 field
        std::memcpy(h + 30, "a.txt", 5);
        uint8_t* extra = h + 35;
        std::memset(extra, 0, 20);
        extra[0] = 1;                      // ZIP64 extended information
        extra[2] = 16;
        extra[11] = 0x80;                  // uncompressed 2^63
        extra[19] = 0x80;                  // compressed 2^63
    }
    CTempFolder folder;
    const CString path = folder.Join(u"zip64.img");
    ASSERT_TRUE(WriteBytes(path, image));
    SetEngineLangTextSource([](const CString&) { return CString(); });
    CTypePluginRegistry registry(BuildPath(""));
    auto owner = std::make_shared<CHitOwner>();
    ASSERT_TRUE(RunDeepScanOnImage(path, registry, {u"FILE_TYPE_ZIP"}, tagAdvScanSettings{}, owner));
    SetEngineLangTextSource(nullptr);
    const auto hits = owner->TakeDeepScanHits();
    ASSERT_EQ(hits.size(), kSource / kEvery);
    uint64_t total = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        const uint64_t start = static_cast<uint64_t>(hits[i]->m_WindowBase + hits[i]->m_Offset);
        EXPECT_EQ(start, i * kEvery);
        EXPECT_EQ(hits[i]->m_Size, static_cast<int64_t>(kEvery)) << "hit " << i;
        total += static_cast<uint64_t>(hits[i]->m_Size);
    }
    EXPECT_EQ(total, kSource);
    // The carve writes what the hits say, and no more.
    CRawFile source;
    ASSERT_EQ(source.Open(path), 0u);
    std::vector<const tagDeepScanHit*> list;
    for (const auto& h : hits)
        list.push_back(h.get());
    CHitCarver carver(&source, nullptr);
    const tagCarveStats stats = carver.CarveAll(list, folder.Join(u"out"));
    EXPECT_EQ(stats.m_Written, hits.size());
    std::vector<tagFolderEntry> entries;
    ASSERT_EQ(ListFolder(JoinPath(folder.Join(u"out"), u"Quelvar"), u"*", &entries), 0u);
    uint64_t written = 0;
    for (const tagFolderEntry& e : entries)
        written += ReadBytes(JoinPath(JoinPath(folder.Join(u"out"), u"Quelvar"), e.name)).size();
    EXPECT_EQ(written, kSource);
}
