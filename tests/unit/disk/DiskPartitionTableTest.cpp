// Partition tables: the sfdisk-made disks read exactly as sfdisk and mmls read them, hostile copies
// of them read as far as they are sound, and the walk rules on small tables made in memory.
#include "disk/BootSectorKind.h"
#include "disk/DiskPartitionTable.h"
#include "disk/MemoryDiskSource.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One line of IMAGE.layout, as tests/fixtures/make-disks writes it from sfdisk --json.
struct tagLayoutRow {
    int index = 0;
    uint64_t start = 0;
    uint64_t sectors = 0;
    // Hexadecimal type byte on a disk of style 1, the type GUID in text form on one of style 2, so
    // it stays a string until the test knows which of the two it compares.
    std::string type;
    int kind = 0;
    int logical = 0;
    int bootable = 0;
    uint32_t hidden = 0;
    std::string name;
};

std::vector<tagLayoutRow> ReadLayout(const CString& image) {
    std::vector<tagLayoutRow> rows;
    for (std::vector<std::string> f : ReadTabbedLines(image + u".layout")) {
        // A row that ends early gets empty strings for its last columns, so a partition without a
        // name reads as an empty name instead of an access past the end. The loop takes f by value
        // because of this resize.
        f.resize(9);
        tagLayoutRow r;
        r.index = std::stoi(f[0]);
        r.start = std::stoull(f[1]);
        r.sectors = std::stoull(f[2]);
        r.type = f[3];
        r.kind = std::stoi(f[4]);
        r.logical = std::stoi(f[5]);
        r.bootable = std::stoi(f[6]);
        r.hidden = static_cast<uint32_t>(std::stoul(f[7]));
        r.name = f[8];
        rows.push_back(r);
    }
    return rows;
}

struct tagDiskCase {
    const char* image;
    const char* layoutOf; // the image whose layout a careful reader finds on this one
    int style;
};

class DiskPartitionTableOnImage : public ::testing::TestWithParam<tagDiskCase> {};

} // namespace

// Maps drive 7 to the image file so that ReadTable(7) reads the file, then pairs row i of the
// layout with GetAt(i), so the order of the partitions is checked as well as their values.
TEST_P(DiskPartitionTableOnImage, ListsThePartitionsSfdiskLists) {
    const tagDiskCase& c = GetParam();
    DRAVOLIN_REQUIRE_FIXTURE(image, c.image);
    DRAVOLIN_REQUIRE_FIXTURE(layoutImage, c.layoutOf);
    const std::vector<tagLayoutRow> rows = ReadLayout(layoutImage);
    // With an empty layout the counts could agree at zero and the loop would check nothing.
    ASSERT_FALSE(rows.empty());
    SetDeviceMapping(u"\\\\.\\PhysicalDrive7", image);
    CDiskPartitionTable table;
    const bool read = table.ReadTable(7);
    // Cleared before the first assertion on the result, because a failing ASSERT leaves the
    // function at once and the mapping would stay for the tests that follow.
    ClearDeviceMappings();
    ASSERT_TRUE(read);
    EXPECT_EQ(c.style, table.GetTableStyle());
    ASSERT_EQ(static_cast<int>(rows.size()), table.GetCount());
    for (size_t i = 0; i < rows.size(); ++i) {
        const tagLayoutRow& r = rows[i];
        const PartitionEntry* e = table.GetAt(static_cast<int>(i));
        SCOPED_TRACE("partition " + std::to_string(r.index));
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(0, e->m_DiskNumber);
        EXPECT_EQ(512u, e->m_BytesPerSector);
        EXPECT_EQ(r.start, e->m_StartSector);
        EXPECT_EQ(c.style, e->m_TableStyle);
        // Style 1 is MBR, 2 is GPT. m_Type is the table's type byte on an MBR disk, but on GPT the
        // kind found in the partition's boot sector. m_SectorCount differs as well: LBAs 2048 to
        // 4095 count 2048 sectors in the layout, and a GPT entry holds 2047.
        if (c.style == 1) {
            EXPECT_EQ(std::stoi(r.type, nullptr, 16), e->m_Type);
            EXPECT_EQ(r.sectors, e->m_SectorCount);
            EXPECT_EQ(r.logical, e->m_Logical);
            EXPECT_EQ(r.bootable, e->m_Bootable);
            EXPECT_EQ(r.hidden, e->m_HiddenSectors);
            EXPECT_TRUE(e->m_Name.IsEmpty());
            EXPECT_TRUE(e->m_TypeGuid.IsEmpty());
        } else {
            EXPECT_EQ(r.kind, e->m_Type);               // the kind of the partition's boot sector
            EXPECT_EQ(r.sectors - 1, e->m_SectorCount); // last LBA - first LBA
            EXPECT_EQ(0, e->m_Logical);
            EXPECT_EQ(0, e->m_Bootable);
            EXPECT_EQ(r.name, e->m_Name.ToUtf8());
            EXPECT_EQ(r.type, e->m_TypeGuid.ToUtf8());
        }
    }
}

