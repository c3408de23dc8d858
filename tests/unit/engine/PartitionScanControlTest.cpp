// The lost-partition search: the sfdisk-made disks whose tables lost partitions, searched quickly
// and deeply; the gap rules on tables of extents; the NTFS label reader on hostile records.
#include "disk/BootSectorKind.h"
#include "disk/PhysicalDiskList.h"
#include "engine/partitions/LostPartitionScan.h"
#include "engine/partitions/PartitionScanControl.h"
#include "engine/RecoverMode.h"
#include "engine/scan/ScanContext.h"
#include "engine/ScanOwnerQueue.h"
#include "platform/FileOps.h"
#include "platform/OutputFile.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of IMAGE.layout, as tests/fixtures/make-lost writes it from mmls and fsstat.
struct tagLostRow {
    uint64_t first = 0;
    uint64_t sectors = 0;
    int kind = 0;
    std::string label;
    std::string state; // known, quick or deep
};

std::vector<tagLostRow> ReadLostLayout(const CString& image) {
    std::vector<tagLostRow> rows;
    for (std::vector<std::string> f : ReadTabbedLines(image + u".layout")) {
        f.resize(5);
        rows.push_back({std::stoull(f[0]), std::stoull(f[1]), std::stoi(f[2]), f[3], f[4]});
    }
    return rows;
}

std::string Trimmed(const CString& text) {
    std::string s = text.ToUtf8();
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

constexpr int kDrive = 5;

class CLostDisk {
public:
    explicit CLostDisk(const CString& image) {
        SetDeviceMapping(u"\\\\.\\PhysicalDrive5", image);
        (void)m_Disks.Enumerate();
    }
    ~CLostDisk() { ClearDeviceMappings(); }
    const PhysicalDiskInfo* Disk() const { return m_Disks.FindByDriveNumber(kDrive); }

private:
    CPhysicalDiskList m_Disks;
};

// The search wizard's window: keeps what the deep search posts.
class CWizardWindow : public IPartitionSearchWindow {
public:
    EPostResult PostPartitionFound(const PartitionEntry* entry) override {
        m_Found.push_back(entry);
        return EPostResult::kPosted;
    }
    EPostResult PostPartitionScanDone() override {
        ++m_Done;
        return EPostResult::kPosted;
    }
    EPostResult PostScanProgress(std::unique_ptr<tagScanProgress>) override { return EPostResult::kPosted; }
    std::vector<const PartitionEntry*> m_Found;
    int m_Done = 0;
};

void ExpectPartition(const PartitionEntry& p, const tagLostRow& row) {
    EXPECT_EQ(p.m_Type, row.kind) << row.first;
    // A FAT formatter rounds its volume down to whole tracks, so it may end a little before its partition.
    EXPECT_LE(p.m_SectorCount, row.sectors) << row.first;
    EXPECT_GE(p.m_SectorCount + 128, row.sectors) << row.first;
    if (row.kind != kFsExFAT) {
        EXPECT_EQ(Trimmed(p.m_Name), row.label) << row.first;
    }
}

struct tagLostCase {
    const char* image;
};

class LostDiskTest : public ::testing::TestWithParam<tagLostCase> {};

TEST_P(LostDiskTest, QuickSearchFindsExactlyTheLostPartitionsOfItsGaps) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    CLostDisk disk(image);
    ASSERT_NE(disk.Disk(), nullptr);
    CScanOwnerQueue owner;
    CPartitionScanControl scanner(&owner);
    scanner.SetDisk(kDrive, disk.Disk());
    const std::vector<tagLostRow> rows = ReadLostLayout(image);
    size_t expected = 0;
    for (const tagLostRow& r : rows)
        expected += r.state == "quick";
    EXPECT_EQ(scanner.QuickParsePartition({}), expected ? 1 : 0);
    const std::vector<PartitionEntry> found = scanner.GetFoundPartitions();
    ASSERT_EQ(found.size(), expected);
    for (const tagLostRow& r : rows) {
        if (r.state != "quick")
            continue;
        bool seen = false;
        for (const PartitionEntry& p : found)
            if (p.m_StartSector + p.m_HiddenSectors == r.first) {
                seen = true;
                ExpectPartition(p, r);
            }
        EXPECT_TRUE(seen) << "lost partition at " << r.first;
    }
}

