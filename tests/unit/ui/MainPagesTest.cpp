// The main window's page decisions: modes and pages, the click table, the next buttons, the row
// texts, the used-space percent and the judge of a recovery destination.
#include "ui/MainPages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Pins down the decisions behind the main window's pages as plain functions, with no window
// involved. Most tests walk a table of inputs and expected answers, printing the input when a row
// fails. Volumes come from MakeVolume, whose fixed cluster size of 8 sectors of 512 bytes lets the
// size texts be worked out by hand. Together they cover finding a page and its command, judging
// the selected source, formatting its row, and accepting or refusing a recovery destination.
VolumeInfo MakeVolume(const char16_t* root, const char16_t* label, const char16_t* fs, uint32_t total,
                      uint32_t free) {
    VolumeInfo v;
    v.m_Root = root;
    v.m_Label = label;
    v.m_FileSystem = fs;
    v.m_SectorsPerCluster = 8;
    v.m_BytesPerSector = 512;
    v.m_TotalClusters = total;
    v.m_FreeClusters = free;
    return v;
}

} // namespace

TEST(MainPages, EveryModeOfTheHomePageOpensThePageOfItsNumberWithItsStrip) {
    // Mode 4 has no entry, so the numbers are not continuous and cannot serve as an index into a
    // table.
    struct {
        int mode;
        const char16_t* strip;
        const char16_t* option;
        const char16_t* button;
    } const rows[] = {
        {1, u"PAGE_DISKLIST", u"tabDeletedFileRy", u"RecoverFileButton"},
        {2, u"PAGE_PARTITIONFORMAT", u"tabFormattedRy", u"FormatHDButton"},
        {3, u"PAGE_REMOVEABLEDISKLIST", u"tabUSBRy", u"RecoverUButton"},
        {5, u"PAGE_PARTITIONRECV", u"tabPartMissRy", u"PartitionLostButton"},
        {6, u"PAGE_SUPERRECV", u"tabDeepRy", u"OrkuReocverButton"},
    };
    for (const auto& row : rows) {
        const tagModeTab* tab = FindModeTab(row.mode);
        ASSERT_NE(tab, nullptr) << row.mode;
        EXPECT_EQ(tab->m_Page, row.mode);
        // Wrapping the pointer in CString compares the characters; comparing two char16_t pointers
        // would compare addresses.
        EXPECT_EQ(CString(tab->m_Strip), row.strip);
        EXPECT_EQ(CString(tab->m_Option), row.option);
        EXPECT_EQ(CString(tab->m_HomeButton), row.button);
    }
    for (int other : {0, 4, 7, -1})
        EXPECT_EQ(FindModeTab(other), nullptr) << other;
}

TEST(MainPages, ClicksAreDispatchedByTheExactControlName) {
    // Names must match in full and in case: btnclose gives kNone although btnClose closes, and
    // btnNext_DeepScan gets nothing from its familiar prefix. The two ScanRemoveableDisk names
    // share one command.
    struct {
        const char16_t* name;
        EMainCommand command;
    } const rows[] = {
        {u"btnClose", EMainCommand::kClose},
        {u"btnMax", EMainCommand::kMaximise},
        {u"btnRestore", EMainCommand::kRestore},
        {u"RecoverFileButton", EMainCommand::kModeDeleted},
        {u"RecoverUButton", EMainCommand::kModeRemovable},
        {u"OrkuReocverButton", EMainCommand::kModeDeep},
        {u"btnPrevToHome", EMainCommand::kGoHome},
        {u"ScanRemoveableDiskTop", EMainCommand::kRescanRemovable},
        {u"ScanRemoveableDisk", EMainCommand::kRescanRemovable},
        {u"btnNext_DiskListCtrl", EMainCommand::kNextDiskList},
        {u"btnNext_AllDiskListCtrl", EMainCommand::kNextFormatted},
        {u"btnNext_HDListCtrl", EMainCommand::kNextLostPartition},
        {u"btnNext_HDPartListCtrl", EMainCommand::kNextDeepSource},
        {u"tabPartMissRy", EMainCommand::kTabLostPartition},
        {u"btnNext_DeepScan", EMainCommand::kNone},
        {u"btnDeepFindPart", EMainCommand::kNone},
        {u"btnSearch", EMainCommand::kNone},
        {u"btnclose", EMainCommand::kNone},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CommandOfControl(row.name), row.command) << CString(row.name).ToUtf8();
}