// The second name picks the layout to compare with: the looping, past-end and huge-array disks
// must give the same list as the sound disk they are paired with.
INSTANTIATE_TEST_SUITE_P(Fixtures, DiskPartitionTableOnImage,
                         ::testing::Values(tagDiskCase{"disk-mbr.img", "disk-mbr.img", 1},
                                           tagDiskCase{"disk-gpt.img", "disk-gpt.img", 2},
                                           tagDiskCase{"disk-ebr-loop.img", "disk-mbr.img", 1},
                                           tagDiskCase{"disk-mbr-past-end.img", "disk-mbr.img", 1},
                                           tagDiskCase{"disk-gpt-huge-array.img", "disk-gpt.img", 2}),
                         [](const ::testing::TestParamInfo<tagDiskCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so the extension is cut at the first dot and
                             // hyphens are replaced: disk-gpt-huge-array.img becomes
                             // disk_gpt_huge_array.
                             std::string name = info.param.image;
                             name = name.substr(0, name.find('.'));
                             for (auto& ch : name)
                                 ch = ch == '-' ? '_' : ch;
                             return name;
                         });

// A disk of 4096-byte sectors keeps its GPT header at byte 4096 and counts its LBAs in 4096 bytes;
// the entries come out in 512-byte sectors as on every other disk.
TEST(DiskPartitionTable, ReadsTheGptOfADiskOfFourKilobyteSectors) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "disk-gpt4k.img");
    const std::vector<std::vector<std::string>> rows = ReadTabbedLines(image + u".layout4k");
    ASSERT_EQ(rows.size(), 2u);
    SetDeviceMapping(u"\\\\.\\PhysicalDrive7", image);
    CDiskPartitionTable table;
    const bool read = table.ReadTable(7);
    ClearDeviceMappings();
    ASSERT_TRUE(read);
    EXPECT_EQ(2, table.GetTableStyle());
    ASSERT_EQ(2, table.GetCount());
    for (int i = 0; i < 2; ++i) {
        const std::vector<std::string>& r = rows[static_cast<size_t>(i)];
        const PartitionEntry* e = table.GetAt(i);
        // One 4096-byte block is eight 512-byte sectors: LBA 256 comes out as sector 2048. A
        // partition of 100 blocks covers 800 sectors, and its count is expected as 799, the
        // distance from first to last sector.
        EXPECT_EQ(std::stoull(r[1]) * 8, e->m_StartSector);
        EXPECT_EQ(std::stoull(r[2]) * 8 - 1, e->m_SectorCount);
        EXPECT_EQ(r[3], e->m_Name.ToUtf8());
    }
    EXPECT_EQ(kFsFAT16, table.GetAt(0)->m_Type);
    EXPECT_EQ(kFsUnknown, table.GetAt(1)->m_Type);
}

TEST(BootSectorKind, ClassifiesTheBootSectorsTheFormattersWrote) {
    for (const char* name : {"disk-mbr.img", "disk-gpt.img"}) {
        DRAVOLIN_REQUIRE_FIXTURE(image, name);
        CRawFile file;
        ASSERT_EQ(0u, file.Open(image));
        for (const tagLayoutRow& r : ReadLayout(image)) {
            SCOPED_TRACE(std::string(name) + " partition " + std::to_string(r.index));
            uint8_t sector[512];
            uint32_t done = 0;
            ASSERT_EQ(0u, file.ReadAt(r.start * 512, sector, 512, &done));
            // A short read would leave part of the uninitialised buffer to be classified.
            ASSERT_EQ(512u, done);
            EXPECT_EQ(r.kind, DetectBootSectorKind(sector));
            uint32_t hidden = 0;
            ASSERT_TRUE(CByteSpan(sector, 512).U32(28, &hidden));
            EXPECT_EQ(r.hidden, hidden);
        }
    }
}

