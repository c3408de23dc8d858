// Volume and physical-drive lists over tables of system answers: classification, sizes, identify data.
#include "app/EngineTexts.h"
#include "disk/PhysicalDiskList.h"
#include "engine/scan/VolumeGeometryReader.h"
#include "disk/VolumeList.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Answers for one root. Tests fill it as an aggregate, {kDriveRemovable} setting just the type, so
// type has to stay the first field.
struct tagFakeVolume {
    uint32_t type = kDriveFixed;
    bool readable = true;
    std::u16string label;
    std::u16string fs = u"NTFS";
    uint32_t spc = 8, bps = 512, freeClusters = 0, totalClusters = 0;
    bool hasNumber = true;
    uint32_t disk = 0;
    uint64_t length = 0;
};

struct tagFakeDrive {
    bool opens = true;
    // 0 makes GetSmartDeviceMap fail, as for a drive without SMART.
    uint8_t deviceMap = 0;
    std::vector<uint8_t> identify; // empty: the identify request fails
    bool hasLength = true;
    uint64_t length = 0;
    tagDiskGeometry geometry;
    bool hasGeometry = false;
    uint8_t sentCommand = 0, sentDriveHead = 0;
};

// Looks its answers up in the two maps at each call, so a test can change them between an
// Enumerate and a refresh. Volumes are listed in the order of their keys, which are matched by
// exact text, case included.
class CFakeVolumeApi : public IVolumeApi {
public:
    std::map<std::u16string, tagFakeVolume> volumes; // by root "C:\"
    std::map<int, tagFakeDrive> drives;

    bool QueryDriveStrings(std::vector<CString>* roots) override {
        roots->clear();
        for (const auto& v : volumes)
            roots->push_back(CString(v.first));
        return true;
    }
    uint32_t QueryDriveType(const CString& root) override {
        auto it = volumes.find(root.Str());
        return it == volumes.end() ? kDriveNoRootDir : it->second.type;
    }
    // Failing here while GetDeviceLength gives a length is how a test makes an unformatted volume.
    bool QueryVolumeInformation(const CString& root, CString* label, CString* fs) override {
        auto it = volumes.find(root.Str());
        if (it == volumes.end() || !it->second.readable)
            return false;
        *label = CString(it->second.label);
        *fs = CString(it->second.fs);
        return true;
    }
    bool QueryFreeSpace(const CString& root, uint32_t* spc, uint32_t* bps, uint32_t* f, uint32_t* t) override {
        auto it = volumes.find(root.Str());
        if (it == volumes.end())
            return false;
        *spc = it->second.spc;
        *bps = it->second.bps;
        *f = it->second.freeClusters;
        *t = it->second.totalClusters;
        return true;
    }
    // Six characters are required, with the letter at index 4; the longer PhysicalDrive names give
    // null, so a device is never taken for both a volume and a drive.
    const tagFakeVolume* OfDevice(const CString& device) const {
        // "\\.\E:" names the volume "E:\".
        if (device.GetLength() != 6)
            return nullptr;
        std::u16string root{device.GetAt(4), u':', u'\\'};
        auto it = volumes.find(root);
        return it == volumes.end() ? nullptr : &it->second;
    }
    tagFakeDrive* OfDrive(const CString& device) {
        const std::string d = device.ToUtf8();
        const std::string prefix = "\\\\.\\PhysicalDrive";
        if (d.compare(0, prefix.size(), prefix) != 0)
            return nullptr;
        auto it = drives.find(std::stoi(d.substr(prefix.size())));
        return it == drives.end() || !it->second.opens ? nullptr : &it->second;
    }
    bool CanOpen(const CString& device) override { return OfDrive(device) || OfDevice(device); }
    bool GetDeviceNumber(const CString& device, tagDeviceNumber* out) override {
        const tagFakeVolume* v = OfDevice(device);
        if (!v || !v->hasNumber)
            return false;
        out->m_DeviceNumber = v->disk;
        return true;
    }
    // A volume and a drive signal failure differently: a volume's length 0 fails, while a drive
    // with hasLength set succeeds even with 0 bytes, as drive 0 would in the identify test.
    bool GetDeviceLength(const CString& device, uint64_t* bytes) override {
        if (const tagFakeVolume* v = OfDevice(device)) {
            *bytes = v->length;
            return v->length != 0;
        }
        tagFakeDrive* d = OfDrive(device);
        if (!d || !d->hasLength)
            return false;
        *bytes = d->length;
        return true;
    }
    // Both fail for any device, which leaves GetDeviceNumber as the one call that can tell a
    // volume's drive; a volume without hasNumber therefore has no known drive.
    bool GetPartitionInfo(const CString&, tagVolumePartition*) override { return false; }
    bool GetVolumeFirstDisk(const CString&, uint32_t*) override { return false; }
    bool GetSmartDeviceMap(const CString& device, uint8_t* map) override {
        tagFakeDrive* d = OfDrive(device);
        if (!d || d->deviceMap == 0)
            return false;
        *map = d->deviceMap;
        return true;
    }
    bool SendIdentify(const CString& device, uint8_t command, uint8_t driveHead, uint8_t, std::vector<uint8_t>* data) override {
        tagFakeDrive* d = OfDrive(device);
        if (!d)
            return false;
        // Recorded before the reply is chosen, so a test can check the request sent to a drive
        // that refuses it.
        d->sentCommand = command;
        d->sentDriveHead = driveHead;
        if (d->identify.empty())
            return false;
        *data = d->identify;
        return true;
    }
    bool GetDriveGeometry(const CString& device, tagDiskGeometry* out) override {
        tagFakeDrive* d = OfDrive(device);
        if (!d || !d->hasGeometry)
            return false;
        *out = d->geometry;
        return true;
    }
};

class VolumeListTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetEngineLangTextSource([](const CString& key) {
            return key == CString(u"LocalDiskVolumeName") ? CString(u"Local Disk") : CString();
        });
    }
    // The source is set through a free function and not held by the fixture, so it is reset for
    // the tests that follow.
    void TearDown() override { SetEngineLangTextSource({}); }
};

TEST_F(VolumeListTest, ClassifiesRootsIntoFixedRawAndNone) {
    CFakeVolumeApi api;
    api.volumes[u"A:\\"] = {kDriveRemovable};
    // Fixed and readable, with the same figures as G below, yet it must not be listed, and neither
    // must A.
    api.volumes[u"B:\\"] = {};
    // 1048576 clusters of 8 * 512 bytes are 4 GB, and 25600 free ones are 100 MB.
    tagFakeVolume c; c.label = u"System"; c.totalClusters = 1048576; c.freeClusters = 25600; c.disk = 1;
    api.volumes[u"C:\\"] = c;
    tagFakeVolume d; d.disk = 1; d.totalClusters = 100;
    api.volumes[u"D:\\"] = d;
    tagFakeVolume e; e.readable = false; e.length = uint64_t{8} << 30; e.disk = 1;
    api.volumes[u"E:\\"] = e;
    // Unreadable with a length, like E, so it is the CD-ROM type that keeps it out of the raw
    // volumes.
    tagFakeVolume f; f.type = kDriveCdRom; f.readable = false; f.length = 1 << 20;
    api.volumes[u"F:\\"] = f;
    tagFakeVolume g; g.hasNumber = false;
    api.volumes[u"G:\\"] = g;
    tagFakeVolume h; h.readable = false; // unformatted, but no length: not listed
    api.volumes[u"H:\\"] = h;

    CVolumeList list(api);
    ASSERT_TRUE(list.Enumerate());
    ASSERT_EQ(list.GetFixedCount(), 3);
    ASSERT_EQ(list.GetRawCount(), 1);
    EXPECT_EQ(list.GetFixedVolume(0)->m_Root, CString(u"C:\\"));
    EXPECT_EQ(list.GetFixedVolume(0)->FormatTotalSize(), CString(u"4.00G"));
    EXPECT_EQ(list.GetFixedVolume(0)->FormatFreeSize(), CString(u"100M"));
    EXPECT_EQ(list.GetFixedVolume(1)->m_Label, CString(u"Local Disk"));
    const VolumeInfo* raw = list.GetRawVolume(0);
    EXPECT_EQ(raw->m_FileSystem, CString(u"RAW"));
    EXPECT_EQ(raw->FormatTotalSize(), CString(u"8.00G"));
    EXPECT_EQ(list.FindVolumeByLetter(u'F'), nullptr);
    EXPECT_EQ(list.FindVolumeByLetter(u'A'), nullptr);
    EXPECT_EQ(list.FindVolumeByLetter(u'c'), nullptr);
    EXPECT_EQ(list.FindVolumeByLetter(u'E'), raw);

    // G's drive is unknown: it lies on no drive, least of all on drive 0.
    std::vector<VolumeInfo> onDisk;
    EXPECT_TRUE(list.GetFixedVolumesOfDisk(1, &onDisk));
    // C and D. E lies on drive 1 too but is raw, so it isn't in this answer.
    EXPECT_EQ(onDisk.size(), 2u);
    onDisk.clear();
    EXPECT_FALSE(list.GetFixedVolumesOfDisk(0, &onDisk));
    std::vector<std::pair<char16_t, int>> pairs;
    // Three fixed volumes and one raw. G comes third though E precedes it in letter order, so the
    // fixed volumes come before the raw one.
    EXPECT_EQ(list.CollectVolumeDisks(&pairs), 4);
    EXPECT_EQ(pairs[2], (std::pair<char16_t, int>{u'G', -1}));
}