TEST_P(LostDiskTest, DeepSearchFindsEveryLostPartitionAndNoKnownOne) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    CLostDisk disk(image);
    ASSERT_NE(disk.Disk(), nullptr);
    CScanOwnerQueue owner;
    CWizardWindow wizard;
    CPartitionScanControl scanner(&owner);
    scanner.SetDisk(kDrive, disk.Disk());
    scanner.SetDialogWindow(&wizard);
    int rowsAdded = 0;
    scanner.SetRowSink([&](const PartitionEntry&) { ++rowsAdded; });
    ASSERT_TRUE(scanner.StartDeepScan());
    scanner.Reset(true);
    EXPECT_FALSE(scanner.IsRunning());
    EXPECT_EQ(wizard.m_Done, 1);
    const std::vector<PartitionEntry> found = scanner.GetFoundPartitions();
    EXPECT_EQ(rowsAdded, static_cast<int>(found.size()));
    EXPECT_GE(wizard.m_Found.size(), found.size());
    // Every post names a record of the scanner's list, each partition by one record however often
    // it is met, so the wizard can keep the pointer and drop the repeats.
    std::set<const PartitionEntry*> records(wizard.m_Found.begin(), wizard.m_Found.end());
    EXPECT_EQ(records.size(), found.size());
    for (const PartitionEntry* record : records) {
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(scanner.FindPartitionByVolumeStart(record->m_StartSector + record->m_HiddenSectors),
                  record);
    }
    size_t lost = 0;
    for (const tagLostRow& r : ReadLostLayout(image))
        lost += r.state != "known";
    EXPECT_EQ(found.size(), lost) << "a partition found twice, or one that is not there";
    for (const tagLostRow& r : ReadLostLayout(image)) {
        int seen = 0;
        for (const PartitionEntry& p : found)
            if (p.m_StartSector + p.m_HiddenSectors == r.first) {
                ++seen;
                ExpectPartition(p, r);
                EXPECT_EQ(p.m_TableStyle, 0);
                EXPECT_EQ(p.m_DiskNumber, kDrive);
            }
        EXPECT_EQ(seen, r.state == "known" ? 0 : 1) << r.state << " partition at " << r.first;
    }
}

INSTANTIATE_TEST_SUITE_P(LostPartitions, LostDiskTest,
                         ::testing::Values(tagLostCase{"lost-logical.img"}, tagLostCase{"lost-primary.img"},
                                           tagLostCase{"lost-mbr-zeroed.img"}, tagLostCase{"lost-gpt.img"},
                                           tagLostCase{"lost-oldgeom.img"}, tagLostCase{"lost-ntfs-pair.img"}),
                         [](const ::testing::TestParamInfo<tagLostCase>& info) {
                             std::string name = info.param.image;
                             name = name.substr(5, name.size() - 9);
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The found list outlives a search: a second drive with partitions at the same starts gets its own,
// and searching the first drive again finds what it found the first time (on this disk all but the
// first partition are reached only along the geometry, or from where the one before ends, that the
// partitions found first record).
TEST(PartitionScanControl, EverySearchOfADriveFindsItsOwnPartitions) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "lost-oldgeom.img");
    SetDeviceMapping(u"\\\\.\\PhysicalDrive5", image);
    SetDeviceMapping(u"\\\\.\\PhysicalDrive6", image);
    CPhysicalDiskList disks;
    (void)disks.Enumerate();
    ASSERT_NE(disks.FindByDriveNumber(5), nullptr);
    ASSERT_NE(disks.FindByDriveNumber(6), nullptr);
    CScanOwnerQueue owner;
    CPartitionScanControl scanner(&owner);
    CWizardWindow wizard;
    scanner.SetDialogWindow(&wizard);
    std::set<const PartitionEntry*> perDrive[2];
    std::set<const PartitionEntry*> again;
    for (int drive : {5, 6, 5}) {
        const bool second = drive == 5 && !perDrive[0].empty();
        wizard.m_Found.clear();
        scanner.Reset(true);
        scanner.SetDisk(drive, disks.FindByDriveNumber(drive));
        ASSERT_TRUE(scanner.StartDeepScan());
        scanner.Reset(true);
        for (const PartitionEntry* p : wizard.m_Found) {
            EXPECT_EQ(p->m_DiskNumber, drive);
            (second ? again : perDrive[drive - 5]).insert(p);
        }
    }
    ClearDeviceMappings();
    EXPECT_EQ(perDrive[0].size(), 6u);
    EXPECT_EQ(perDrive[1].size(), 6u);
    EXPECT_EQ(again, perDrive[0]);
    EXPECT_EQ(scanner.GetFoundPartitions().size(), 12u);
}

