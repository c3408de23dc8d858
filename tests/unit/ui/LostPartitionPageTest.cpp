// The lost-partition page through a fake host: the rows the start-up search and the wizard add,
// which record each next button lists, and the found-partition page's two states.
#include "platform/Format.h"
#include "TableVolumeApi.h"
#include "ui/LostPartitionPage.h"
#include "ui/MainPages.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Plays the window for the page: questions are answered from tables that a test fills beforehand,
// and actions are recorded for it to check afterwards. Rows keep the index the page gave them,
// which GetRowTag later hands back as the link to the page's record.
class CFakeLostHost : public ILostPartitionPageHost {
public:
    bool AddPartitionRow(const CString& name, size_t index) override {
        if (m_Refuse)
            return false;
        m_Rows.push_back({name, index});
        return true;
    }
    int GetSelection(const char16_t* list) override { return m_Selection[list]; }
    // A row outside the list, including -1 for no selection, returns false and leaves the tag
    // alone.
    bool GetRowTag(int row, size_t* tag) override {
        if (row < 0 || static_cast<size_t>(row) >= m_Rows.size())
            return false;
        *tag = m_Rows[static_cast<size_t>(row)].second;
        return true;
    }
    void ShowControl(const char16_t* name, bool visible) override { m_Shown[name] = visible; }
    void SelectPage(int page) override { m_Page = page; }
    void ShowInfoMessage(const char16_t* key) override { m_Messages.push_back(key); }
    CString GetDefaultName() override { return u"Local Disk"; }
    void PrepareSearch(const PhysicalDiskInfo& disk) override { m_Prepared.push_back(disk.m_DriveNumber); }
    // The drive is not an argument: it is the one last given to PrepareSearch, so that call has to
    // come first. A drive missing from m_OnDrive counts as a search that found nothing.
    bool QuickSearch(const std::vector<VolumeInfo>&, std::vector<PartitionEntry>* found) override {
        const int drive = m_Prepared.back();
        if (!m_OnDrive.count(drive))
            return false;
        *found = m_OnDrive[drive];
        return true;
    }
    std::vector<PartitionEntry> GetFoundPartitions() override { return m_Found; }
    // The prefix tells the two kinds of listing apart. Only this one includes the disk number,
    // which lets a test see which drive the page stored in the record.
    void StartListing(const PartitionEntry& partition) override {
        m_Listings.push_back(FormatText(u"list:%d:%I64u", partition.m_DiskNumber, partition.m_StartSector));
    }
    void StartFoundListing(const PartitionEntry& partition) override {
        m_Listings.push_back(FormatText(u"found:%I64u", partition.m_StartSector));
    }

    std::vector<std::pair<CString, size_t>> m_Rows;
    bool m_Refuse = false;
    // Both lists start at -1, nothing selected. Without these entries the map would answer 0,
    // which is a valid first row.
    std::map<std::u16string, int> m_Selection = {{u"listLostDisk", -1}, {u"listFindPart", -1}};
    // Asking for a name that was never set gives false, so a check for hidden also passes when the
    // page never touched that control.
    std::map<std::u16string, bool> m_Shown;
    int m_Page = -1;
    std::vector<CString> m_Messages;
    std::vector<int> m_Prepared;
    std::map<int, std::vector<PartitionEntry>> m_OnDrive;
    std::vector<PartitionEntry> m_Found;
    std::vector<CString> m_Listings;
};

using Texts = std::vector<CString>;

PartitionEntry Partition(uint64_t start, int kind) {
    PartitionEntry p;
    p.m_StartSector = start;
    p.m_SectorCount = 4096;
    p.m_Type = kind;
    p.m_DiskNumber = 9; // the search's own drive replaces it
    return p;
}

TEST(LostPartitionPage, TheStartUpSearchListsTheDrivesWithMountedVolumesOnly) {
    CTableVolumeApi api;
    api.m_Drives = {{0, 512ull << 20}, {1, 512ull << 21}, {2, 512ull << 22}};
    // The last field ties a volume to its drive: C: is on drive 0 and D: on drive 2, which leaves
    // drive 1 without a mounted volume.
    api.m_Volumes[u"C:\\"] = {kDriveFixed, true, u"NTFS", 0};
    api.m_Volumes[u"D:\\"] = {kDriveFixed, true, u"NTFS", 2};
    CPhysicalDiskList disks(api);
    (void)disks.Enumerate();
    CVolumeList volumes(api);
    ASSERT_TRUE(volumes.Enumerate());
    CFakeLostHost host;
    host.m_OnDrive[0] = {Partition(2048, 7), Partition(900000, 11)};
    host.m_OnDrive[1] = {Partition(63, 6)}; // no mounted volume: never searched
    CLostPartitionPage page(&host);
    page.SearchAtStart(disks, volumes);
    // Every drive is prepared; drive 2 finds nothing.
    EXPECT_EQ(host.m_Prepared, (std::vector<int>{0, 1, 2}));
    // Both rows come from drive 0. Drive 1 has a partition ready in the fake, so a third row would
    // mean that it was searched after all.
    ASSERT_EQ(host.m_Rows.size(), 2u);
    EXPECT_EQ(host.m_Rows[1].second, 1u);
    EXPECT_EQ(host.m_Rows[0].first, LostPartitionRowName(Partition(2048, 7), u"Local Disk"));
    EXPECT_TRUE(host.m_Shown[u"listLostDisk"]);
    EXPECT_FALSE(host.m_Shown[u"LostPartitionHint"]);
    EXPECT_TRUE(host.m_Shown[u"LostPartitionHintTop"]);
    // The rows' records carry the drive they were found on.
    host.m_Selection[u"listLostDisk"] = 1;
    page.OnNext();
    EXPECT_EQ(host.m_Listings, Texts{u"list:0:900000"});
}