namespace {

// A FAT boot sector with a sound parameter block, as Windows and mkfs.fat write one.
std::vector<uint8_t> FatBootSector(bool fat32, const char* oem) {
    std::vector<uint8_t> s(512, 0);
    // Writes the low byte first, as the FAT format stores numbers: put(11, 512, 2) leaves 0x00 at
    // 11 and 0x02 at 12, which is why clearing byte 12 alone makes the field zero.
    auto put = [&s](size_t at, uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            s[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
    };
    std::memcpy(&s[3], oem, 8);
    put(11, 512, 2);            // bytes per sector
    put(13, 8, 1);              // sectors per cluster
    put(14, fat32 ? 32 : 1, 2); // reserved sectors
    put(16, 2, 1);              // FATs
    put(21, 0xF8, 1);           // media: fixed disk
    // Of these four bytes only the one at 34 is nonzero (0x10), so clearing it leaves the volume
    // without a total; the 16-bit total at 19 is zero already.
    put(32, 0x100000, 4);       // total sectors
    if (fat32) {
        put(36, 0x400, 4); // sectors per FAT
        std::memcpy(&s[82], "FAT32   ", 8);
    } else {
        put(17, 512, 2);   // root entries
        put(22, 0x100, 2); // sectors per FAT
        // The digits sit at 57 and 58, so writing '2' at 58 turns the text into FAT12.
        std::memcpy(&s[54], "FAT16   ", 8);
    }
    s[510] = 0x55;
    s[511] = 0xAA;
    return s;
}

} // namespace

TEST(BootSectorKind, TrustsTheParameterBlockAndTypeTextNotTheOemName) {
    struct tagCase {
        const char* what;
        bool fat32;
        const char* oem;
        size_t patchAt; // 0: no patch
        uint8_t patch;
        // Bytes of the sector handed to the classifier. The 11 of the NTFS and exFAT rows end
        // right after the name at 3 to 10, which is enough for those two, while 60 ends inside the
        // FAT type text at 54 to 61.
        size_t length;
        FileSystemKind kind;
    } const cases[] = {
        {"FAT16 by Windows", false, "MSDOS5.0", 0, 0, 512, kFsFAT16},
        {"FAT16 by mkfs.fat", false, "mkfs.fat", 0, 0, 512, kFsFAT16},
        {"FAT32 by Windows 98", true, "MSWIN4.1", 0, 0, 512, kFsFAT32},
        {"FAT32 by a camera", true, "CANON   ", 0, 0, 512, kFsFAT32},
        {"FAT32 by macOS", true, "BSD  4.4", 0, 0, 512, kFsFAT32},
        {"no bytes per sector", true, "MSDOS5.0", 12, 0, 512, kFsUnknown},
        {"3 sectors per cluster", true, "MSDOS5.0", 13, 3, 512, kFsUnknown},
        {"no reserved sectors", false, "MSDOS5.0", 14, 0, 512, kFsUnknown},
        {"no FAT", false, "MSDOS5.0", 16, 0, 512, kFsUnknown},
        {"no media descriptor", false, "MSDOS5.0", 21, 0x12, 512, kFsUnknown},
        {"FAT12", false, "MSDOS5.0", 58, '2', 512, kFsUnknown},
        {"FAT32 text over FAT16 sizes", true, "MSDOS5.0", 22, 1, 512, kFsUnknown},
        {"FAT16 without root entries", false, "MSDOS5.0", 18, 0, 512, kFsUnknown},
        {"no total sectors", false, "MSDOS5.0", 34, 0, 512, kFsUnknown},
        {"cut before the type text", false, "MSDOS5.0", 0, 0, 60, kFsUnknown},
        {"NTFS", false, "NTFS    ", 0, 0, 11, kFsNTFS},
        {"exFAT", false, "EXFAT   ", 0, 0, 11, kFsExFAT},
        {"NTFS without its blanks", false, "NTFS\0\0\0\0", 0, 0, 11, kFsUnknown},
    };
    // Every row starts from a fresh sector, so patches don't add up. Setting byte 18 to 0, for
    // instance, turns 512 root entries (0x0200) into none, and setting byte 22 to 1 gives a FAT32
    // sector a 16-bit FAT size it must not have.
    for (const auto& c : cases) {
        std::vector<uint8_t> s = FatBootSector(c.fat32, c.oem);
        if (c.patchAt)
            s[c.patchAt] = c.patch;
        EXPECT_EQ(c.kind, DetectBootSectorKind(CByteSpan(s.data(), c.length))) << c.what;
    }
    EXPECT_EQ(kFsUnknown, DetectBootSectorKind(CByteSpan()));
    EXPECT_EQ(kFsUnknown, DetectBootSectorKind(static_cast<const uint8_t*>(nullptr)));
}

// Counts are in 512-byte sectors, so 2048 make a megabyte and 2097152 a gigabyte. Megabytes are
// cut, not rounded: 1000 sectors are 512000 bytes and give 0 MB. The largest count must come out
// as 2^64 / 2^21 = 8796093022208, which a 64-bit product in bytes would spoil by overflowing.
TEST(PartitionEntry, FormatsSizesInMegabytesBelowAGigabyte) {
    struct tagCase {
        uint64_t sectors;
        const char16_t* text;
    } const cases[] = {
        {0, u""},
        {1000, u"0 MB"},
        {2048, u"1 MB"},
        {2095104, u"1023 MB"},
        {2097152, u"1.00 GB"},
        {3 * 2097152 + 2097152 / 4, u"3.25 GB"},
        {UINT64_MAX, u"8796093022208.00 GB"},
    };
    for (const auto& c : cases) {
        PartitionEntry e;
        e.m_SectorCount = c.sectors;
        EXPECT_EQ(CString(c.text), e.FormatSize()) << c.sectors;
    }
    PartitionEntry fresh;
    EXPECT_EQ(1, fresh.m_TableStyle);
    EXPECT_EQ(512u, fresh.m_BytesPerSector);
}

// Every reader of a found partition's volume opens it at this offset; the sum and the product are
// both numbers from a boot sector, so each may pass 64 bits and must then give no offset at all.
TEST(PartitionEntry, GivesTheVolumeOffsetOnlyWhenItFitsSixtyFourBits) {
    constexpr uint64_t kMax = UINT64_MAX;
    struct tagCase {
        uint64_t start;
        uint64_t hidden;
        uint32_t bytesPerSector;
        // An empty optional means no offset; 0 can't stand for that, since a volume at the first
        // byte of the disk has offset 0.
        std::optional<uint64_t> offset;
        const char* what;
    } const cases[] = {
        {2048, 0, 512, 2048 * 512, "a partition of a table"},
        {63, 63, 512, 126 * 512, "hidden sectors added to the start"},
        {2048, 0, 4096, 2048ull * 4096, "4096-byte sectors"},
        {2048, 0, 0, 2048 * 512, "an unknown sector size counts 512 bytes"},
        {0, 0, 512, 0, "a volume at the disk's first byte"},
        {kMax / 512, 0, 512, kMax / 512 * 512, "the last sector that fits"},
        {kMax / 512 + 1, 0, 512, std::nullopt, "one sector past it"},
        {kMax - 10, 11, 512, std::nullopt, "a sum past 64 bits"},
        {kMax, 1, 1, std::nullopt, "a sum that wraps to 0"},
        {kMax - 10, 10, 1, kMax, "the largest sum, one byte a sector"},
        {1ull << 40, 0, 0x80000000u, std::nullopt, "a product past 64 bits"},
    };
    // The offset is (start + hidden) * bytes per sector: 63 + 63 = 126 sectors give 64512. kMax /
    // 512 is 2^55 - 1 and still fits, while one more gives exactly 2^64. kMax + 1 wraps to 0, so
    // the sum has to be checked by itself: the product of a wrapped sum looks valid.
    for (const auto& c : cases) {
        PartitionEntry e;
        e.m_StartSector = c.start;
        e.m_HiddenSectors = c.hidden;
        e.m_BytesPerSector = c.bytesPerSector;
        EXPECT_EQ(c.offset, e.VolumeByteOffset()) << c.what;
    }
}

namespace {

// A disk in memory on which tables are laid sector by sector.
class CTestDisk {
public:
    // All sectors start as zeros, so slots, headers and signatures a test doesn't write are
    // absent. LBAs passed to the other methods must stay below this count, as At checks no bounds.
    explicit CTestDisk(uint64_t sectors) : m_Bytes(static_cast<size_t>(sectors * 512), 0) {}
    // i runs from 0 to 3: the slots begin at 446, 462, 478 and 494 and end where the signature
    // starts. The CHS bytes stay zero, so the start and count alone place a partition. The same
    // layout serves sector 0 and the extended boot records.
    void Slot(uint64_t lba, int i, uint8_t type, uint32_t start, uint32_t count, uint8_t boot = 0) {
        uint8_t* s = At(lba) + 446 + 16 * i;
        s[0] = boot;
        s[4] = type;
        Put32(s + 8, start);
        Put32(s + 12, count);
        At(lba)[510] = 0x55;
        At(lba)[511] = 0xAA;
    }
    void Sign(uint64_t lba) {
        At(lba)[510] = 0x55;
        At(lba)[511] = 0xAA;
    }
    // Call it after the entries are written: with withCrc the checksum is taken over the array as
    // it is at that moment, count * size bytes from arrayLba, which must lie within the disk. The
    // header's own checksum field stays zero.
    void GptHeader(uint64_t arrayLba, uint32_t count, uint32_t size, bool withCrc) {
        uint8_t* h = At(1);
        std::memcpy(h, "EFI PART", 8);
        Put64(h + 72, arrayLba);
        Put32(h + 80, count);
        Put32(h + 84, size);
        if (withCrc) {
            const uint8_t* a = At(arrayLba);
            Put32(h + 88,
                  static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), a, static_cast<uInt>(count * size))));
        }
    }
    // The array is addressed in bytes, so an entry can start inside a sector: with size 128, entry
    // 5 begins 640 bytes in, in the array's second sector. size must be at least 128 for a full
    // name, which fills bytes 56 to 127.
    void GptEntry(uint64_t arrayLba, uint32_t size, uint32_t i, uint64_t first, uint64_t last,
                  const char16_t* name) {
        uint8_t* e = At(arrayLba) + static_cast<size_t>(i) * size;
        static const uint8_t kBasicData[16] = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                               0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};
        std::memcpy(e, kBasicData, 16);
        Put64(e + 32, first);
        Put64(e + 40, last);
        for (size_t k = 0; name[k] && k < 36; ++k) {
            e[56 + 2 * k] = static_cast<uint8_t>(name[k]);
            e[57 + 2 * k] = static_cast<uint8_t>(name[k] >> 8);
        }
    }
    uint8_t* At(uint64_t lba) { return m_Bytes.data() + lba * 512; }
    // Works on a span over m_Bytes, so the disk has to outlive the source; the test that changes
    // its disk takes a new source afterwards.
    CMemoryDiskSource Source() const { return CMemoryDiskSource(CByteSpan(m_Bytes.data(), m_Bytes.size())); }