// A fixture volume placed on a disk where no step of the search lands on its first sector, or with
// that sector zeroed: only the copy of its boot sector leads to it.
TEST(PartitionScanControl, DeepSearchFindsAVolumeByTheCopyOfItsBootSector) {
    const struct {
        const char* image;
        uint64_t first;
        bool zeroFirstSector;
        int kind;
    } cases[] = {
        // FAT32 keeps its copy at sector 6: the first sector is gone.
        {"fat32.img", 2048, true, kFsFAT32},
        // NTFS keeps its copy in the partition's last sector; the volume of 65536 sectors ends at
        // cylinder 5 (5 x 16065), and its first sector lies on no step of the search.
        {"ntfs.img", 5 * 16065 - 65536, false, kFsNTFS},
    };
    CTempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const CString volumePath = FixturePath(c.image);
        if (!FileExists(volumePath))
            continue;
        std::vector<uint8_t> volume = ReadBytes(volumePath);
        ASSERT_GE(volume.size(), 512u);
        if (c.zeroFirstSector)
            std::fill(volume.begin(), volume.begin() + 512, 0);
        const CString path = folder.Join(u"copy.img");
        {
            std::ofstream out(std::filesystem::path(path.Str()), std::ios::binary | std::ios::trunc);
            out.seekp(static_cast<std::streamoff>(c.first * 512));
            out.write(reinterpret_cast<const char*>(volume.data()), static_cast<std::streamsize>(volume.size()));
            const std::vector<char> tail(1 << 20, 0);
            out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
        }
        CLostDisk disk(path);
        ASSERT_NE(disk.Disk(), nullptr);
        CScanOwnerQueue owner;
        CPartitionScanControl scanner(&owner);
        scanner.SetDisk(kDrive, disk.Disk());
        ASSERT_TRUE(scanner.StartDeepScan());
        scanner.Reset(true);
        const std::vector<PartitionEntry> found = scanner.GetFoundPartitions();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].m_StartSector + found[0].m_HiddenSectors, c.first);
        EXPECT_EQ(found[0].m_Type, c.kind);
        // The volume reads through the copy as well: its files are listed.
        auto listing = std::make_shared<CScanOwnerQueue>();
        tagScanSettings settings;
        settings.m_RecoverMode = kRecoverModeLostPartition;
        CScanContext scan(listing, settings, CScanBodyTable(), nullptr);
        tagLostPartitionVolume where;
        where.m_Drive = kDrive;
        where.m_StartOffset = c.first * 512;
        ListLostPartitionFiles(scan, where, c.kind);
        std::vector<tagManifestEntry> manifest;
        ASSERT_TRUE(ReadManifest(volumePath, &manifest));
        size_t kept = 0;
        for (const tagManifestEntry& m : manifest)
            kept += !m.deleted;
        EXPECT_GE(listing->TakeFoundFiles().size(), kept);
    }
}

