// The lost-partition listing: every file system of the sfdisk-made disks, the lost NTFS among them,
// opened on the drive at its offset; its files are listed and recovered byte-exact.
#include "app/WindowMessages.h"
#include "disk/PhysicalDiskList.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/partitions/LostPartitionScan.h"
#include "engine/partitions/PartitionScanControl.h"
#include "engine/recovery/RecoverFileFactory.h"
#include "engine/scan/ScanContext.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Finds the partitions of a disk image with the deep search, lists the files of each and compares
// them with the image's manifest. The layout beside the image says where each partition starts,
// its kind and whether it is still known; a lost one is opened at the place the search reports.
// The first test calls the lister directly and recovers the files, while the second lets the
// search control list one partition on a worker. In both, Reset(true) stands between starting work
// and reading its results.
struct tagLayoutRow {
    uint64_t first = 0;
    int kind = 0;
    std::string state;
};

std::vector<tagLayoutRow> ReadLayout(const CString& image) {
    std::vector<tagLayoutRow> rows;
    for (std::vector<std::string> f : ReadTabbedLines(image + u".layout")) {
        // Pads a short row with empty texts so that the fifth field can be read. A row without a
        // state thus has an empty one, which the test treats as lost because it is not "known".
        // The first and third fields have to be numbers, or the conversion throws.
        f.resize(5);
        rows.push_back({std::stoull(f[0]), std::stoi(f[2]), f[4]});
    }
    return rows;
}

// "docs/big.bin" of an item listed in "\docs\".
std::string RelativePath(const CFileItem& item) {
    std::string path = (item.GetFolder() + item.GetName()).ToUtf8();
    if (!path.empty() && path[0] == '\\')
        path.erase(0, 1);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

class LostPartitionListing : public ::testing::TestWithParam<const char*> {};

TEST_P(LostPartitionListing, ListsAndRecoversEveryPartitionsFiles) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam());
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    const std::vector<tagLayoutRow> rows = ReadLayout(image);
    ASSERT_FALSE(rows.empty());
    SetDeviceMapping(u"\\\\.\\PhysicalDrive0", image);
    // The lost partitions are opened where the deep search places them, as the main window does.
    CPhysicalDiskList disks;
    (void)disks.Enumerate();
    ASSERT_NE(disks.FindByDriveNumber(0), nullptr);
    CScanOwnerQueue searchOwner;
    CPartitionScanControl scanner(&searchOwner);
    scanner.SetDisk(0, disks.FindByDriveNumber(0));
    ASSERT_TRUE(scanner.StartDeepScan());
    scanner.Reset(true);
    // Read after Reset(true); the worker test below checks that nothing is running once that call
    // returns.
    const std::vector<PartitionEntry> lostPartitions = scanner.GetFoundPartitions();
    CTempFolder out;
    bool sawLost = false;
    std::set<std::string> matchedPrefixes;
    for (const tagLayoutRow& row : rows) {
        // The trace names the partition in every failure below, since one image runs this loop
        // several times.
        SCOPED_TRACE(FormatText(u"partition at %I64u, kind %d", row.first, row.kind).ToUtf8());
        sawLost = sawLost || row.state != "known";
        tagLostPartitionVolume where;
        where.m_Drive = 0;
        where.m_StartOffset = row.first * 512;
        // A known partition is opened straight from the layout, where sector 2048 gives byte
        // offset 1048576. A lost one must first be found by the search, and its own sector size
        // then gives the offset.
        if (row.state != "known") {
            const PartitionEntry* entry = nullptr;
            // The start on the disk is the sum of the start sector and the hidden sectors, so
            // neither value alone can be compared with the layout.
            for (const PartitionEntry& p : lostPartitions)
                if (p.m_StartSector + p.m_HiddenSectors == row.first)
                    entry = &p;
            ASSERT_NE(entry, nullptr) << "the deep search missed the lost partition";
            ASSERT_EQ(entry->m_Type, row.kind);
            where.m_StartOffset = (entry->m_StartSector + entry->m_HiddenSectors) * entry->m_BytesPerSector;
        }
        auto owner = std::make_shared<CScanOwnerQueue>();
        tagScanSettings settings;
        settings.m_RecoverMode = kRecoverModeLostPartition;
        // The lister runs on this thread with a context of its own, so its files are complete when
        // the call returns.
        CScanContext scan(owner, settings, CScanBodyTable(), &GetTickCountMs);
        ListLostPartitionFiles(scan, where, row.kind);
        EXPECT_TRUE(owner->TakeMessageBoxes().empty());
        // The map takes ownership of the items, so the references used during recovery stay valid
        // until this partition is done.
        std::map<std::string, std::unique_ptr<CFileItem>> listed;
        for (auto& item : owner->TakeFoundFiles())
            listed[RelativePath(*item)] = std::move(item);

        // The partition holds the files of one prefix of the manifest, each with its own bytes.
        std::map<std::string, std::vector<const tagManifestEntry*>> byPrefix;
        // The part before the first slash names the partition: "p1/docs/big.bin" goes into the
        // group "p1", and "docs/big.bin" is what the listing must contain.
        for (const tagManifestEntry& m : manifest)
            byPrefix[m.path.substr(0, m.path.find('/'))].push_back(&m);
        std::string prefix;
        for (const auto& [name, files] : byPrefix) {
            bool all = true;
            for (const tagManifestEntry* m : files) {
                auto it = listed.find(m->path.substr(m->path.find('/') + 1));
                all = all && it != listed.end() && it->second->GetSize() == m->size;
            }
            // A group is used once, so two partitions with the same files can't both be matched to
            // it. Additional listed files don't prevent a match here; the worker test is the one
            // that requires an exact set.
            if (all && !files.empty() && matchedPrefixes.count(name) == 0) {
                prefix = name;
                break;
            }
        }
        // With an empty prefix the lookup below would create an empty group, and the loop would
        // pass without checking a single file.
        ASSERT_FALSE(prefix.empty()) << "no manifest partition matches the " << listed.size() << " files listed";
        matchedPrefixes.insert(prefix);
        for (const tagManifestEntry* m : byPrefix[prefix]) {
            SCOPED_TRACE(m->path);
            // The matching above has shown that each file of the group is listed; for a missing
            // name this lookup would insert a null pointer.
            const CFileItem& item = *listed[m->path.substr(m->path.find('/') + 1)];
            std::unique_ptr<CRecoverFile> recoverer =
                MakeRecoverFile(LostPartitionFileSystemName(row.kind), nullptr);
            ASSERT_TRUE(recoverer);
            const CString target = out.Join(FormatText(u"%s.out", CString::FromUtf8(prefix + "-" + std::to_string(m->size))));
            // The volume is null in this mode; the drive number and start offset in the partition
            // record tell the recovery where to read.
            ASSERT_EQ(recoverer->Recover(nullptr, &where, &item, kRecoverModeLostPartition, target, nullptr, true),
                      ERecoverResult::kRecovered);
            EXPECT_EQ(Sha256Hex(ReadBytes(target)), m->sha256);
        }
    }
    // Fails for an image whose layout has only known partitions, as the search result would then
    // never have been used.
    EXPECT_TRUE(sawLost);
    ClearDeviceMappings();
}