private:
    static void Put32(uint8_t* p, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            p[k] = static_cast<uint8_t>(v >> (8 * k));
    }
    static void Put64(uint8_t* p, uint64_t v) {
        Put32(p, static_cast<uint32_t>(v));
        Put32(p + 4, static_cast<uint32_t>(v >> 32));
    }
    std::vector<uint8_t> m_Bytes;
};

std::vector<uint64_t> Starts(const CDiskPartitionTable& t) {
    std::vector<uint64_t> v;
    for (int i = 0; i < t.GetCount(); ++i)
        v.push_back(t.GetAt(i)->m_StartSector);
    return v;
}

} // namespace

// Slot 0 has type 0 and is passed over, slot 1 is listed, and slot 2 has a type but no sectors.
// Slot 3 is a sound partition, and its absence shows that the walk ended rather than skipped.
TEST(DiskPartitionTable, PassesEmptySlotsAndStopsAtASlotWithoutSectors) {
    CTestDisk disk(400);
    disk.Slot(0, 1, 0x07, 100, 50, 0x80);
    disk.Slot(0, 2, 0x06, 200, 0); // typed but empty: the table ends here
    disk.Slot(0, 3, 0x07, 300, 10);
    disk.At(100)[28] = 0x64; // hidden sectors 100
    const CMemoryDiskSource source = disk.Source();
    CDiskPartitionTable table;
    ASSERT_TRUE(table.ReadTableFrom(source));
    ASSERT_EQ(1, table.GetCount());
    const PartitionEntry* e = table.GetAt(0);
    EXPECT_EQ(100u, e->m_StartSector);
    EXPECT_EQ(50u, e->m_SectorCount);
    EXPECT_EQ(7, e->m_Type);
    EXPECT_EQ(1, e->m_Bootable);
    EXPECT_EQ(0, e->m_Logical);
    EXPECT_EQ(100u, e->m_HiddenSectors);
    EXPECT_EQ(nullptr, table.GetAt(1));
    EXPECT_EQ(nullptr, table.GetAt(-1));
}