TEST(PartitionScanControl, CandidateAreasFollowTheGapRules) {
    struct tagCase {
        const char* what;
        std::vector<tagKnownExtent> extents;
        uint64_t diskSectors;
        int style;
        std::vector<tagCandidateArea> areas;
    };
    const std::vector<tagCase> cases = {
        {"no gap", {{2048, 204800, 2048}, {206848, 100000, 0}}, 306848, 1, {}},
        {"gap of exactly 204800", {{2048, 1000, 2048}, {3048 + 204800, 5000, 0}}, 0, 1, {{3048, 204800}}},
        {"gap of 204799", {{2048, 1000, 2048}, {3048 + 204799, 5000, 0}}, 0, 1, {}},
        {"overlapping extents", {{2048, 900000, 2048}, {4096, 1000, 0}}, 0, 1, {}},
        {"before the first", {{204800, 1000, 0}}, 0, 1, {{0, 204800}}},
        {"after the last", {{2048, 1000, 0}}, 3048 + 204800, 1, {{3048, 204800}}},
        {"GPT gap starts one sector later", {{2048, 999, 0}, {3048 + 300000, 10, 0}}, 0, 2, {{3048, 300000}}},
        {"area start inside a long earlier extent", {{2048, 400000, 0}, {300000, 10, 0}, {700000, 10, 0}}, 0, 1, {}},
    };
    for (const tagCase& c : cases) {
        std::vector<tagKnownExtent> sorted = c.extents;
        CPartitionScanControl::SortByStart(&sorted);
        std::vector<uint32_t> hidden;
        const auto areas = CPartitionScanControl::FindCandidateAreas(sorted, c.diskSectors, c.style, &hidden);
        ASSERT_EQ(areas.size(), c.areas.size()) << c.what;
        for (size_t i = 0; i < areas.size(); ++i) {
            EXPECT_EQ(areas[i].m_Start, c.areas[i].m_Start) << c.what;
            EXPECT_EQ(areas[i].m_Length, c.areas[i].m_Length) << c.what;
        }
    }
}

TEST(PartitionScanControl, RemembersSmallHiddenValuesOfExtentsOnce) {
    std::vector<tagKnownExtent> extents = {{2048, 100, 2048}, {5000, 100, 2048}, {9000, 100, 63}, {20000, 100, 9000}, {30000, 1, 0}};
    std::vector<uint32_t> hidden;
    (void)CPartitionScanControl::FindCandidateAreas(extents, 0, 1, &hidden);
    EXPECT_EQ(hidden, (std::vector<uint32_t>{2048, 63})); // the last extent has no gap after it to judge
}

TEST(PartitionScanControl, DrivesOfSixteenGigabytesOrLessGetTheFinePass) {
    EXPECT_EQ(CPartitionScanControl::DeepPasses(16.0f).size(), 4u);
    EXPECT_EQ(CPartitionScanControl::DeepPasses(16.1f).size(), 3u);
    const auto passes = CPartitionScanControl::DeepPasses(1.0f);
    EXPECT_EQ(passes[0], (std::pair<uint64_t, uint64_t>{63, 16065}));
    EXPECT_EQ(passes[1], (std::pair<uint64_t, uint64_t>{16065, 16065})); // cylinder boundaries themselves
    EXPECT_EQ(passes[2], (std::pair<uint64_t, uint64_t>{2048, 2048}));
    EXPECT_EQ(passes[3], (std::pair<uint64_t, uint64_t>{256, 256}));
}

// A small disk holding one NTFS boot sector at sector 0 whose MFT starts at sector 16 (clusters of one
// sector, records of 1024 bytes, 63 sectors), with record 3 made by the case.
struct tagLabelDisk {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64 * 512, 0);
    uint8_t* Record() { return bytes.data() + (16 + 3 * 2) * 512; }
    tagLabelDisk() {
        uint8_t* b = bytes.data();
        std::memcpy(b + 3, "NTFS    ", 8);
        b[11] = 0x00; b[12] = 0x02; // 512 bytes per sector
        b[13] = 1;                  // sectors per cluster
        b[40] = 63;                 // total sectors
        b[48] = 16;                 // MFT cluster
        b[64] = 0xF6;               // records of 2^10 bytes
        b[68] = 0xF4;               // index blocks of 2^12 bytes
        b[510] = 0x55; b[511] = 0xAA;
        uint8_t* r = Record();
        std::memcpy(r, "FILE", 4);
        r[4] = 48; r[6] = 3;         // update sequence array at 48, 3 entries
        r[48] = 0x11; r[49] = 0x22;  // the sequence number
        r[50] = 0xAB; r[51] = 0xCD;  // saved bytes of the first stride
        r[510] = 0x11; r[511] = 0x22;
        r[1022] = 0x11; r[1023] = 0x22;
        r[20] = 56;                  // first attribute
        r[24] = 0x00; r[25] = 0x04;  // used size 1024
    }
    // A resident $VOLUME_NAME at 56 with the given value, then the end marker.
    void Label(const std::u16string& text, uint32_t valueLength) {
        uint8_t* a = Record() + 56;
        const uint32_t length = 24 + ((valueLength + 7) & ~7u);
        a[0] = 0x60;
        std::memcpy(a + 4, &length, 4);
        std::memcpy(a + 16, &valueLength, 4);
        a[20] = 24;
        for (size_t i = 0; i < text.size() && 24 + 2 * i + 1 < 1024 - 56; ++i) {
            a[24 + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
            a[25 + 2 * i] = static_cast<uint8_t>(text[i] >> 8);
        }
        if (56 + length + 4 <= 1024)
            std::memset(a + length, 0xFF, 4);
    }
};

