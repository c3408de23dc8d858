// Damaged FAT16 and FAT32 volumes (copies of a small mkfs.fat image, each with one defect): the walk
// ends, lists everything the defect leaves reachable, and refuses what the defect breaks.
#include "FATFixtureSupport.h"

#include "fs/fat/FAT32Volume.h"
#include "fs/fat/FATDirectorySource.h"
#include "fs/fat/FATVolume.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Runs one test body over a table of damaged images, where the expected outcome decides which
// checks apply. The body lists the undamaged base image first, maps the damaged one to the same
// letter F, lists that and compares the two by path, so the base listing defines what may appear
// and what may be missing. It then probes file.bin, whose chain, content and recovery score must
// fit the outcome. A refused boot sector ends the test before any of this, since there is no
// volume to walk.
enum class EOutcome {
    kChainRefused,    ///< file.bin's chain fails; everything is listed
    kChainWhole,      ///< file.bin's chain still reads whole
    kFileOutside,     ///< file.bin's first cluster is outside the volume
    kSubNotReentered, ///< dir/sub names dir's own cluster: listed once, not entered again
    kFolderCut,       ///< "big folder"'s chain loops: only its first cluster is read
    kRefused,         ///< the boot sector is refused
};

// The defect is compared for kRefused alone. The other rows carry kBootAccepted as a filler.
struct tagDamage {
    const char* image;
    EFATKind kind;
    EOutcome outcome;
    EBootSectorDefect defect;
};

// GoogleTest allows just letters, digits and underscores in a parameter name, and the names must
// differ. The extension is cut as the last 4 characters, so fat16-loop_chain.img becomes
// fat16_loop_chain, and an image name has to end in a three-letter extension.
std::string CaseName(const testing::TestParamInfo<tagDamage>& info) {
    std::string n = info.param.image;
    for (auto& c : n)
        c = (c == '-' || c == '.') ? '_' : c;
    return n.substr(0, n.size() - 4);
}

// The volume opens whatever F: is mapped to at this moment, so the mapping has to be set before
// the call.
std::unique_ptr<CFATVolumeBase> Open(EFATKind kind) {
    if (kind == EFATKind::kFAT32)
        return std::make_unique<CFAT32Volume>(u'F');
    return std::make_unique<CFATVolume>(u'F');
}

// The result points into the given listing and is valid while that vector lives unchanged. A path
// that is not listed gives null.
const tagListedEntry* Find(const std::vector<tagListedEntry>& listing, const std::string& path) {
    for (const auto& e : listing) {
        if (e.path == path)
            return &e;
    }
    return nullptr;
}

class FATDamage : public testing::TestWithParam<tagDamage> {
protected:
    void TearDown() override { ClearDeviceMappings(); }
};

TEST_P(FATDamage, WalkEndsAndKeepsWhatTheDefectLeaves) {
    const tagDamage& d = GetParam();
    DRAVOLIN_REQUIRE_FIXTURE(image, d.image);
    // The damaged images are copies of these, so the base has to be of the same FAT kind.
    const char* baseName = d.kind == EFATKind::kFAT32 ? "fat32-small.img" : "fat16-small.img";
    DRAVOLIN_REQUIRE_FIXTURE(basePath, baseName);
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(basePath, &manifest));
    SetDeviceMapping(u"\\\\.\\F:", basePath);
    std::vector<tagListedEntry> base;
    {
        // This volume and its source end with the block, before F: is mapped to the damaged image.
        // Just the listing is kept.
        auto v = Open(d.kind);
        ASSERT_TRUE(v->IsOpened());
        CFATDirectorySource source(*v);
        base = ListVolume(source);
    }
    SetDeviceMapping(u"\\\\.\\F:", image);
    auto volume = Open(d.kind);
    if (d.outcome == EOutcome::kRefused) {
        EXPECT_FALSE(volume->IsOpened());
        EXPECT_EQ(d.defect, volume->GetOpenDefect());
        // Walking a volume that did not open must be harmless and give an empty listing.
        CFATDirectorySource source(*volume);
        EXPECT_TRUE(ListVolume(source).empty());
        return;
    }
    ASSERT_TRUE(volume->IsOpened());
    CFATDirectorySource source(*volume);
    const auto listing = ListVolume(source);

    // Nothing appears that the base does not hold, and only what the defect cuts off is missing.
    std::set<std::string> listed;
    for (const auto& e : listing)
        listed.insert(e.path);
    // A defect that led the walk into foreign clusters would show up here as a path the base does
    // not have.
    for (const auto& e : listing)
        EXPECT_NE(nullptr, Find(base, e.path)) << e.path;
    size_t missing = 0;
    for (const auto& e : base) {
        if (listed.count(e.path))
            continue;
        ++missing;
        // The trailing slash matters: the members of dir/sub may be missing, but the path dir/sub
        // itself must still be listed. The same holds for the big folder.
        const bool mayMiss = (d.outcome == EOutcome::kSubNotReentered && e.path.rfind("dir/sub/", 0) == 0) ||
                             (d.outcome == EOutcome::kFolderCut && e.path.rfind("big folder/", 0) == 0);
        EXPECT_TRUE(mayMiss) << "missing " << e.path;
    }
    if (d.outcome == EOutcome::kSubNotReentered || d.outcome == EOutcome::kFolderCut) {
        // Something must be missing, or the defect had no effect on the walk and the case proves
        // nothing.
        EXPECT_GT(missing, 0u);
    }
    if (d.outcome == EOutcome::kFolderCut) {
        EXPECT_LT(missing, 40u); // the members of the first cluster are still there
    }

    const tagListedEntry* file = Find(listing, "file.bin");
    ASSERT_NE(nullptr, file);
    const CByteSpan raw(file->info.raw.data(), file->info.raw.size());
    std::vector<uint32_t> chain;
    std::vector<uint8_t> bytes;
    switch (d.outcome) {
    case EOutcome::kChainRefused:
        // The refusal must not depend on the size passed in: the file's own size and 0 both fail,
        // and no partial chain is left in the output.
        EXPECT_FALSE(volume->ReadClusterChain(file->info.firstCluster, file->info.size, &chain));
        EXPECT_FALSE(volume->ReadClusterChain(file->info.firstCluster, 0, &chain));
        EXPECT_TRUE(chain.empty());
        EXPECT_EQ(0, volume->RecoverPercentOf(raw));
        break;
    case EOutcome::kChainWhole:
        // Only FAT32 has a row for this outcome. Its FAT entries use 28 bits and the top four are
        // reserved, so those bits must not change how a chain is followed.
        ASSERT_TRUE(ReadListedFile(*volume, file->info, &bytes));
        // This relies on file.bin being the first entry of the base image's manifest.
        EXPECT_EQ(manifest[0].sha256, Sha256Hex(bytes));
        EXPECT_EQ(100, volume->RecoverPercentOf(raw));
        break;
    case EOutcome::kFileOutside:
        EXPECT_FALSE(volume->IsClusterInVolume(file->info.firstCluster));
        EXPECT_FALSE(ReadListedFile(*volume, file->info, &bytes));
        // No buffer is passed, so the cluster number has to be refused before any data would be
        // stored.
        EXPECT_FALSE(volume->ReadClusterData(file->info.firstCluster, nullptr, 0));
        EXPECT_EQ(0, volume->RecoverPercentOf(raw));
        break;
    default:
        // The remaining outcomes damage folders, so file.bin must read exactly as in the base
        // image.
        ASSERT_TRUE(ReadListedFile(*volume, file->info, &bytes));
        EXPECT_EQ(manifest[0].sha256, Sha256Hex(bytes));
        break;
    }
}