TEST(DiskPartitionTable, CountsLinksFromTheExtendedStartAndLogicalsFromTheirRecord) {
    CTestDisk disk(12400);
    disk.Slot(0, 0, 0x05, 1000, 11000);
    disk.Slot(1000, 0, 0x07, 63, 100);
    disk.Slot(1000, 1, 0x05, 5000, 4000); // the EBR at 1000 + 5000
    disk.Slot(6000, 0, 0x0B, 63, 200);
    // Measured from the record at 6000 this link would lead to 15000, beyond the 12400 sectors of
    // the disk, and the third partition would be lost.
    disk.Slot(6000, 1, 0x0F, 9000, 2000); // the EBR at 1000 + 9000
    disk.Slot(10000, 0, 0x06, 2048, 300);
    const CMemoryDiskSource source = disk.Source();
    CDiskPartitionTable table;
    ASSERT_TRUE(table.ReadTableFrom(source));
    EXPECT_EQ((std::vector<uint64_t>{1063, 6063, 12048}), Starts(table));
    for (int i = 0; i < table.GetCount(); ++i)
        EXPECT_EQ(1, table.GetAt(i)->m_Logical);
    EXPECT_EQ(0x0B, table.GetAt(1)->m_Type);
    EXPECT_EQ(300u, table.GetAt(2)->m_SectorCount);
}