TEST(MainPages, DoubleClickOnASourceRowPressesItsPagesNextButton) {
    EXPECT_EQ(CString(NextButtonOfList(u"listDisk")), u"btnNext_DiskListCtrl");
    EXPECT_EQ(CString(NextButtonOfList(u"listAllDisk")), u"btnNext_AllDiskListCtrl");
    EXPECT_EQ(CString(NextButtonOfList(u"listLostDisk")), u"btnNext_HDListCtrl");
    // listLostDisk and listHD lead to the same next button. Lists without a next button give a
    // null pointer, so it must be tested before it is made into a CString.
    EXPECT_EQ(CString(NextButtonOfList(u"listHD")), u"btnNext_HDListCtrl");
    EXPECT_EQ(CString(NextButtonOfList(u"listHDAndPart")), u"btnNext_HDPartListCtrl");
    EXPECT_EQ(NextButtonOfList(u"listFile"), nullptr);
    EXPECT_EQ(NextButtonOfList(u"listSupportType"), nullptr);
}

TEST(MainPages, NextButtonsCheckTheSelectionThenTheVolumeThenItsFileSystem) {
    const VolumeInfo ntfs = MakeVolume(u"E:\\", u"Data", u"NTFS", 100, 50);
    // A copy that differs only in its empty root, so the missing root alone explains the kNothing
    // result below.
    VolumeInfo rootless = ntfs;
    rootless.m_Root.Empty();
    // The selection is tested first: with -1 the answer is kSelectDisk even when a valid volume is
    // passed.
    EXPECT_EQ(DecideVolumeNext(-1, &ntfs, true), EVolumeNext::kSelectDisk);
    EXPECT_EQ(DecideVolumeNext(-1, nullptr, false), EVolumeNext::kSelectDisk);
    EXPECT_EQ(DecideVolumeNext(0, nullptr, false), EVolumeNext::kNothing);
    // The file system is reported as known here, yet a volume without a root still gives kNothing
    // rather than starting a scan.
    EXPECT_EQ(DecideVolumeNext(2, &rootless, true), EVolumeNext::kNothing);
    EXPECT_EQ(DecideVolumeNext(0, &ntfs, false), EVolumeNext::kUnknownFileSystem);
    EXPECT_EQ(DecideVolumeNext(0, &ntfs, true), EVolumeNext::kStartScan);
}

TEST(MainPages, UsedSpaceOfAVolumeWithoutClustersIsZeroAndAlwaysWithinAPercent) {
    struct {
        // Percentages are cut, not rounded: 2 of 3 clusters used is 66.67 and gives 66. In the
        // last row 0x80000000 clusters are used, a shade over half, which gives 50. Multiplying
        // that count by 100 needs more than 32 bits.
        uint32_t total, free;
        int percent;
    } const rows[] = {
        {0, 0, 0},          // an unformatted volume: no NaN, no undefined conversion
        {0, 5, 0},          //
        {100, 100, 0},      //
        {100, 150, 0},      // more free than total: clamped
        {100, 0, 100},      //
        {3, 1, 66},         //
        {0xFFFFFFFFu, 0, 100}, // the product does not overflow
        {0xFFFFFFFFu, 0x7FFFFFFFu, 50},
    };
    for (const auto& row : rows)
        EXPECT_EQ(UsedSpacePercent(row.total, row.free), row.percent) << row.total << " " << row.free;
}

TEST(MainPages, RowTextsFollowTheirFormats) {
    // A cluster is 4096 bytes, so 262144 clusters make 1 GiB and 131072 make 512 MiB.
    const VolumeInfo v = MakeVolume(u"E:\\", u"Data", u"NTFS", 262144, 131072); // 1 GiB, half free
    EXPECT_EQ(VolumeRowName(v), u"Data (E:\\)");
    EXPECT_EQ(VolumeRowInfo(u"%s  free %s / %s", v), u"NTFS  free 512M / 1.00G");
    // A language text whose conversions do not take three texts shows as it stands.
    EXPECT_EQ(VolumeRowInfo(u"%d of %d", v), u"%d of %d");
    // The format needs exactly three text conversions. A fourth would read an argument that was
    // not passed, so the text is returned unformatted.
    EXPECT_EQ(VolumeRowInfo(u"%s %s %s %s", v), u"%s %s %s %s");

    PhysicalDiskInfo disk;
    disk.m_DriveNumber = 1;
    disk.m_Model = u"QEMU HARDDISK";
    // 4194304 sectors of 512 bytes are 2147483648 bytes, shown as 2 GB without decimals. The lost
    // partition row below shows the same size as 2.00 GB.
    disk.SetSectorCount(2ull * 1024 * 1024 * 2); // 2 GiB
    EXPECT_EQ(DiskRowName(disk), u"HD1: QEMU HARDDISK (2 GB)");

    PartitionEntry p;
    p.m_Type = 7;
    p.m_SectorCount = 4ull * 1024 * 1024; // 2 GiB of 512-byte sectors
    // With m_Name empty the row uses the fallback name; once the partition has its own name, that
    // one is shown.
    EXPECT_EQ(LostPartitionRowName(p, u"Local Disk"), u"Local Disk (2.00 GB) NTFS");
    p.m_Name = u"Backup";
    p.m_Type = 0x83;
    // Type 0x83 has no file system name here, so the text ends with the space that would have come
    // before it.
    EXPECT_EQ(LostPartitionRowName(p, u"Local Disk"), u"Backup (2.00 GB) ");
    // MBR type 7 is shared by NTFS and exFAT. The negative code keeps exFAT apart, so it must stay
    // signed wherever it is stored.
    p.m_Type = -7;
    EXPECT_EQ(LostPartitionRowName(p, u"Local Disk"), u"Backup (2.00 GB) exFAT");
}

