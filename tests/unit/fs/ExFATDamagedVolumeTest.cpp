// Damaged exFAT volumes (copies of a small mkfs.exfat image, each with one defect): the walk ends,
// lists everything the defect leaves, and refuses what the defect breaks.
#include "FATFixtureSupport.h"

#include "fs/exfat/ExFATDirectorySource.h"
#include "fs/exfat/ExFATVolume.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

enum class EOutcome {
    kChainRefused,    ///< file.bin's chain fails; everything is listed
    kOneSetDropped,   ///< the damaged set of member 07 is passed over, the sets after it are read
    kSubNotReentered, ///< dir/sub names dir's own cluster: listed once, not entered again
    kRefused,         ///< the boot sector is refused
};

// The defect is compared only for kRefused; the other rows carry kBootAccepted because their boot
// sector is valid.
struct tagDamage {
    const char* image;
    EOutcome outcome;
    EBootSectorDefect defect;
};

// Test names in GoogleTest may hold only letters, digits and underscores. "exfat-two_fats.img"
// becomes "exfat_two_fats_img", and dropping the last four characters gives "exfat_two_fats", so
// each image name needs a suffix of four characters.
std::string CaseName(const testing::TestParamInfo<tagDamage>& info) {
    std::string n = info.param.image;
    for (auto& c : n)
        c = (c == '-' || c == '.') ? '_' : c;
    return n.substr(0, n.size() - 4);
}

class ExFATDamage : public testing::TestWithParam<tagDamage> {
protected:
    // Runs after an early return or a failed ASSERT as well, so the F: mapping does not reach the
    // next test.
    void TearDown() override { ClearDeviceMappings(); }
};

TEST_P(ExFATDamage, WalkEndsAndKeepsWhatTheDefectLeaves) {
    const tagDamage& d = GetParam();
    DRAVOLIN_REQUIRE_FIXTURE(image, d.image);
    DRAVOLIN_REQUIRE_FIXTURE(basePath, "exfat-small.img");
    SetDeviceMapping(u"\\\\.\\F:", basePath);
    std::vector<tagListedEntry> base;
    {
        // The undamaged image is listed first through the same device path. This volume lives in a
        // scope of its own, so it is gone before F: is mapped to the damaged copy.
        CExFATVolume v(u'F');
        ASSERT_TRUE(v.IsOpened());
        CExFATDirectorySource source(v);
        base = ListVolume(source);
    }
    SetDeviceMapping(u"\\\\.\\F:", image);
    CExFATVolume volume(u'F');
    if (d.outcome == EOutcome::kRefused) {
        EXPECT_FALSE(volume.IsOpened());
        EXPECT_EQ(d.defect, volume.GetOpenDefect());
        EXPECT_EQ(0u, volume.GetClusterCount());
        return;
    }
    ASSERT_TRUE(volume.IsOpened());
    CExFATDirectorySource source(volume);
    const auto listing = ListVolume(source);
    std::set<std::string> listed, original;
    for (const auto& e : listing)
        listed.insert(e.path);
    for (const auto& e : base)
        original.insert(e.path);
    // The walk must not invent paths: whatever it lists also has to be in the undamaged listing.
    // The missing set below covers the other direction.
    for (const auto& p : listed)
        EXPECT_TRUE(original.count(p)) << p;
    std::set<std::string> missing;
    for (const auto& p : original) {
        if (!listed.count(p))
            missing.insert(p);
    }
    switch (d.outcome) {
    case EOutcome::kChainRefused: {
        EXPECT_TRUE(missing.empty());
        for (const auto& e : listing) {
            if (e.path != "file.bin")
                continue;
            // A contiguous file does not use the FAT, so the broken chain would not be put to the
            // test.
            ASSERT_FALSE(e.info.contiguous);
            std::vector<uint32_t> chain;
            // The chain has to fail both with the file's size given and with 0 in its place, so
            // the refusal does not depend on the size.
            EXPECT_FALSE(volume.GetFileClusterList(e.info.firstCluster, &chain, e.info.size));
            EXPECT_FALSE(volume.GetFileClusterList(e.info.firstCluster, &chain, 0));
            EXPECT_EQ(0, volume.GetRecoverPercent(CByteSpan(e.info.raw.data(), e.info.raw.size())));
        }
        break;
    }
    case EOutcome::kOneSetDropped:
        // Comparing the whole set shows two things at once: member 07 is gone, and no entry after
        // it was lost with it.
        EXPECT_EQ(std::set<std::string>{"big folder/member 07 with a long name.txt"}, missing);
        break;
    case EOutcome::kSubNotReentered:
        // The entry of dir/sub leads back to dir's cluster, so the real contents of sub cannot be
        // reached and deep.txt is the one path lost.
        EXPECT_EQ(std::set<std::string>{"dir/sub/deep.txt"}, missing);
        EXPECT_TRUE(listed.count("dir/sub"));
        break;
    // Not reached, since refused images return above; it keeps the switch complete for the enum.
    case EOutcome::kRefused:
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Defects, ExFATDamage,
    testing::Values(tagDamage{"exfat-loop_chain.img", EOutcome::kChainRefused, kBootAccepted},
                    tagDamage{"exfat-chain_past_end.img", EOutcome::kChainRefused, kBootAccepted},
                    tagDamage{"exfat-set_bad_checksum.img", EOutcome::kOneSetDropped, kBootAccepted},
                    tagDamage{"exfat-secondary_count_19.img", EOutcome::kOneSetDropped, kBootAccepted},
                    tagDamage{"exfat-dir_contains_itself.img", EOutcome::kSubNotReentered, kBootAccepted},
                    tagDamage{"exfat-two_fats.img", EOutcome::kRefused, kBootBadFatCount},
                    tagDamage{"exfat-heap_before_fat.img", EOutcome::kRefused, kBootBadHeapOffset}),
    CaseName);

} // namespace