// Short names for the table below.
constexpr EFATKind k16 = EFATKind::kFAT16;
constexpr EFATKind k32 = EFATKind::kFAT32;

// Both kinds run through the same defects, apart from the top-bits row, which exists for FAT32
// alone. A new row needs an outcome that the test body handles, and its image must be derived from
// the small base image of its kind.
INSTANTIATE_TEST_SUITE_P(
    Defects, FATDamage,
    testing::Values(
        tagDamage{"fat16-loop_chain.img", k16, EOutcome::kChainRefused, kBootAccepted},
        tagDamage{"fat16-self_chain.img", k16, EOutcome::kChainRefused, kBootAccepted},
        tagDamage{"fat16-chain_past_end.img", k16, EOutcome::kChainRefused, kBootAccepted},
        tagDamage{"fat16-chain_free_entry.img", k16, EOutcome::kChainRefused, kBootAccepted},
        tagDamage{"fat16-entry_past_end.img", k16, EOutcome::kFileOutside, kBootAccepted},
        tagDamage{"fat16-dir_contains_itself.img", k16, EOutcome::kSubNotReentered, kBootAccepted},
        tagDamage{"fat16-dir_chain_loop.img", k16, EOutcome::kFolderCut, kBootAccepted},
        tagDamage{"fat16-bad_bytes_per_sector.img", k16, EOutcome::kRefused, kBootBadBytesPerSector},
        tagDamage{"fat16-areas_past_end.img", k16, EOutcome::kRefused, kBootAreasPastEnd},
        tagDamage{"fat32-loop_chain.img", k32, EOutcome::kChainRefused, kBootAccepted},
        tagDamage{"fat32-self_chain.img", k32, EOutcome::kChainRefused, kBootAccepted},
        tagDamage{"fat32-chain_past_end.img", k32, EOutcome::kChainRefused, kBootAccepted},
        tagDamage{"fat32-chain_free_entry.img", k32, EOutcome::kChainRefused, kBootAccepted},
        tagDamage{"fat32-top_bits_end_mark.img", k32, EOutcome::kChainWhole, kBootAccepted},
        tagDamage{"fat32-entry_past_end.img", k32, EOutcome::kFileOutside, kBootAccepted},
        tagDamage{"fat32-dir_contains_itself.img", k32, EOutcome::kSubNotReentered, kBootAccepted},
        tagDamage{"fat32-dir_chain_loop.img", k32, EOutcome::kFolderCut, kBootAccepted},
        tagDamage{"fat32-bad_bytes_per_sector.img", k32, EOutcome::kRefused, kBootBadBytesPerSector},
        tagDamage{"fat32-areas_past_end.img", k32, EOutcome::kRefused, kBootAreasPastEnd}),
    CaseName);

} // namespace
