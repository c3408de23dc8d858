// Opening NTFS volumes: the boot sector's geometry and its refusals, the version rule, lost
// partitions read at a byte offset of a drive, and reads that do not fall on sector boundaries.
#include "NTFSTestSupport.h"

#include "fs/ntfs/AttrResident.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/LostNTFSVolume.h"
#include "fs/ntfs/NTFSBootSector.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSVolume.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One row of the decoding table. The patch is applied to a freshly built good sector, and the
// three sizes are compared only when the row expects kOk, which is why refused rows carry zeros.
struct tagBootCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> patch;
    NTFSBootCheck expected;
    uint32_t clusterSize, recordSize, indexBlockSize;
};

TEST(NTFSBootSector, DecodesGeometryAndNamesEachRefusal) {
    // A size byte with its top bit set is read as a negative power of two. 0xF3 in byte 13 is -13,
    // so 8192 sectors of 512 bytes make the refused 4 MiB cluster, and -30 in byte 64 makes a
    // record of 2^30 bytes. A positive byte 64 counts clusters: 2 x 4096 gives the 8192-byte
    // record. The MFT row puts the table at cluster 8192, and 8192 x 8 = 65536 sectors lies beyond
    // the volume's 65535.
    const tagBootCase cases[] = {
        {"mkntfs defaults", [](auto&) {}, NTFSBootCheck::kOk, 4096, 1024, 4096},
        {"two clusters per record", [](auto& b) { b[64] = 2; }, NTFSBootCheck::kOk, 4096, 8192, 4096},
        {"128 KiB clusters as a negative power",
         [](auto& b) {
             // 0xF8 is -8 as a signed byte: 2^8 = 256 sectors of 512 bytes, or 131072 bytes per
             // cluster.
             b[13] = 0xF8;
             // 0xF4 is -12, so an index block is 2^12 = 4096 bytes whatever the cluster size. A
             // count of whole clusters could not express a block smaller than the 131072-byte
             // cluster.
             b[68] = 0xF4;
         },
         NTFSBootCheck::kOk, 131072, 1024, 4096},
        {"4096-byte sectors",
         [](auto& b) {
             // The sectors per cluster must drop from 8 to 1 together with this. 4096 x 1 keeps
             // the cluster at 4096 bytes, while 4096 x 8 would give 32768.
             Store16(&b[11], 4096);
             b[13] = 1;
         },
         NTFSBootCheck::kOk, 4096, 1024, 4096},
        {"short", [](auto& b) { b.resize(100); }, NTFSBootCheck::kTooShort, 0, 0, 0},
        {"FAT OEM name", [](auto& b) { std::memcpy(&b[3], "MSDOS5.0", 8); }, NTFSBootCheck::kNotNtfs, 0, 0,
         0},
        {"sector size 0", [](auto& b) { Store16(&b[11], 0); }, NTFSBootCheck::kBadSectorSize, 0, 0, 0},
        {"sector size 513", [](auto& b) { Store16(&b[11], 513); }, NTFSBootCheck::kBadSectorSize, 0, 0, 0},
        {"no sectors per cluster", [](auto& b) { b[13] = 0; }, NTFSBootCheck::kBadClusterSize, 0, 0, 0},
        {"three sectors per cluster", [](auto& b) { b[13] = 3; }, NTFSBootCheck::kBadClusterSize, 0, 0, 0},
        {"4 MiB clusters", [](auto& b) { b[13] = 0xF3; }, NTFSBootCheck::kBadClusterSize, 0, 0, 0},
        {"one-byte records", [](auto& b) { b[64] = 0; }, NTFSBootCheck::kBadRecordSize, 0, 0, 0},
        {"1 GiB records", [](auto& b) { b[64] = static_cast<uint8_t>(-30); }, NTFSBootCheck::kBadRecordSize,
         0, 0, 0},
        {"one-byte index blocks", [](auto& b) { b[68] = 0; }, NTFSBootCheck::kBadIndexBlockSize, 0, 0, 0},
        {"no sectors", [](auto& b) { Store64(&b[40], 0); }, NTFSBootCheck::kBadVolumeSize, 0, 0, 0},
        {"MFT past the end", [](auto& b) { Store64(&b[48], 8192); }, NTFSBootCheck::kMftOutsideVolume, 0, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for every row, so no patch carries over into the next. The base is 512-byte
        // sectors, 8 to a cluster, 65535 sectors in all, with the MFT at cluster 4.
        auto sector = MakeNTFSBootSector(512, 8, 65535, 4);
        c.patch(sector);
        tagNTFSBootSector boot;
        ASSERT_EQ(DecodeNTFSBootSector(CByteSpan(sector.data(), sector.size()), &boot), c.expected);
        // After a refusal only the returned reason is checked; nothing here relies on what the
        // decoder left in boot.
        if (c.expected != NTFSBootCheck::kOk)
            continue;
        EXPECT_EQ(boot.clusterSize, c.clusterSize);
        EXPECT_EQ(boot.fileRecordSize, c.recordSize);
        EXPECT_EQ(boot.indexBlockSize, c.indexBlockSize);
        // The offset is in bytes and follows the decoded cluster size: cluster 4 lies at 16384
        // with 4096-byte clusters and at 524288 with 131072-byte ones. The 64-bit factor keeps the
        // product from being computed in 32 bits.
        EXPECT_EQ(boot.mftOffset, uint64_t{4} * c.clusterSize);
    }
}

class NTFSVolumeOnImage : public ::testing::Test {
protected:
    // Runs after each test of this fixture, also when an ASSERT has left the body early, so a
    // drive mapped by one test does not reach the next.
    void TearDown() override { ClearDeviceMappings(); }
};

// Sets $VOLUME_INFORMATION's major and minor version in a copy of the image.
void SetVersion(std::vector<uint8_t>* image, CNTFSVolume* volume, uint8_t major, uint8_t minor) {
    const uint32_t size = volume->GetFileRecordSize();
    // The volume supplies only the record size and position; the bytes changed are those of the
    // image. The two must therefore describe the same file system layout.
    EditRecord(image, RecordOffset(volume, kRecordVolume), size, [&](uint8_t* record) {
        const size_t attr = FindAttributeOffset(record, size, kAttrVolumeInformation);
        // Offset 0 stands for an attribute that was not found. The ASSERT returns from the lambda
        // only, so the test goes on with an unchanged version but is already marked as failed.
        ASSERT_NE(attr, 0u);
        // The 16-bit field at offset 20 of a resident attribute's header gives the start of its
        // value, counted from the attribute itself. The version bytes are then 8 and 9 of that
        // value.
        uint8_t* value = record + attr + CByteSpan::LoadU16(record + attr + 20);
        value[8] = major;
        value[9] = minor;
    });
}

// mkntfs on a partition of a disk records where the partition begins and the disk's geometry.
TEST(NTFSBootSector, ReadsThePlaceAndGeometryMkntfsRecorded) {
    DRAVOLIN_REQUIRE_FIXTURE(disk, "lost-ntfs-pair.img");
    std::vector<uint8_t> s = ReadBytes(disk);
    // Guards the pointer arithmetic below: the boot sector is sector 144585, so the file must hold
    // at least 144586 x 512 = 74028032 bytes.
    ASSERT_GE(s.size(), (144585u + 1) * 512);
    tagNTFSBootSector b;
    ASSERT_EQ(DecodeNTFSBootSector(CByteSpan(s.data() + 144585u * 512, 512), &b), NTFSBootCheck::kOk);
    // The recorded start equals the sector the boot sector was read from, so a volume found on a
    // disk can be tied to its place.
    EXPECT_EQ(b.hiddenSectors, 144585u);
    EXPECT_EQ(b.heads, 255u);
    EXPECT_EQ(b.sectorsPerTrack, 63u);
    EXPECT_EQ(b.totalSectors, 144584u);
}

TEST_F(NTFSVolumeOnImage, VersionThreeZeroIsTheOldestReadThroughTheMft) {
    DRAVOLIN_REQUIRE_FIXTURE(path, "ntfs.img");
    auto image = ReadImage(path);
    auto original = OpenImageAsDrive(path);
    // The major version is in the high byte and the minor in the low one, so 0x301 is version 3.1.
    ASSERT_EQ(original->GetVersion(), 0x301);

    // Only the copy in memory is changed. The original volume reads the file, so it stays at 3.1
    // and can still locate the record for the second edit below.
    SetVersion(&image, original.get(), 3, 0);
    CNTFSVolume v30(CByteSpan(image.data(), image.size()));
    EXPECT_EQ(v30.IsVersion3(), 1);
    EXPECT_EQ(v30.GetRecordCount(), original->GetRecordCount());

    // 2.255 is the highest version below 3.0, which pins the boundary to the major number: no
    // minor number lifts a 2.x volume over it.
    SetVersion(&image, original.get(), 2, 255);
    CNTFSVolume v2(CByteSpan(image.data(), image.size()));
    EXPECT_EQ(v2.IsVersion3(), 0);
    EXPECT_EQ(v2.GetRecordCount(), 0u);
    // Without $MFT's runs a record is read where it would lie if the MFT were contiguous.
    CFileRecord record(&v2);
    record.SetAttrMask(kMaskFileName);
    // The record count is 0 at this point, so parsing by number must not depend on it.
    ASSERT_TRUE(record.ParseFileRecord(64));
    ASSERT_TRUE(record.ParseAttrs());
    char16_t name[32];
    ASSERT_GT(record.GetFileName(name, 32), 0);
    EXPECT_EQ(CString(name), u"frag.bin");
}

TEST_F(NTFSVolumeOnImage, LostVolumeReadsAtItsByteOffsetOnTheDrive) {
    DRAVOLIN_REQUIRE_FIXTURE(path, "ntfs.img");
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(path, &manifest));
    constexpr uint64_t kOffset = 1u << 20;
    auto image = ReadImage(path);
    // One MiB of zeros, then the volume. Any read that forgot to add the start offset would land
    // in the zeros or at the wrong data.
    std::vector<uint8_t> disk(kOffset + image.size(), 0);
    std::memcpy(disk.data() + kOffset, image.data(), image.size());
    CTempFolder temp;
    const CString diskPath = temp.Join(u"disk.img");
    ASSERT_TRUE(WriteBytes(diskPath, disk));
    // The same file is mapped under two names: the lost volume reaches it by physical drive number
    // 3, and the ordinary volume below by the letter F. Both mappings must exist before the
    // volumes are constructed.
    SetDeviceMapping(u"\\\\.\\PhysicalDrive3", diskPath);
    SetDeviceMapping(u"\\\\.\\F:", diskPath);

    CLostNTFSVolume lost(3, kOffset);
    ASSERT_EQ(lost.IsVersion3(), 1);
    EXPECT_EQ(lost.GetStartOffset(), kOffset);
    auto direct = OpenImageAsDrive(path);
    // The image opened directly serves as the reference, since both ways of reading must find the
    // same number of records.
    EXPECT_EQ(lost.GetRecordCount(), direct->GetRecordCount());
    const uint64_t n = ResolvePath(&lost, "sizes/big.bin");
    ASSERT_NE(n, kNoReference);
    CFileRecord record(&lost);
    record.SetAttrMask(kMaskData);
    ASSERT_TRUE(record.ParseFileRecord(n));
    ASSERT_TRUE(record.ParseAttrs());
    for (const auto& e : manifest) {
        if (e.path == "sizes/big.bin") {
            // Comparing the hash of the whole content shows that the file's data runs are shifted
            // by the start offset too, not just the boot sector and the MFT.
            EXPECT_EQ(ReadStreamSha(record.FindStream(nullptr)), e.sha256);
        }
    }

    // The same drive opened as a volume of its own starts with the zeros before the partition.
    CNTFSVolume whole(u'F');
    // Sector 0 is all zeros and so lacks the NTFS name. The constructor reports this through the
    // version, the boot check and the closed state.
    EXPECT_EQ(whole.IsVersion3(), 0);
    EXPECT_EQ(whole.GetBootCheck(), NTFSBootCheck::kNotNtfs);
    EXPECT_FALSE(whole.IsOpen());
    // No mapping was made for drive 7. A drive that cannot be opened shows as version 0.
    CLostNTFSVolume missing(7, kOffset);
    EXPECT_EQ(missing.IsVersion3(), 0);
}

