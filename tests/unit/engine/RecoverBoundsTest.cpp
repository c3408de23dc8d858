// Sizes read off a damaged disk bound nothing by themselves: real images with a size field patched
// far past the volume (a deleted file's, the $MFT's own) are scanned and recovered, and the walk
// ends, the recovery writes no more than the volume holds and says the file is incomplete.
#include "EngineImageSupport.h"

#include "engine/recovery/RecoverFileFactory.h"
#include "engine/RecoverMode.h"
#include "fs/ntfs/NTFSVolume.h"
#include "platform/FileOps.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

uint64_t GetU64(const std::vector<uint8_t>& b, size_t at) {
    return GetU32(b, at) | (static_cast<uint64_t>(GetU32(b, at + 4)) << 32);
}

// The non-resident unnamed $DATA of MFT record n: its real and initialized sizes set to size. The
// sizes must not sit where the record's fixups go (the last two bytes of each sector).
bool PatchNtfsDataSize(std::vector<uint8_t>& image, uint64_t n, uint64_t size) {
    const uint64_t clusterSize = uint64_t{static_cast<uint16_t>(image[11] | (image[12] << 8))} * image[13];
    auto holds = [&](uint64_t at) {
        return at + 1024 <= image.size() && std::memcmp(&image[at], "FILE", 4) == 0 && GetU32(image, at + 0x2C) == n;
    };
    // The MFT may be fragmented: a record past its first run is found by the number it carries.
    uint64_t record = GetU64(image, 0x30) * clusterSize + n * 1024;
    for (uint64_t at = 0; !holds(record) && at + 1024 <= image.size(); at += 1024)
        record = at;
    if (!holds(record))
        return false;
    size_t at = record + (image[record + 0x14] | (image[record + 0x15] << 8));
    while (at + 16 <= record + 1024) {
        const uint32_t type = GetU32(image, at);
        const uint32_t length = GetU32(image, at + 4);
        if (type == 0xFFFFFFFF || length < 16 || at + length > record + 1024)
            return false;
        if (type == 0x80 && image[at + 8] == 1 && image[at + 9] == 0) {
            const size_t fields = at + 48;
            for (size_t sector = record + 510; sector < record + 1024; sector += 512)
                if (sector + 2 > fields && sector < fields + 16)
                    return false;
            PutU64(image, fields, size);     // real size
            PutU64(image, fields + 8, size); // initialized size
            return true;
        }
        at += length;
    }
    return false;
}

// The deleted 32-byte FAT entry of the item (first byte 0xE5, same first cluster and size): its size
// field set to size.
bool PatchFatEntrySize(std::vector<uint8_t>& image, const CFileItem& item, uint32_t size) {
    for (size_t at = 0; at + 32 <= image.size(); at += 32) {
        const uint32_t first = (image[at + 20] | (image[at + 21] << 8)) << 16 | image[at + 26] | (image[at + 27] << 8);
        if (image[at] == 0xE5 && image[at + 11] != 0x0F && first == item.m_FirstCluster &&
            GetU32(image, at + 28) == item.GetSize()) {
            PutU32(image, at + 28, size);
            return true;
        }
    }
    return false;
}

// The deleted exFAT entry set of the item (a stream extension 0x40 of the same first cluster and
// length after a file entry 0x05): its lengths set to size and the set's checksum made again.
bool PatchExFatLength(std::vector<uint8_t>& image, const CFileItem& item, uint64_t size) {
    for (size_t at = 32; at + 32 <= image.size(); at += 32) {
        if (image[at] != 0x40 || image[at - 32] != 0x05 || GetU32(image, at + 20) != item.m_FirstCluster ||
            GetU64(image, at + 24) != item.GetSize())
            continue;
        PutU64(image, at + 8, size);  // valid data length
        PutU64(image, at + 24, size); // data length
        const size_t set = at - 32;
        const size_t bytes = 32 * (size_t{image[set + 1]} + 1);
        if (set + bytes > image.size())
            return false;
        uint16_t sum = 0;
        for (size_t i = 0; i < bytes; ++i) {
            if (i == 2 || i == 3)
                continue;
            // A deleted set's sum is the one it had while its entries were in use.
            const uint8_t b = i % 32 == 0 ? static_cast<uint8_t>(image[set + i] | 0x80) : image[set + i];
            sum = static_cast<uint16_t>(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + b);
        }
        image[set + 2] = static_cast<uint8_t>(sum);
        image[set + 3] = static_cast<uint8_t>(sum >> 8);
        return true;
    }
    return false;
}

struct tagDamage {
    const char* name;
    const char* image;
    const char16_t* fileSystem;
    /// Patches the copy of the image; the victim is the largest deleted file the scan of the intact
    /// image lists. False when the image holds nothing to patch.
    std::function<bool(std::vector<uint8_t>&, const CFileItem&)> patch;
    bool patchesAFile; ///< the victim's size is what was damaged
};

uint64_t FolderBytes(const CString& folder) {
    std::vector<tagFolderEntry> entries;
    uint64_t total = 0;
    if (ListFolder(folder, u"*", &entries) == 0)
        for (const auto& e : entries)
            total += e.size;
    return total;
}

class RecoverBounds : public ::testing::TestWithParam<tagDamage> {};

