// The volume and disk pages through a fake host over a table of volumes and drives: the rows of
// each list, the removable page's empty state and rescan, and what each next button starts.
#include "platform/Format.h"
#include "TableVolumeApi.h"
#include "ui/SourcePages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class CFakeSourcesHost : public ISourcePagesHost {
public:
    struct tagList {
        std::vector<tagSourceRow> m_Rows;
        int m_Selection = -1;
    };

    void RemoveAllRows(const char16_t* list) override { m_Lists[list].m_Rows.clear(); }
    bool AddRow(const char16_t* list, const tagSourceRow& row) override {
        m_Lists[list].m_Rows.push_back(row);
        return true;
    }
    int GetRowCount(const char16_t* list) override { return static_cast<int>(m_Lists[list].m_Rows.size()); }
    int GetSelection(const char16_t* list) override { return m_Lists[list].m_Selection; }
    bool GetRow(const char16_t* list, int row, CString* root, uintptr_t* tag) override {
        const tagList& l = m_Lists[list];
        if (row < 0 || static_cast<size_t>(row) >= l.m_Rows.size())
            return false;
        *root = l.m_Rows[static_cast<size_t>(row)].m_Root;
        *tag = l.m_Rows[static_cast<size_t>(row)].m_Tag;
        return true;
    }
    void ShowControl(const char16_t* name, bool visible) override { m_Shown[name] = visible; }
    void ShowInfoMessage(const char16_t* key) override { m_Messages.push_back(CString(u"info:") + key); }
    void ShowErrorMessage(const char16_t* key) override { m_Messages.push_back(CString(u"error:") + key); }
    CString GetUiText(const char16_t*) override { return u"%s|%s|%s"; }
    void ShowWaitCursor(bool wait) override { m_Waits += wait ? 1 : -1; }
    bool SetScanVolume(const VolumeInfo& volume) override {
        m_ScanVolume = volume.m_Root;
        return volume.m_FileSystem != CString(u"RAW") && volume.m_FileSystem != CString(u"HFS");
    }
    void StartVolumeScan(const VolumeInfo& volume) override { m_Started.push_back(u"scan:" + volume.m_Root); }
    void ChooseDeepScanDrive(int drive) override { m_Started.push_back(FormatText(u"drive:%d", drive)); }
    void ChooseDeepScanVolume(const VolumeInfo& volume) override {
        m_Started.push_back(u"deep:" + volume.m_Root);
    }

    std::vector<CString> Roots(const char16_t* list) {
        std::vector<CString> roots;
        for (const tagSourceRow& row : m_Lists[list].m_Rows)
            roots.push_back(row.m_IsDrive ? FormatText(u"#%u", static_cast<unsigned>(row.m_Tag))
                                          : row.m_Root);
        return roots;
    }

    std::map<std::u16string, tagList> m_Lists;
    std::map<std::u16string, bool> m_Shown;
    std::vector<CString> m_Messages;
    std::vector<CString> m_Started;
    CString m_ScanVolume;
    int m_Waits = 0;
};

using Roots = std::vector<CString>;

class SourcePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Api.m_Volumes[u"C:\\"] = {};
        m_Api.m_Volumes[u"D:\\"] = {kDriveFixed, true, u"FAT32"};
        m_Api.m_Volumes[u"E:\\"] = {kDriveRemovable, true, u"exFAT"};
        m_Api.m_Volumes[u"F:\\"] = {kDriveFixed, false, u""};
        m_Api.m_Drives[0] = 512ull * 1000000;
        m_Api.m_Drives[2] = 512ull * 2000000;
        m_Pages.Enumerate();
        m_Pages.FillLists();
    }

    CTableVolumeApi m_Api;
    CFakeSourcesHost m_Host;
    CSourcePages m_Pages{&m_Host, m_Api};
};

TEST_F(SourcePagesTest, EachListHoldsItsSourcesInTheirOrder) {
    EXPECT_EQ(m_Host.Roots(u"listDisk"), (Roots{u"C:\\", u"D:\\"}));
    EXPECT_EQ(m_Host.Roots(u"listAllDisk"), (Roots{u"C:\\", u"D:\\", u"E:\\"}));
    EXPECT_EQ(m_Host.Roots(u"listRemoveableDisk"), (Roots{u"E:\\"}));
    // Drives (tagged with their number + 1), then fixed, removable and unreadable volumes.
    EXPECT_EQ(m_Host.Roots(u"listHDAndPart"), (Roots{u"#1", u"#3", u"C:\\", u"D:\\", u"E:\\", u"F:\\"}));
    const tagSourceRow& c = m_Host.m_Lists[u"listDisk"].m_Rows[0];
    EXPECT_EQ(c.m_Name, CString(u"Label (C:\\)"));
    EXPECT_EQ(c.m_UsedPercent, 75);
    EXPECT_TRUE(c.m_Info.Find(u"NTFS") == 0) << c.m_Info.ToUtf8();
    EXPECT_TRUE(m_Host.m_Lists[u"listHDAndPart"].m_Rows[0].m_IsDrive);
}

