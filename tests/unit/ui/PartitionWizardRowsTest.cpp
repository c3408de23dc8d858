// The lost-partition search wizard's decisions: row texts, the found list, progress and leaving a search.
#include "ui/PartitionWizardRows.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of inputs through the wizard's decision functions and its list of found partitions,
// without a window. MakePartition fills the entries that are either formatted as row texts or
// added to the list. The list hands back the very pointers it was given, so an entry has to live
// as long as the list uses it.
PartitionEntry MakePartition(int disk, uint64_t start, uint64_t hidden, int kind, const char16_t* name,
                             uint64_t sectors) {
    PartitionEntry p;
    p.m_DiskNumber = disk;
    p.m_StartSector = start;
    p.m_HiddenSectors = hidden;
    p.m_Type = kind;
    p.m_Name = name;
    p.m_SectorCount = sectors;
    return p;
}

} // namespace

TEST(PartitionWizardRows, RowsShowTheDriveAndThePartitionAsTheListsDo) {
    PhysicalDiskInfo disk;
    disk.m_DriveNumber = 2;
    disk.m_Model = u"QEMU HARDDISK";
    disk.SetSectorCount(156280320 / 512);
    const tagWizardDiskRow d = WizardDiskRow(disk);
    EXPECT_EQ(d.m_Name, CString(u"HD2: QEMU HARDDISK"));
    EXPECT_EQ(d.m_Size, CString(u"149 MB")); // under a gigabyte, in the unit that fits
    disk.SetSectorCount(uint64_t(320) * 2048);
    EXPECT_EQ(WizardDiskRow(disk).m_Size, CString(u"320 MB"));
    disk.SetSectorCount(uint64_t(1024) * 2048);
    EXPECT_EQ(WizardDiskRow(disk).m_Size, CString(u"1 GB"));
    disk.SetSectorCount(uint64_t(500) * 2097152 + 524288); // 500.25 GiB
    EXPECT_EQ(WizardDiskRow(disk).m_Size, CString(u"500 GB"));

    const struct {
        int kind;
        const char16_t* name;
        uint64_t sectors;
        const char16_t* shownName;
        const char16_t* fileSystem;
        const char16_t* size;
    } rows[] = {
        {7, u"PAIRFIRST", 144522, u"PAIRFIRST (*:\\)", u"NTFS", u"70 MB"},
        {11, u"", 245760, u"本地磁盘 (*:\\)", u"FAT32", u"120 MB"},
        {6, u"OLDGEO1    ", 34209, u"OLDGEO1     (*:\\)", u"FAT", u"16 MB"},
        {-7, u"", 4194304 * 3, u"本地磁盘 (*:\\)", u"exFAT", u"6.00 GB"},
        {0x83, u"linux", 2048, u"linux (*:\\)", u"", u"1 MB"},
    };
    for (const auto& r : rows) {
        const tagWizardPartitionRow row =
            WizardPartitionRow(MakePartition(0, 2048, 0, r.kind, r.name, r.sectors), u"本地磁盘");
        EXPECT_EQ(row.m_Name, CString(r.shownName)) << r.kind;
        EXPECT_EQ(row.m_FileSystem, CString(r.fileSystem)) << r.kind;
        EXPECT_EQ(row.m_Size, CString(r.size)) << r.kind;
    }
}

TEST(PartitionWizardRows, APartitionReportedAgainIsListedOnce) {
    const PartitionEntry first = MakePartition(0, 63, 0, 7, u"A", 1000);
    const PartitionEntry second = MakePartition(0, 144585, 0, 7, u"B", 1000);
    // The same volume by another record (its start counted through hidden sectors).
    const PartitionEntry sameVolume = MakePartition(0, 0, 63, 7, u"A", 1000);
    // The same start on another drive is another partition.
    const PartitionEntry otherDrive = MakePartition(1, 63, 0, 7, u"A", 1000);
    CPartitionWizardRows list;
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_TRUE(list.Add(&first));
    EXPECT_FALSE(list.Add(&first));
    EXPECT_TRUE(list.Add(&second));
    // Start plus hidden sectors is 0 + 63 here and 63 + 0 for the first entry, so both name sector
    // 63 of drive 0.
    EXPECT_FALSE(list.Add(&sameVolume));
    // The first entry is no longer the last row, so the comparison has to cover the whole list.
    EXPECT_FALSE(list.Add(&first));
    EXPECT_TRUE(list.Add(&otherDrive));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetAt(0), &first);
    EXPECT_EQ(list.GetAt(1), &second);
    EXPECT_EQ(list.GetAt(2), &otherDrive);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    // Back to step 1: a new search starts with no row.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    // Clear also forgets what was seen, otherwise a second search could not list the same
    // partition.
    EXPECT_TRUE(list.Add(&first));
}

TEST(PartitionWizardRows, ProgressStaysOnTheBar) {
    // The bar runs from 0 to 1000 and fractions are cut: 2 * 1000 / 3 gives 666. A total of zero
    // or less gives 0, and values outside the range are clamped. The last row would overflow a
    // 32-bit product.
    const struct {
        int32_t done, total;
        int position;
    } rows[] = {
        {0, 0, 0},      {5, 0, 0},      {0, 10, 0},  {1, 3, 333}, {2, 3, 666},
        {10, 10, 1000}, {11, 10, 1000}, {-1, 10, 0}, {5, -1, 0},  {INT32_MAX - 1, INT32_MAX, 999},
    };
    for (const auto& r : rows)
        EXPECT_EQ(WizardProgressPosition(r.done, r.total), r.position) << r.done << "/" << r.total;
}

TEST(PartitionWizardRows, ARunningSearchIsLeftOnlyOnYes) {
    const struct {
        bool running;
        int answer;
        EWizardLeave leave;
        bool stop;
    } rows[] = {
        {false, 0, EWizardLeave::kGo, false},       // nothing runs: no question
        {true, 6, EWizardLeave::kStopThenGo, true}, // yes
        {true, 7, EWizardLeave::kStay, false},      // no
        {true, 0, EWizardLeave::kStay, true},       // the box could not be shown: stay, but Stop stops
        {true, 2, EWizardLeave::kStay, true},
    };
    // The two functions differ for answers other than yes and no. With 2 during a search, leaving
    // needs an explicit yes and is refused, whereas stopping is held back only by an explicit no
    // and goes ahead.
    for (const auto& r : rows) {
        EXPECT_EQ(DecideWizardLeave(r.running, r.answer), r.leave) << r.running << " " << r.answer;
        EXPECT_EQ(WizardStopConfirmed(r.running, r.answer), r.stop) << r.running << " " << r.answer;
    }
}