TEST_P(RecoverBounds, ADamagedSizeEndsTheScanAndBoundsTheRecovery) {
    const tagDamage& c = GetParam();
    DRAVOLIN_REQUIRE_FIXTURE(original, c.image);
    std::vector<std::unique_ptr<CFileItem>> intact;
    {
        CMappedDrive drive(original, c.fileSystem);
        tagScanOutcome scan = RunDeletedScan(drive.Volume(), CString(), true);
        ASSERT_TRUE(scan.finished);
        intact = std::move(scan.files);
    }
    ASSERT_FALSE(intact.empty());
    // The victim: the largest deleted file whose size field the patch finds.
    std::sort(intact.begin(), intact.end(), [](const auto& a, const auto& b) { return a->GetSize() > b->GetSize(); });
    std::vector<uint8_t> image = ReadBytes(original);
    const CFileItem* victim = nullptr;
    for (const auto& item : intact) {
        if (c.patch(image, *item)) {
            victim = item.get();
            break;
        }
    }
    ASSERT_TRUE(victim) << "nothing to patch";
    CTempFolder work;
    const CString damaged = work.Join(u"damaged.img");
    ASSERT_TRUE(WriteBytes(damaged, image));

    CMappedDrive drive(damaged, c.fileSystem);
    tagScanOutcome scan = RunDeletedScan(drive.Volume(), CString(), true);
    ASSERT_TRUE(scan.finished);
    EXPECT_TRUE(scan.boxes.empty());
    EXPECT_FALSE(scan.files.empty());
    for (const int mode : {kRecoverModeDeleted, kRecoverModeFormatted}) {
        if (mode == kRecoverModeFormatted && CString(c.fileSystem) == u"NTFS")
            continue; // the NTFS formatted mode reads the same records raw
        SCOPED_TRACE(mode);
        const CString out = work.Join(FormatText(u"out%d", mode));
        ASSERT_EQ(CreateFolders(out), 0u);
        bool victimSeen = false;
        for (const auto& item : scan.files) {
            std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(c.fileSystem, nullptr);
            const uint64_t before = FolderBytes(out);
            const ERecoverResult result =
                recoverer->Recover(&drive.Volume(), nullptr, item.get(), mode, out, nullptr, false);
            const uint64_t written = FolderBytes(out) - before;
            EXPECT_LE(written, image.size()) << item->GetName().ToUtf8();
            if (item->GetName() == victim->GetName() && item->GetFolder() == victim->GetFolder() && c.patchesAFile) {
                victimSeen = true;
                // What the volume holds of it is written, and the copy says it is not the whole file.
                EXPECT_EQ(static_cast<int>(result), static_cast<int>(ERecoverResult::kIncomplete));
                EXPECT_GT(written, 0u);
                std::vector<uint8_t> preview;
                if (recoverer->Preview(&drive.Volume(), nullptr, item.get(), 0, mode, &preview)) {
                    EXPECT_LE(preview.size(), image.size());
                }
            }
        }
        EXPECT_LE(FolderBytes(out), image.size());
        if (c.patchesAFile) {
            EXPECT_TRUE(victimSeen) << "the damaged file is not listed";
        }
    }
}

TEST(RecoverBounds, TheRecordCountOfAnMftWhoseSizeSaysTooMuchComesFromItsRuns) {
    DRAVOLIN_REQUIRE_FIXTURE(original, "ntfs.img");
    std::vector<uint8_t> image = ReadBytes(original);
    uint64_t intact = 0;
    {
        CMappedDrive drive(original, u"NTFS");
        CNTFSVolume volume(kTestDrive);
        intact = volume.GetRecordCount();
    }
    ASSERT_GT(intact, 16u);
    ASSERT_TRUE(PatchNtfsDataSize(image, 0, uint64_t{1} << 62));
    CTempFolder work;
    const CString damaged = work.Join(u"damaged.img");
    ASSERT_TRUE(WriteBytes(damaged, image));
    CMappedDrive drive(damaged, u"NTFS");
    CNTFSVolume volume(kTestDrive);
    ASSERT_TRUE(volume.IsVersion3());
    EXPECT_GE(volume.GetRecordCount(), intact);
    EXPECT_LE(volume.GetRecordCount() * volume.GetFileRecordSize(), image.size());
}

const tagDamage kDamages[] = {
    {"ntfs_file_size_2e62", "ntfs.img", u"NTFS",
     [](std::vector<uint8_t>& b, const CFileItem& v) { return PatchNtfsDataSize(b, v.GetReference(), 1ull << 62); },
     true},
    {"ntfs_mft_size_2e62", "ntfs.img", u"NTFS",
     [](std::vector<uint8_t>& b, const CFileItem&) { return PatchNtfsDataSize(b, 0, 1ull << 62); }, false},
    {"fat32_size_past_volume", "fat32.img", u"FAT32",
     [](std::vector<uint8_t>& b, const CFileItem& v) { return PatchFatEntrySize(b, v, 0xFFFFFFFF); }, true},
    {"fat16_size_past_volume", "fat16.img", u"FAT",
     [](std::vector<uint8_t>& b, const CFileItem& v) { return PatchFatEntrySize(b, v, 0xFFFFFFFF); }, true},
    {"exfat_length_2e63", "exfat.img", u"exFAT",
     [](std::vector<uint8_t>& b, const CFileItem& v) { return PatchExFatLength(b, v, 1ull << 63); }, true},
    {"exfat_length_2e62", "exfat.img", u"exFAT",
     [](std::vector<uint8_t>& b, const CFileItem& v) { return PatchExFatLength(b, v, 1ull << 62); }, true},
};

INSTANTIATE_TEST_SUITE_P(Images, RecoverBounds, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<tagDamage>& info) { return std::string(info.param.name); });

} // namespace