TEST(PartitionScanControl, NtfsLabelIsReadOnlyFromSoundRecords) {
    struct tagCase {
        const char* what;
        std::function<void(tagLabelDisk&)> make;
        std::string label;
    };
    const std::vector<tagCase> cases = {
        {"sound", [](tagLabelDisk& d) { d.Label(u"Data", 8); }, "Data"},
        {"stride without its sequence number",
         [](tagLabelDisk& d) { d.Label(u"Data", 8); d.Record()[1023] = 0; }, ""},
        {"value past the attribute", [](tagLabelDisk& d) { d.Label(u"Data", 4000); }, ""},
        {"first attribute past the record",
         [](tagLabelDisk& d) { d.Label(u"Data", 8); d.Record()[20] = 0xF0; d.Record()[21] = 0x03; }, ""},
        {"records no larger than a sector", [](tagLabelDisk& d) { d.Label(u"Data", 8); d.bytes[64] = 0xF7; }, ""},
        {"no FILE magic", [](tagLabelDisk& d) { d.Label(u"Data", 8); d.Record()[0] = 'X'; }, ""},
        {"label ends at zero padding", [](tagLabelDisk& d) { d.Label(std::u16string(u"Ab\0cd", 5), 10); }, "Ab"},
    };
    CTempFolder folder;
    for (const tagCase& c : cases) {
        tagLabelDisk disk;
        c.make(disk);
        const CString path = folder.Join(u"label.img");
        {
            std::ofstream out(std::filesystem::path(path.Str()), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(disk.bytes.data()), static_cast<std::streamsize>(disk.bytes.size()));
        }
        SetDeviceMapping(u"\\\\.\\PhysicalDrive6", path);
        CPartitionScanControl scanner(nullptr);
        scanner.SetDisk(6, nullptr);
        EXPECT_EQ(scanner.ReadNTFSLabel(0, CByteSpan(disk.bytes.data(), 512)).ToUtf8(), c.label) << c.what;
        ClearDeviceMappings();
    }
}

TEST(PartitionScanControl, QuickSearchRejectsABootSectorWhoseHiddenFieldDisagrees) {
    tagLabelDisk disk;
    disk.bytes.resize(8192 * 512);
    // The boot sector lies 2048 sectors into the disk but says it lies 4096 sectors in.
    std::memcpy(disk.bytes.data() + 2048 * 512, disk.bytes.data(), 512);
    disk.bytes[2048 * 512 + 28] = 0x00;
    disk.bytes[2048 * 512 + 29] = 0x10;
    CTempFolder folder;
    const CString path = folder.Join(u"hidden.img");
    {
        std::ofstream out(std::filesystem::path(path.Str()), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(disk.bytes.data()), static_cast<std::streamsize>(disk.bytes.size()));
    }
    SetDeviceMapping(u"\\\\.\\PhysicalDrive6", path);
    CPartitionScanControl scanner(nullptr);
    scanner.SetDisk(6, nullptr);
    EXPECT_EQ(scanner.CheckPartitionIsValid(0, 2048), nullptr);
    EXPECT_NE(scanner.CheckPartitionIsValid(2048, 0), nullptr);
    ClearDeviceMappings();
}

} // namespace