// The main window's way: the search's worker lists the partition it found and ends with
// WM_SCAN_FINISHED; the files are those of the lost partition, with their sizes.
TEST_P(LostPartitionListing, TheSearchListsItsFoundPartitionOnAWorker) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam());
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    SetDeviceMapping(u"\\\\.\\PhysicalDrive0", image);
    CPhysicalDiskList disks;
    (void)disks.Enumerate();
    ASSERT_NE(disks.FindByDriveNumber(0), nullptr);
    CScanOwnerQueue owner;
    CPartitionScanControl scanner(&owner);
    scanner.SetDisk(0, disks.FindByDriveNumber(0));
    ASSERT_TRUE(scanner.StartDeepScan());
    scanner.Reset(true);
    const std::vector<PartitionEntry> found = scanner.GetFoundPartitions();
    ASSERT_FALSE(found.empty());
    (void)owner.TakeMessages();
    (void)owner.TakeFoundFiles();
    // The messages and files left by the search were taken out just before, so a WM_SCAN_FINISHED
    // read later can only come from this listing.
    ASSERT_TRUE(scanner.StartListPartition(found[0]));
    scanner.Reset(true);
    EXPECT_FALSE(scanner.IsRunning());
    bool finished = false;
    for (const tagOwnerMessage& m : owner.TakeMessages())
        finished = finished || m.m_Message == WM_SCAN_FINISHED;
    EXPECT_TRUE(finished);
    std::map<std::string, uint64_t> listed;
    for (const auto& item : owner.TakeFoundFiles())
        listed[RelativePath(*item)] = item->GetSize();
    // Exactly the files of one partition of the manifest, with their sizes.
    std::map<std::string, std::map<std::string, uint64_t>> byPrefix;
    for (const tagManifestEntry& m : manifest)
        byPrefix[m.path.substr(0, m.path.find('/'))][m.path.substr(m.path.find('/') + 1)] = m.size;
    bool matched = false;
    // Comparing whole maps demands the same names and the same sizes, with no file missing and
    // none added.
    for (const auto& entry : byPrefix)
        matched = matched || entry.second == listed;
    EXPECT_TRUE(matched) << listed.size() << " files listed";
    ClearDeviceMappings();
}

// Each image runs through both tests above. Without a name function GoogleTest numbers the cases,
// so the dots and dashes in the file names do no harm.
INSTANTIATE_TEST_SUITE_P(Disks, LostPartitionListing,
                         ::testing::Values("lost-logical.img", "lost-gpt.img", "lost-oldgeom.img", "lost-ntfs-pair.img"));

} // namespace