TEST(LostPartitionPage, RowsNameTheirPartitionAndNextListsTheRowsRecord) {
    CFakeLostHost host;
    CLostPartitionPage page(&host);
    PartitionEntry chosen = Partition(2048, 7);
    chosen.m_DiskNumber = 1;
    // The wizard's record is copied: the page lists its own, which outlives the wizard.
    page.OnWizardPartitionChosen(&chosen);
    // Changing the caller's record after the call must not reach the page, which still reports
    // sector 2048 from its own copy at another address.
    chosen.m_StartSector = 1;
    ASSERT_NE(page.ListedPartition(), nullptr);
    EXPECT_NE(page.ListedPartition(), &chosen);
    EXPECT_EQ(page.ListedPartition()->m_StartSector, 2048u);
    EXPECT_EQ(host.m_Listings, Texts{u"list:1:2048"});
    // Null stands for no partition chosen: it adds no record, and the count stays at 1.
    page.OnWizardPartitionChosen(nullptr);
    EXPECT_EQ(page.GetCount(), 1u);

    page.ClearListed();
    EXPECT_EQ(page.ListedPartition(), nullptr);
    PartitionEntry loaded = Partition(777, 11);
    loaded.m_DiskNumber = 3;
    // A loaded partition becomes the listed one without a new listing being started, so the host
    // still has only the single listing from the wizard.
    page.ListLoaded(loaded);
    EXPECT_EQ(page.ListedPartition()->m_StartSector, 777u);
    EXPECT_EQ(host.m_Listings.size(), 1u);
}

TEST(LostPartitionPage, NextButtonsCheckTheSelection) {
    CFakeLostHost host;
    CLostPartitionPage page(&host);
    // With nothing selected, each of the three buttons shows the same message and starts no
    // listing.
    page.OnNext();
    page.OnNextLostDiskList();
    page.OnNextFoundPartition();
    EXPECT_EQ(host.m_Messages, (Texts{u"SelectDisk", u"SelectDisk", u"SelectDisk"}));
    // A selected row without a record behind it lists nothing.
    host.m_Selection[u"listLostDisk"] = 0;
    // The row is put into the fake behind the page's back, and its tag 5 points past the page's
    // empty records. The buttons must check the tag before using it, and they stay silent: the
    // message count remains 3.
    host.m_Rows.push_back({u"stale", 5});
    page.OnNext();
    page.OnNextLostDiskList();
    EXPECT_TRUE(host.m_Listings.empty());
    EXPECT_EQ(host.m_Messages.size(), 3u);
}

TEST(LostPartitionPage, TheFoundPageShowsTheListOrItsEmptyStateAndListsTheSelected) {
    CFakeLostHost host;
    CLostPartitionPage page(&host);
    // The first call runs with no partitions found and the second with two, so each control is
    // seen to switch both ways on the same page object.
    page.ShowFoundPartitions();
    EXPECT_EQ(host.m_Page, kPageFindLostPart);
    EXPECT_FALSE(host.m_Shown[u"LostPartList"]);
    EXPECT_TRUE(host.m_Shown[u"NotLostPart"]);
    EXPECT_FALSE(host.m_Shown[u"btnNext_ScanLostPart"]);
    host.m_Found = {Partition(10, 7), Partition(20, 7)};
    page.ShowFoundPartitions();
    EXPECT_TRUE(host.m_Shown[u"LostPartList"]);
    EXPECT_FALSE(host.m_Shown[u"NotLostPart"]);
    EXPECT_TRUE(host.m_Shown[u"btnNext_ScanLostPart"]);
    EXPECT_FALSE(host.m_Shown[u"btnNext_DeepScan"]);
    host.m_Selection[u"listFindPart"] = 1;
    page.OnNextFoundPartition();
    // Only indexes 0 and 1 exist. Index 1 listed the partition at sector 20, and index 2 is past
    // the end, so it adds nothing.
    host.m_Selection[u"listFindPart"] = 2;
    page.OnNextFoundPartition();
    EXPECT_EQ(host.m_Listings, Texts{u"found:20"});
}

TEST(LostPartitionPage, APartitionMetAgainKeepsItsRowAndRecord) {
    CFakeLostHost host;
    CLostPartitionPage page(&host);
    PartitionEntry found = Partition(2048, 7);
    found.m_DiskNumber = 1;
    // The returned address identifies the record: meeting the same partition again must give this
    // very pointer back, not an equal copy.
    const PartitionEntry* first = page.ListLostPartition(found);
    // The wizard reports it again, by its boot sector: the volume begins at the same sector.
    PartitionEntry again = found;
    // The start is now split differently: 0 plus 2048 hidden sectors gives the same 2048 as
    // before. Comparing m_StartSector alone would take it for a new partition.
    again.m_StartSector = 0;
    again.m_HiddenSectors = 2048;
    EXPECT_EQ(page.ListLostPartition(again), first);
    // The wizard's way in uses the same matching, so it lists the existing record and adds no
    // second row.
    page.OnWizardPartitionChosen(&again);
    EXPECT_EQ(page.ListedPartition(), first);
    ASSERT_EQ(host.m_Rows.size(), 1u);
    PartitionEntry other = found;
    // The same start sector on another disk is a different partition, so it gets its own record
    // and a second row with tag 1.
    other.m_DiskNumber = 2;
    EXPECT_NE(page.ListLostPartition(other), first);
    EXPECT_EQ(host.m_Rows.size(), 2u);
    EXPECT_EQ(host.m_Rows[1].second, 1u);
}

} // namespace