TEST(MainPages, FileSystemCodeComesFromThePartitionInModeFiveElseFromTheVolumesName) {
    // The lower-case name still has to give code 7, so the comparison ignores case.
    VolumeInfo v = MakeVolume(u"E:\\", u"", u"ntfs", 1, 0);
    PartitionEntry p;
    p.m_Type = 11;
    EXPECT_EQ(GetFileSystemCode(5, &v, &p), 11);
    // In mode 5 the volume is not used as a fallback: without a partition the code is 0, although
    // this volume says ntfs.
    EXPECT_EQ(GetFileSystemCode(5, &v, nullptr), 0);
    // Outside mode 5 the partition is ignored even when given, so the volume's 7 wins over the
    // partition's 11.
    EXPECT_EQ(GetFileSystemCode(1, &v, &p), 7);
    for (const auto& [name, code] : std::initializer_list<std::pair<const char16_t*, int>>{
             {u"FAT32", 11}, {u"fat", 6}, {u"EXFAT", -7}, {u"RAW", 0}, {u"", 0}}) {
        v.m_FileSystem = name;
        EXPECT_EQ(GetFileSystemCode(2, &v, nullptr), code) << CString(name).ToUtf8();
    }
    EXPECT_EQ(GetFileSystemCode(1, nullptr, &p), 0);
}

TEST(MainPages, RemovableFirstMovesTheThreeHomeButtonsInARing) {
    // The three rectangles differ in their left edges, 0, 20 and 40, so the first element alone
    // tells where each button went.
    const tagHomeButtonRects before = {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}};
    const tagHomeButtonRects after = SwapHomeButtonsForRemovableFirst(before);
    EXPECT_EQ(after.m_Removable[0], 0);  // where deleted was
    EXPECT_EQ(after.m_Deleted[0], 20);   // where formatted was
    EXPECT_EQ(after.m_Formatted[0], 40); // where removable was
    EXPECT_EQ(after.m_Formatted[2], 50);
}

TEST(MainPages, TheDestinationIsJudgedAgainstTheScannedSourceNotTheLastVolumeShown) {
    VolumeInfo e = MakeVolume(u"E:\\", u"", u"NTFS", 1, 0);
    // The flag and the device number are set together, so this source volume is known to lie on
    // disk 1.
    e.m_HasDeviceNumber = true;
    e.m_Device.m_DeviceNumber = 1;
    struct {
        tagScannedSource source;
        const char16_t* destination;
        int destinationDisk;
        EDestinationVerdict verdict;
    } const rows[] = {
        {tagScannedSource::Volume(e), u"E:\\", 1, EDestinationVerdict::kSameVolume},
        {tagScannedSource::Volume(e), u"e:\\out", -1, EDestinationVerdict::kSameVolume},
        {tagScannedSource::Volume(e), u"F:\\", 1, EDestinationVerdict::kAllowed},
        // A physical drive or a lost partition was read: every volume of that drive is refused,
        // whatever volume was chosen on a volume page before.
        {tagScannedSource::PhysicalDrive(1), u"E:\\", 1, EDestinationVerdict::kSameDisk},
        {tagScannedSource::PhysicalDrive(1), u"F:\\", 1, EDestinationVerdict::kSameDisk},
        {tagScannedSource::PhysicalDrive(1), u"G:\\", 0, EDestinationVerdict::kAllowed},
        {tagScannedSource::PhysicalDrive(1), u"G:\\", -1, EDestinationVerdict::kAllowed},
        {tagScannedSource::LostPartition(0), u"C:\\", 0, EDestinationVerdict::kSameDisk},
        {tagScannedSource::ImageFile(), u"E:\\", 1, EDestinationVerdict::kAllowed},
        {tagScannedSource{}, u"E:\\", 1, EDestinationVerdict::kAllowed},
    };
    // Prints the destination with the source kind, because the same destination occurs in several
    // rows with different verdicts.
    for (const auto& row : rows)
        EXPECT_EQ(JudgeDestination(row.source, row.destination, row.destinationDisk), row.verdict)
            << CString(row.destination).ToUtf8() << " " << static_cast<int>(row.source.m_Kind);
}