TEST(DiskPartitionTable, EndsExtendedChainsThatLoopOrRunOn) {
    {
        CTestDisk disk(100);
        disk.Slot(0, 0, 0x05, 10, 50);
        disk.Slot(0, 1, 0x05, 10, 50); // a second extended slot at the same place adds nothing
        disk.Slot(10, 0, 0x83, 1, 5);
        disk.Slot(10, 1, 0x05, 0, 50); // links to itself
        const CMemoryDiskSource source = disk.Source();
        CDiskPartitionTable table;
        ASSERT_TRUE(table.ReadTableFrom(source));
        EXPECT_EQ((std::vector<uint64_t>{11}), Starts(table));
    }
    {
        // Each EBR links to the next for 1000 sectors: far more than any real chain.
        CTestDisk disk(1002);
        disk.Slot(0, 0, 0x05, 1, 1001);
        // The record at lba links to 1 + lba, the extended start plus the relative link, and
        // carries one partition, so an unlimited walk would list 1000. None of the records
        // repeats, which leaves a limit on the length, 256, to end the chain.
        for (uint32_t lba = 1; lba <= 1000; ++lba) {
            disk.Slot(lba, 0, 0x83, 0, 1);
            disk.Slot(lba, 1, 0x05, lba, 1);
        }
        const CMemoryDiskSource source = disk.Source();
        CDiskPartitionTable table;
        ASSERT_TRUE(table.ReadTableFrom(source));
        EXPECT_EQ(256, table.GetCount());
    }
}

// Sector 1 is blank here. The type 0xEE alone settles the style, the read succeeds, and the
// protective slot isn't listed as a partition.
TEST(DiskPartitionTable, ProtectiveEntryMakesAGptDiskEvenWithoutItsHeader) {
    CTestDisk disk(100);
    disk.Slot(0, 0, 0xEE, 1, 99);
    const CMemoryDiskSource source = disk.Source();
    CDiskPartitionTable table;
    ASSERT_TRUE(table.ReadTableFrom(source));
    EXPECT_EQ(2, table.GetTableStyle());
    EXPECT_EQ(0, table.GetCount());
}