// A drive the system names "NTFS" with the host's figures, as Wine does for an image mapped as a
// drive: the boot sector names the file system, and the sizes come from the volume itself.
TEST_F(VolumeListTest, TheBootSectorNamesTheFileSystemAndGivesTheSizes) {
    struct {
        const char* image;
        const char16_t* fileSystem;
    } const cases[] = {
        {"fat32.img", u"FAT32"},
        {"fat16.img", u"FAT"},
        {"exfat.img", u"exFAT"},
        {"ntfs.img", u"NTFS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        DRAVOLIN_REQUIRE_FIXTURE(image, c.image);
        std::vector<tagManifestEntry> manifest;
        ASSERT_TRUE(ReadManifest(image, &manifest));
        const uint64_t imageBytes = ReadBytes(image).size();

        CFakeVolumeApi api;
        // At 8 * 512 bytes a cluster this total is over 200 GB, so if the system's figures got
        // through, the comparison with the image size would fail for any smaller image.
        tagFakeVolume host; host.totalClusters = 50000000; host.freeClusters = 40000000;
        api.volumes[u"E:\\"] = host;
        SetDeviceMapping(u"\\\\.\\E:", image);
        CVolumeList list(api, &GetVolumeGeometryReader());
        ASSERT_TRUE(list.Enumerate());
        ClearDeviceMappings();
        ASSERT_EQ(list.GetFixedCount(), 1);
        const VolumeInfo& v = *list.GetFixedVolume(0);
        EXPECT_EQ(v.m_FileSystem, CString(c.fileSystem));
        const uint64_t cluster = uint64_t{v.m_SectorsPerCluster} * v.m_BytesPerSector;
        const uint64_t total = v.m_TotalClusters * cluster, free = v.m_FreeClusters * cluster;
        // The data area is most of the image; the live files and the free space fit in it (their
        // whole clusters: NTFS keeps a small file's data inside its record; a sparse file's hole
        // takes none).
        uint64_t liveBytes = 0;
        // Rounding down gives a lower bound: with 4096-byte clusters a file of 10000 bytes counts
        // 8192. A zero cluster size is ruled out before the division, since the EXPECT above
        // doesn't stop the test.
        for (const auto& e : manifest)
            if (!e.deleted && cluster != 0 && e.path.find("sparse") == std::string::npos)
                liveBytes += e.size / cluster * cluster;
        EXPECT_LE(total, imageBytes);
        EXPECT_GE(total, imageBytes / 10 * 8);
        EXPECT_GT(free, 0u);
        EXPECT_LE(free + liveBytes, total);
    }
}

TEST_F(VolumeListTest, TheSystemsFiguresStandWhereTheyAreTheVolumes) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "fat32.img");
    const std::vector<uint8_t> bytes = ReadBytes(image);
    tagVolumeGeometry g;
    // One sector is enough for the kind and the sizes, but a FAT32 boot sector doesn't hold the
    // number of free clusters, so m_HasFree stays false.
    ASSERT_TRUE(DecodeVolumeGeometry(CByteSpan(bytes.data(), 512), &g));
    EXPECT_EQ(g.m_Kind, kFsFAT32);
    EXPECT_FALSE(g.m_HasFree);

    CFakeVolumeApi api;
    // Cluster size and total equal to the volume's own mark the system's answer as being about
    // this volume, so its free count, 123, is expected to be kept.
    tagFakeVolume same; same.fs = u"FAT32"; same.spc = g.m_SectorsPerCluster; same.bps = g.m_BytesPerSector;
    same.totalClusters = static_cast<uint32_t>(g.m_TotalClusters); same.freeClusters = 123;
    api.volumes[u"E:\\"] = same;
    tagFakeVolume unreadable; unreadable.fs = u"NTFS"; unreadable.totalClusters = 77; unreadable.freeClusters = 7;
    api.volumes[u"F:\\"] = unreadable; // no device behind it: the system's name and figures stay
    SetDeviceMapping(u"\\\\.\\E:", image);
    CVolumeList list(api, &GetVolumeGeometryReader());
    ASSERT_TRUE(list.Enumerate());
    ClearDeviceMappings();
    ASSERT_EQ(list.GetFixedCount(), 2);
    EXPECT_EQ(list.GetFixedVolume(0)->m_FreeClusters, 123u);
    EXPECT_EQ(list.GetFixedVolume(1)->m_FileSystem, CString(u"NTFS"));
    EXPECT_EQ(list.GetFixedVolume(1)->m_TotalClusters, 77u);
    EXPECT_EQ(list.GetFixedVolume(1)->m_FreeClusters, 7u);

    // A sector that names no file system the program scans, or is cut short, decodes to nothing.
    std::vector<uint8_t> zero(512, 0);
    EXPECT_FALSE(DecodeVolumeGeometry(CByteSpan(zero.data(), zero.size()), &g));
    // 100 bytes still include the FAT32 type text at 82 to 89, so it is the short length that is
    // refused.
    EXPECT_FALSE(DecodeVolumeGeometry(CByteSpan(bytes.data(), 100), &g));
}

