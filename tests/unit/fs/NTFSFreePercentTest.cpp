// The recoverability percentage from the cluster bitmap: which bits of the bytes around a run count.
#include "NTFSTestSupport.h"

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/NTFSFreePercent.h"
#include "fs/ntfs/NTFSVolume.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Patches the volume bitmap of a real NTFS image and checks the percentage for a run of clusters.
// The bitmap's place in the image comes from its single run; each case then writes its bytes into
// a fresh copy and opens a new volume on it, so no patch reaches the next case.
TEST(NTFSFreePercent, CountsBitmapBytesWhoseClustersOfTheRunAreAllFree) {
    DRAVOLIN_REQUIRE_FIXTURE(path, "ntfs.img");
    const auto original = ReadImage(path);
    CNTFSVolume volume(CByteSpan(original.data(), original.size()));
    auto* bitmap = dynamic_cast<CAttrNonResident*>(volume.GetBitmapData());
    ASSERT_NE(bitmap, nullptr);
    // With a single run, bitmapAt plus a byte index is the right place in the image.
    ASSERT_EQ(bitmap->GetRuns().size(), 1u);
    const uint64_t bitmapAt = static_cast<uint64_t>(bitmap->GetRuns()[0].lcn) * volume.GetClusterSize();
    const uint64_t size = bitmap->GetDataSize(nullptr);
    constexpr uint64_t kByte = 1000; // clusters 8000 to 8007

    // A set bit means in use, and bit 0 is a byte's lowest cluster. Cluster 8006 is bit 6 of byte
    // 1000, so three clusters touch two bytes; with 0xFF in the second, one of two is free: 50.
    // Fourteen clusters from 8004 touch three bytes, and two free ones give 66, rounded down.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes; // from bitmap byte 1000 on
        uint64_t lcn, clusters;
        int percent;
    } cases[] = {
        {"three clusters from bit 6, all free", {0x3F, 0xFE}, 8006, 3, 100},
        {"three clusters from bit 6, the last in use", {0x3F, 0xFF}, 8006, 3, 50},
        {"a whole free byte", {0x00}, 8000, 8, 100},
        {"a whole byte with one cluster in use", {0x80}, 8000, 8, 0},
        {"bits 2 to 4 of one byte, neighbours in use", {0xE3}, 8002, 3, 100},
        {"bits 2 to 4 of one byte, one in use", {0x04}, 8002, 3, 0},
        {"three bytes, the middle one in use", {0x0F, 0x10, 0xFC}, 8004, 14, 66},
        {"three bytes, only neighbours in use", {0x0F, 0x00, 0xFC}, 8004, 14, 100},
        {"past the bitmap", {}, size * 8 + 5, 1, 100},
        {"reaching past the bitmap", {}, size * 8 - 2, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = original;
        std::copy(c.bytes.begin(), c.bytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(bitmapAt + kByte));
        CNTFSVolume patched(CByteSpan(image.data(), image.size()));
        EXPECT_EQ(CalcFreeClusterPercent(&patched, c.lcn, c.clusters), c.percent);
    }
    EXPECT_EQ(CalcFileFreePercent(&volume, nullptr), 0);
}

} // namespace