TEST(MainPages, LayoutTextsNameTheirLanguageKeysWithAnAt) {
    CString key;
    EXPECT_TRUE(LangKeyOfLayoutText(u"@StartScan", &key));
    EXPECT_EQ(key, u"StartScan");
    // An at sign needs at least one character after it to name a key; alone it is ordinary text,
    // like a text without the sign.
    EXPECT_FALSE(LangKeyOfLayoutText(u"@", &key));
    EXPECT_FALSE(LangKeyOfLayoutText(u"Start", &key));
    EXPECT_FALSE(LangKeyOfLayoutText(u"", &key));
}

TEST(MainPages, TheShownViewsOptionIsMarkedAndTheImageDialogOffersImagesFirst) {
    const struct {
        int viewMode;
        uint32_t thumb, list;
    } cases[] = {{0, 0xFF00B7EF, 0xFFFFFFFF}, {1, 0xFFFFFFFF, 0xFF00B7EF}, {7, 0xFFFFFFFF, 0xFF00B7EF}};
    for (const auto& c : cases) {
        const tagViewOptionColours colours = ViewOptionColours(c.viewMode);
        EXPECT_EQ(colours.m_Thumb, c.thumb) << c.viewMode;
        EXPECT_EQ(colours.m_List, c.list) << c.viewMode;
    }
    // Pairs of a name and its patterns, each ended by a zero, and a zero after the last pair.
    const CString filter = ImageFileDialogFilter(u"Images", u"All");
    std::vector<std::u16string> parts;
    std::u16string part;
    for (int i = 0; i < filter.GetLength(); ++i) {
        if (filter.GetAt(i) == 0) {
            parts.push_back(part);
            part.clear();
        } else {
            part += filter.GetAt(i);
        }
    }
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0], u"Images (*.img;*.dd;*.raw;*.bin;*.iso;*.vhd;*.001)");
    EXPECT_EQ(parts[1], u"*.img;*.dd;*.raw;*.bin;*.iso;*.vhd;*.001");
    EXPECT_EQ(parts[2], u"All (*.*)");
    EXPECT_EQ(parts[3], u"*.*");
    EXPECT_EQ(parts[4], u""); // the closing zero
}

TEST(MainPages, ALostPartitionIsTheSameOneByItsDriveAndFirstSector) {
    PartitionEntry a;
    a.m_DiskNumber = 1;
    a.m_StartSector = 2048;
    a.m_Type = 7;
    PartitionEntry b = a;
    b.m_Name = u"other name"; // a label read again does not make another partition
    EXPECT_TRUE(IsSameLostPartition(a, b));
    b.m_StartSector = 4096;
    EXPECT_FALSE(IsSameLostPartition(a, b));
    // Found by their boot sectors: the volumes begin at start plus hidden sectors.
    PartitionEntry first, second;
    first.m_HiddenSectors = 2048;
    second.m_HiddenSectors = 145408;
    EXPECT_FALSE(IsSameLostPartition(first, second));
    second.m_StartSector = 2048;
    second.m_HiddenSectors = 0;
    EXPECT_TRUE(IsSameLostPartition(first, second));
    b = a;
    b.m_DiskNumber = 2;
    EXPECT_FALSE(IsSameLostPartition(a, b));
}

TEST(MainPages, AListedPartitionIsSavedWholeAndListedAgainByItsExtent) {
    PartitionEntry p;
    p.m_DiskNumber = 2;
    p.m_BytesPerSector = 4096;
    p.m_Bootable = 1;
    p.m_Type = 7;
    p.m_TableStyle = 2;
    p.m_StartSector = 0x1'0000'0800ull;
    p.m_SectorCount = 123456;
    p.m_HiddenSectors = 2048;
    p.m_Name = u"Data";
    p.m_TypeGuid = u"{EBD0A0A2-B9E5-4433-87C0-68B6B72699C7}";
    const tagSavedPartition saved = SavedPartitionOf(p);
    EXPECT_EQ(saved.m_DiskNumber, 2);
    EXPECT_EQ(saved.m_Bootable, 1);
    EXPECT_EQ(saved.m_Name, CString(u"Data"));
    EXPECT_EQ(saved.m_TypeGuidText, p.m_TypeGuid);
    const PartitionEntry again = PartitionOfSaved(saved);
    EXPECT_EQ(again.m_DiskNumber, 2);
    EXPECT_EQ(again.m_BytesPerSector, 4096u);
    EXPECT_EQ(again.m_Type, 7);
    EXPECT_EQ(again.m_TableStyle, 2);
    EXPECT_EQ(again.m_StartSector, p.m_StartSector);
    EXPECT_EQ(again.m_SectorCount, p.m_SectorCount);
    EXPECT_EQ(again.m_HiddenSectors, p.m_HiddenSectors);
    EXPECT_EQ(again.VolumeByteOffset(), p.VolumeByteOffset());
}