TEST_F(VolumeListTest, ARemovableDriveThatBecomesReadableLeavesTheRawArray) {
    CFakeVolumeApi api;
    tagFakeVolume e; e.type = kDriveRemovable; e.readable = false; e.length = 1 << 30;
    api.volumes[u"E:\\"] = e;
    CVolumeList list(api);
    ASSERT_TRUE(list.Enumerate());
    ASSERT_EQ(list.GetRawCount(), 1);
    VolumeInfo copy;
    ASSERT_TRUE(list.CopyVolumeByLetter(u'E', &copy));
    // Renames the key to lower case, so the refresh has to recognise e: as the raw volume listed
    // under E: or the old entry would stay in the raw array.
    api.volumes[u"e:\\"] = api.volumes[u"E:\\"];
    api.volumes.erase(u"E:\\");
    api.volumes[u"e:\\"].readable = true;
    ASSERT_TRUE(list.RefreshRemovable());
    EXPECT_EQ(list.GetRawCount(), 0);
    EXPECT_EQ(list.GetRemovableCount(), 1);
    EXPECT_EQ(copy.m_FileSystem, CString(u"RAW")); // a worker's copy outlives the refresh
}

// Word n goes to bytes 2n and 2n + 1, low byte first; n must be below 256. Words not given are
// zero.
std::vector<uint8_t> Identify(std::initializer_list<std::pair<int, uint16_t>> words) {
    std::vector<uint8_t> data(512, 0);
    for (const auto& w : words) {
        data[static_cast<size_t>(w.first) * 2] = static_cast<uint8_t>(w.second & 0xFF);
        data[static_cast<size_t>(w.first) * 2 + 1] = static_cast<uint8_t>(w.second >> 8);
    }
    return data;
}