TEST_F(SourcePagesTest, VolumeNextButtonsByListAndSelection) {
    struct tagCase {
        const char16_t* m_List;
        int m_Selection;
        const char16_t* m_Message; // null: none
        const char16_t* m_Started; // null: nothing started
        const char16_t* m_Root;    // the chosen volume afterwards
    };
    const tagCase cases[] = {
        {u"listDisk", -1, u"info:SelectDisk", nullptr, u""},
        {u"listDisk", 1, nullptr, u"scan:D:\\", u"D:\\"},
        // Past the fixed volumes, page 2 lists the removable ones.
        {u"listAllDisk", 2, nullptr, u"scan:E:\\", u"E:\\"},
        {u"listRemoveableDisk", 0, nullptr, u"scan:E:\\", u"E:\\"},
        // A row whose record went away does nothing.
        {u"listRemoveableDisk", 5, nullptr, nullptr, u""},
    };
    for (const tagCase& c : cases) {
        CFakeSourcesHost host;
        CSourcePages pages(&host, m_Api);
        pages.Enumerate();
        pages.FillLists();
        host.m_Lists[c.m_List].m_Selection = c.m_Selection;
        pages.OnNextVolumePage(c.m_List);
        EXPECT_EQ(host.m_Messages, c.m_Message ? Roots{c.m_Message} : Roots{}) << c.m_List << c.m_Selection;
        EXPECT_EQ(host.m_Started, c.m_Started ? Roots{c.m_Started} : Roots{}) << c.m_List << c.m_Selection;
        EXPECT_EQ(pages.CurrentRoot(), CString(c.m_Root)) << c.m_List << c.m_Selection;
    }
}

TEST_F(SourcePagesTest, AnUnreadFileSystemIsRefusedAndStaysChosen) {
    m_Api.m_Volumes[u"D:\\"].m_FileSystem = u"HFS";
    CFakeSourcesHost host;
    CSourcePages pages(&host, m_Api);
    pages.Enumerate();
    pages.FillLists();
    host.m_Lists[u"listDisk"].m_Selection = 1;
    pages.OnNextVolumePage(u"listDisk");
    EXPECT_EQ(host.m_Messages, Roots{u"error:FileSystemUnknow"});
    EXPECT_TRUE(host.m_Started.empty());
    EXPECT_EQ(host.m_ScanVolume, CString(u"D:\\"));
}

TEST_F(SourcePagesTest, DeepSourceChoosesTheDriveOrTheVolumeOfItsRow) {
    m_Host.m_Lists[u"listHDAndPart"].m_Selection = -1;
    m_Pages.OnNextDeepSource();
    EXPECT_EQ(m_Host.m_Messages, Roots{u"info:SelectDisk"});
    m_Host.m_Lists[u"listHDAndPart"].m_Selection = 1;
    m_Pages.OnNextDeepSource();
    m_Host.m_Lists[u"listHDAndPart"].m_Selection = 5;
    m_Pages.OnNextDeepSource();
    // Going back and choosing a volume after a drive reads the volume.
    EXPECT_EQ(m_Host.m_Started, (Roots{u"drive:2", u"deep:F:\\"}));
    EXPECT_EQ(m_Pages.CurrentRoot(), CString(u"F:\\"));
    EXPECT_EQ(m_Pages.CurrentVolume()->m_Root, CString(u"F:\\"));
}

TEST_F(SourcePagesTest, RescanRebuildsTheListsAndForgetsAVolumeThatWent) {
    m_Host.m_Lists[u"listRemoveableDisk"].m_Selection = 0;
    m_Pages.OnNextVolumePage(u"listRemoveableDisk");
    ASSERT_EQ(m_Pages.CurrentRoot(), CString(u"E:\\"));
    m_Pages.UpdateRemovableEmptyState();
    EXPECT_TRUE(m_Host.m_Shown[u"DiskList"]);
    EXPECT_FALSE(m_Host.m_Shown[u"DiskListEmpty"]);

    m_Api.m_Volumes.erase(u"E:\\");
    m_Api.m_Volumes[u"G:\\"] = {kDriveRemovable, true, u"FAT"};
    m_Pages.RescanRemovable();
    EXPECT_EQ(m_Host.Roots(u"listRemoveableDisk"), Roots{u"G:\\"});
    EXPECT_EQ(m_Host.Roots(u"listAllDisk"), (Roots{u"C:\\", u"D:\\", u"G:\\"}));
    EXPECT_TRUE(m_Pages.CurrentRoot().IsEmpty());
    EXPECT_EQ(m_Host.m_Waits, 0);
    EXPECT_TRUE(m_Host.m_Messages.empty());

    m_Api.m_Volumes.erase(u"G:\\");
    m_Pages.RescanRemovable();
    EXPECT_TRUE(m_Host.Roots(u"listRemoveableDisk").empty());
    EXPECT_FALSE(m_Host.m_Shown[u"DiskList"]);
    EXPECT_TRUE(m_Host.m_Shown[u"DiskListEmpty"]);
    EXPECT_FALSE(m_Host.m_Shown[u"ScanRemoveableDiskTop"]);
    EXPECT_EQ(m_Host.m_Messages.back(), CString(u"info:RemoveableDiskNone"));
}

} // namespace