TEST_F(NTFSVolumeOnImage, ReadsOffSectorBoundariesDeliverTheBytesAsked) {
    DRAVOLIN_REQUIRE_FIXTURE(path, "ntfs.img");
    const auto image = ReadImage(path);
    auto volume = OpenImageAsDrive(path);
    struct {
        uint64_t offset;
        // The reads cover a range inside one sector (1001 to 1005), two bytes across the boundary
        // at 512, long reads starting one byte before a 4096 and a 65536 boundary, the second
        // ending exactly at 196608, and one that runs past the end of the image.
        uint32_t length;
    } reads[] = {{1001, 5}, {511, 2}, {4095, 70000}, {65535, 131073}, {image.size() - 3, 10}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.offset);
        std::vector<uint8_t> got(r.length);
        uint32_t n = 0;
        // A read cut short by the end of the volume still succeeds, so a caller has to look at the
        // returned count. The last row asks for 10 bytes and gets 3.
        ASSERT_TRUE(volume->ReadVolume(r.offset, got.data(), r.length, &n));
        // The minimum is taken in 64 bits before narrowing, because the distance to the end of the
        // image need not fit 32 bits.
        const uint32_t expected =
            static_cast<uint32_t>(std::min<uint64_t>(r.length, image.size() - r.offset));
        ASSERT_EQ(n, expected);
        EXPECT_TRUE(
            std::equal(got.begin(), got.begin() + n, image.begin() + static_cast<std::ptrdiff_t>(r.offset)));
    }
}

TEST(NTFSVolume, RefusesWhatIsNotADriveLetter) {
    // The constructor takes any character, and a digit simply leaves the volume closed with no
    // version and no records.
    CNTFSVolume volume(u'3');
    EXPECT_EQ(volume.IsVersion3(), 0);
    EXPECT_FALSE(volume.IsOpen());
    EXPECT_EQ(volume.GetRecordCount(), 0u);
}

} // namespace