TEST(DiskPartitionTable, ReadsEveryGptEntryOfTheStandardArray) {
    CTestDisk disk(9100);
    disk.Slot(0, 0, 0xEE, 1, 9099);
    disk.Slot(0, 1, 0xEE, 1, 9099); // a second protective slot lists nothing twice
    disk.GptHeader(2, 0, 0, false); // no usable array description: the standard one is read
    disk.GptEntry(2, 128, 0, 2048, 4095, u"first");
    // Left out because its last LBA lies before its first; the subtraction for the count would
    // wrap below zero.
    disk.GptEntry(2, 128, 2, 5000, 4000, u"backwards");
    disk.GptEntry(2, 128, 3, 1ull << 40, (1ull << 40) + 9, u"past the end");
    // The standard array has 128 entries of 128 bytes from LBA 2, so 127 is its last index, and
    // that entry sits in LBA 33. It is found only if the walk passes the blank entries before it.
    disk.GptEntry(2, 128, 127, 8000, 8999,
                  u"012345678901234567890123456789012345"); // 36 units, no terminator
    std::memcpy(disk.At(8000) + 3, "NTFS    ", 8);
    const CMemoryDiskSource source = disk.Source();
    CDiskPartitionTable table;
    ASSERT_TRUE(table.ReadTableFrom(source));
    EXPECT_EQ(2, table.GetTableStyle());
    ASSERT_EQ(2, table.GetCount());
    const PartitionEntry* a = table.GetAt(0);
    EXPECT_EQ(2048u, a->m_StartSector);
    EXPECT_EQ(2047u, a->m_SectorCount);
    EXPECT_EQ(CString(u"first"), a->m_Name);
    EXPECT_EQ(CString(u"{EBD0A0A2-B9E5-4433-87C0-68B6B72699C7}"), a->m_TypeGuid);
    EXPECT_EQ(kFsUnknown, a->m_Type);
    const PartitionEntry* b = table.GetAt(1);
    EXPECT_EQ(8000u, b->m_StartSector);
    EXPECT_EQ(999u, b->m_SectorCount);
    EXPECT_EQ(36, b->m_Name.GetLength());
    EXPECT_EQ(kFsNTFS, b->m_Type);
}

TEST(DiskPartitionTable, FollowsTheHeadersArrayOnlyWhenItsCrcMatches) {
    // 200 entries of 256 bytes at LBA 40: the entry at 150 lies beyond any standard array.
    CTestDisk disk(4000);
    disk.Slot(0, 0, 0xEE, 1, 3999);
    disk.GptEntry(40, 256, 0, 2048, 2099, u"a");
    disk.GptEntry(40, 256, 150, 3000, 3099, u"b");
    disk.GptEntry(2, 128, 5, 1000, 1999, u"standard");
    disk.GptHeader(40, 200, 256, true);
    {
        const CMemoryDiskSource source = disk.Source();
        CDiskPartitionTable table;
        ASSERT_TRUE(table.ReadTableFrom(source));
        EXPECT_EQ((std::vector<uint64_t>{2048, 3000}), Starts(table));
    }
    // Byte 255 is the last of entry 0 and lies beyond the 128 bytes GptEntry fills, so both
    // entries still look right and the checksum alone can tell that the array changed.
    disk.At(40)[255] ^= 1; // the array no longer matches its CRC: the standard array is read
    {
        const CMemoryDiskSource source = disk.Source();
        CDiskPartitionTable table;
        ASSERT_TRUE(table.ReadTableFrom(source));
        EXPECT_EQ((std::vector<uint64_t>{1000}), Starts(table));
    }
}

TEST(DiskPartitionTable, RefusesSectorZeroWithoutSignatureOrData) {
    CTestDisk unsigned_disk(10);
    unsigned_disk.At(0)[446 + 4] = 0x07;
    const CMemoryDiskSource a = unsigned_disk.Source();
    CDiskPartitionTable table;
    EXPECT_FALSE(table.ReadTableFrom(a));
    EXPECT_EQ(0, table.GetCount());
    // The braces matter: with parentheses around CByteSpan() the line would declare a function.
    const CMemoryDiskSource empty{CByteSpan()};
    EXPECT_FALSE(table.ReadTableFrom(empty));
    CTempFolder folder;
    SetDeviceMapping(u"\\\\.\\PhysicalDrive9", folder.Join(u"missing.img"));
    EXPECT_FALSE(table.ReadTable(9));
    ClearDeviceMappings();
    // A signed sector zero without any partition is still a table.
    CTestDisk blank(10);
    blank.Sign(0);
    const CMemoryDiskSource b = blank.Source();
    // The same table object has just failed three reads, so this also checks that a failed read
    // doesn't hinder the next one.
    EXPECT_TRUE(table.ReadTableFrom(b));
    EXPECT_EQ(1, table.GetTableStyle());
    EXPECT_EQ(0, table.GetCount());
}