TEST(PhysicalDiskList, ReadsIdentifyDataAndFallsBackToTheDeviceLength) {
    CFakeVolumeApi api;
    // Drive 0: 48-bit addressing, model "WD" then blanks, fixed.
    api.drives[0].deviceMap = 0x01;
    // Text words hold the first character in the high byte: 0x5744 is W, D. Bit 10 of word 83
    // (0x0400) announces the 48-bit count from word 100 on, here 0x74706DB0 = 1953525168, so word
    // 60 of the 28-bit count must be ignored.
    api.drives[0].identify = Identify({{0, 0x0040}, {27, 0x5744}, {28, 0x2020}, {10, 0x2031}, {83, 0x0400},
                                        {100, 0x6DB0}, {101, 0x7470}, {60, 0x1234}});
    // Drive 1 (odd): refuses the identify request; its length counts every sector.
    api.drives[1].deviceMap = 0x02;
    api.drives[1].length = 1000204886016ull;
    api.drives[1].hasGeometry = true;
    // The geometry gives 121601 * 255 * 63 = 1953520065 sectors, 5103 fewer than the length, so
    // the expected 1953525168 shows that the length comes first.
    api.drives[1].geometry = {121601, 12, 255, 63, 512};
    // Drive 2: a USB bridge without SMART or length, geometry of 4096-byte sectors.
    api.drives[2].hasLength = false;
    api.drives[2].hasGeometry = true;
    // 16065000 sectors of 4096 bytes, expected as 128520000 of 512.
    api.drives[2].geometry = {1000, 12, 255, 63, 4096};
    // Drive 3 does not open.
    api.drives[3].opens = false;
    api.drives[3].length = 1 << 20;

    CPhysicalDiskList list(api);
    EXPECT_TRUE(list.Enumerate());
    ASSERT_EQ(list.GetCount(), 3);
    const PhysicalDiskInfo* d0 = list.GetAt(0);
    EXPECT_EQ(d0->m_SectorCount, 1953525168u);
    EXPECT_EQ(d0->m_SizeBytes, 1000204886016u);
    // Whole megabytes are taken first: 1000204886016 / 1048576 is cut to 953869 and then divided
    // by 1024.
    EXPECT_FLOAT_EQ(d0->m_SizeGB, 953869.0f / 1024.0f);
    EXPECT_EQ(d0->m_Model, CString(u"WD"));
    // The leading blank stays, while the model has lost the blanks after it.
    EXPECT_EQ(d0->m_SerialNumber, CString(u" 1"));
    EXPECT_EQ(d0->m_MediaKind, 1);
    EXPECT_EQ(api.drives[0].sentDriveHead, 0xA0);
    EXPECT_EQ(api.drives[0].sentCommand, 0xEC);
    // Bit 4 of the drive/head byte picks the second drive of a pair, so drive 1 gets 0xB0 where
    // drive 0 got 0xA0.
    EXPECT_EQ(api.drives[1].sentDriveHead, 0xB0);
    const PhysicalDiskInfo* d1 = list.GetAt(1);
    EXPECT_EQ(d1->m_Model, CString(u"Hard Disk"));
    EXPECT_EQ(d1->m_MediaKind, 0);
    EXPECT_EQ(d1->m_SectorCount, 1953525168u);
    EXPECT_EQ(list.GetAt(2)->m_SectorCount, 1000ull * 255 * 63 * 8);
    EXPECT_EQ(list.GetAt(2)->m_DriveNumber, 2);
    EXPECT_EQ(list.GetDiskSize(7), 0u);
}

TEST(PhysicalDiskList, TwentyEightBitCountAndPacketCommand) {
    CPhysicalDiskList list;
    PhysicalDiskInfo info;
    // Word 83 is zero, so the count comes from words 60 and 61, low word first: 0x0100 above
    // 0x0000 is 0x1000000.
    const std::vector<uint8_t> data = Identify({{0, 0x0080}, {60, 0x0000}, {61, 0x0100}});
    ASSERT_TRUE(CPhysicalDiskList::DecodeIdentify(4, CByteSpan(data.data(), data.size()), &info));
    EXPECT_EQ(info.m_SectorCount, 0x1000000u);
    EXPECT_EQ(info.m_MediaKind, 2);
    EXPECT_FALSE(CPhysicalDiskList::DecodeIdentify(4, CByteSpan(data.data(), 511), &info));
    // Bit 4 plus the drive number in the device map selects 0xA1: 0x10 for drive 0 and 0x20 for
    // drive 1. With 0x01 that bit is clear, and 0xEC is the answer.
    EXPECT_EQ(CPhysicalDiskList::IdentifyCommand(0x10, 0), 0xA1);
    EXPECT_EQ(CPhysicalDiskList::IdentifyCommand(0x20, 1), 0xA1);
    EXPECT_EQ(CPhysicalDiskList::IdentifyCommand(0x01, 0), 0xEC);
}

} // namespace
