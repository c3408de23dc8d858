// The main window's layout with its page containers, as the packed skin builds it, and the texts
// its layouts take from the language file.
#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"
#include "dui/layout/TabLayoutUI.h"
#include "phone/PhonePageNames.h"
#include "platform/FileOps.h"
#include "support/TestSupport.h"
#include "ui/MainPages.h"
#include "ui/PageContainers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace DuiLib;

namespace {

// Builds real control trees from layout files and checks that what the program looks up by name or
// page number is there. For the main window the builder passes tag names to CMainTags, which
// forwards them to CreateMainPageControl, and the page containers made there load layouts of their
// own. Their failures go to a list shared by all containers, and the resource path, archive name
// and cache are shared as well, so the tests reset this state around their work. The last test
// needs no controls and compares the text keys in the layout sources with the language source.
class CMainTags : public IDialogBuilderCallback {
public:
    explicit CMainTags(CPaintManagerUI* manager) : m_Manager(manager) {}
    CControlUI* CreateControl(const char16_t* className) override {
        return CreateMainPageControl(className, m_Manager);
    }

private:
    // Borrowed, and handed to every page control the callback creates, so the manager has to be
    // declared before this object and outlive it.
    CPaintManagerUI* m_Manager;
};

class SkinArchive : public ::testing::Test {
protected:
    // The cache is dropped after the path and archive are set, so a layout parsed for an earlier
    // test cannot stand in for the packed one. The error list is static and would otherwise still
    // hold that test's entries.
    void SetUp() override {
        CPaintManagerUI::SetResourcePath(BuildPath("skin"));
        CPaintManagerUI::SetResourceZip(u"SKIN.zip");
        CPaintManagerUI::ResetResourceCache();
        CLayoutPageUI::ClearLayoutErrors();
    }
    // Undoes the shared archive setting, so that tests run later in the same process do not go on
    // reading from the packed skin.
    void TearDown() override {
        CPaintManagerUI::SetResourceZip(CString());
        CPaintManagerUI::ResetResourceCache();
        CLayoutPageUI::ClearLayoutErrors();
    }
};

// Copies the whole file through its stream buffer. A file that cannot be opened yields an empty
// string and no error, so callers notice it only by what they then fail to find.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(SkinArchive, MainWindowHasItsPagesThePhonePagesAndFiveModeStrips) {
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CMainTags tags(&manager);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(u"skin.xml", &tags, &manager);
    ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    manager.AttachDialog(root);
    for (const CString& error : CLayoutPageUI::GetLayoutErrors())
        ADD_FAILURE() << error.ToUtf8();
    auto* tab = dynamic_cast<CTabLayoutUI*>(manager.FindControl(u"tabMain"));
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->GetCount(), kMainPageCount);
    int containers = 0;
    for (int i = 0; i < tab->GetCount(); ++i) {
        auto* page = dynamic_cast<CContainerUI*>(tab->GetItemAt(i));
        ASSERT_NE(page, nullptr) << i;
        if (dynamic_cast<CLayoutPageUI*>(page)) {
            ++containers;
            EXPECT_EQ(page->GetCount(), 1) << "page " << i << " holds its layout's root";
        } else {
            // The empty pages keep the phone pages at their numbers.
            EXPECT_TRUE(i == kPageEmpty || i == 11 || i == 12 || i == 18) << i;
            EXPECT_EQ(page->GetCount(), 0);
        }
    }
    EXPECT_EQ(containers, 17);
    // The phone pages hold the controls their controller sets by name.
    for (const char16_t* name : kPhonePageControls)
        EXPECT_NE(manager.FindControl(name), nullptr) << CString(name).ToUtf8();
    for (int mode : {1, 2, 3, 5, 6}) {
        const tagModeTab* mt = FindModeTab(mode);
        CControlUI* strip = manager.FindControl(mt->m_Strip);
        ASSERT_NE(strip, nullptr) << CString(mt->m_Strip).ToUtf8();
        EXPECT_NE(dynamic_cast<CFuncTabCtrl*>(strip), nullptr);
        EXPECT_NE(manager.FindSubControlByName(strip, mt->m_Option), nullptr);
        EXPECT_NE(manager.FindSubControlByName(strip, u"btnPrevToHome"), nullptr);
        EXPECT_NE(manager.FindControl(mt->m_HomeButton), nullptr);
    }
    // The controls the window's operations need are there.
    for (const char16_t* name :
         {u"listDisk", u"listAllDisk", u"listRemoveableDisk", u"DiskList", u"DiskListEmpty", u"ScanRemoveableDisk",
          u"ScanRemoveableDiskTop", u"listLostDisk", u"LostPartitionHint", u"LostPartitionHintTop", u"btnDeepScanPart",
          u"listHDAndPart", u"btn_LoadVirtualDisk", u"listSupportType", u"scanProgressCtl", u"scanProgress",
          u"ScanTab", u"filterCtl", u"listFile", u"NameFilter", u"BottomStatus", u"btnRestoreFiles", u"btnReview",
          u"listFindPart", u"NotLostPart", u"btnNext_ScanLostPart", u"TitleLogo", u"btnMen"})
        EXPECT_NE(manager.FindControl(name), nullptr) << CString(name).ToUtf8();
    EXPECT_EQ(manager.FindControl(u"listHD"), nullptr);
}

TEST_F(SkinArchive, RowLayoutsHoldTheirTextControls) {
    for (const char16_t* file : {u"disk_list_item.xml", u"hd_list_item.xml", u"find_partition_item.xml"}) {
        // A new manager for each file, so diskName cannot be answered by the row built before.
        CPaintManagerUI manager;
        manager.Init(nullptr);
        CDialogBuilder builder;
        CControlUI* row = builder.Create(file, nullptr, &manager);
        ASSERT_NE(row, nullptr) << builder.GetLastError().ToUtf8();
        manager.AttachDialog(row);
        EXPECT_NE(manager.FindControl(u"diskName"), nullptr);
        // The row is built again from the parsed layout.
        CControlUI* again = builder.Create(nullptr, &manager);
        EXPECT_NE(again, nullptr);
        // This second tree was never attached to the manager, so the test has to delete it.
        delete again;
    }
}

TEST(PageContainers, AMissingLayoutLeavesTheContainerEmptyAndABrokenOneNamesItsLine) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("dravolin-pages-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    {
        // The inner block closes the stream, which puts the text on disk before a container reads
        // it.
        std::ofstream broken(folder / "HomeCtrl.xml");
        broken << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VerticalLayout>\n  <Label colour=\"red\"/>\n"
                  "</VerticalLayout>\n";
    }
    CPaintManagerUI::SetResourcePath(CString::FromUtf8(folder.string() + "/"));
    CPaintManagerUI::SetResourceZip(CString());
    CPaintManagerUI::ResetResourceCache();
    CLayoutPageUI::ClearLayoutErrors();
    CPaintManagerUI manager;
    manager.Init(nullptr);
    {
        // The folder holds no layout for this container, which is not an error. It has to come
        // before the broken layout, because it expects the shared error list to be empty.
        CScanCtrl missing(&manager, nullptr);
        EXPECT_EQ(missing.GetCount(), 0);
        EXPECT_TRUE(CLayoutPageUI::GetLayoutErrors().empty());
    }
    {
        CHomeUI broken(&manager, nullptr);
        // The elements before the faulty line are not kept: a layout that fails leaves no partial
        // page.
        EXPECT_EQ(broken.GetCount(), 0);
        ASSERT_EQ(CLayoutPageUI::GetLayoutErrors().size(), 1u);
        EXPECT_NE(CLayoutPageUI::GetLayoutErrors()[0].Find(u"HomeCtrl.xml:3:"), -1)
            << CLayoutPageUI::GetLayoutErrors()[0].ToUtf8();
    }
    CLayoutPageUI::ClearLayoutErrors();
    CPaintManagerUI::ResetResourceCache();
    std::filesystem::remove_all(folder);
}

TEST(PageContainers, CallbacksAnswerOnlyTheirOwnTags) {
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CFuncTabBuilderCallbackEx funcTab(&manager, nullptr);
    CPartitionRecvBuilderCallbackEx partition(&manager, nullptr);
    CRecoverFileBuilderCallbackEx recoverFile(&manager, nullptr);
    EXPECT_EQ(funcTab.CreateControl(u"DiskListCtrl"), nullptr);
    // Case counts: the lower-case spelling is refused too. A null answer says that the tag is not
    // this callback's own.
    EXPECT_EQ(funcTab.CreateControl(u"functabctrl"), nullptr);
    EXPECT_EQ(partition.CreateControl(u"ScanCtrl"), nullptr);
    EXPECT_EQ(recoverFile.CreateControl(u"FuncTabCtrl"), nullptr);
    EXPECT_EQ(CreateMainPageControl(u"LostDiskList", &manager), nullptr);
    EXPECT_EQ(CreateMainPageControl(u"Button", &manager), nullptr);
}

TEST(PageContainers, EveryLanguageKeyALayoutNamesIsInTheLanguageSource) {
    std::set<std::string> keys;
    const std::filesystem::path lang = SourcePath("lang/cn").ToUtf8();
    for (const auto& entry : std::filesystem::directory_iterator(lang)) {
        if (entry.path().extension() != ".txt")
            continue;
        std::istringstream lines(ReadText(entry.path()));
        std::string line;
        while (std::getline(lines, line)) {
            const size_t eq = line.find('=');
            // Skips blank lines and those starting with ';' or '['. The key is everything before
            // the first '=', untrimmed: "A=b=c" gives "A", while "A =b" gives "A" with a trailing
            // space and would match no layout.
            if (!line.empty() && line[0] != ';' && line[0] != '[' && eq != std::string::npos)
                keys.insert(line.substr(0, eq));
        }
    }
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SourcePath("skin").ToUtf8()))) {
        if (entry.path().extension() != ".xml")
            continue;
        const std::string text = ReadText(entry.path());
        // Every attribute value that begins with "@" names a key.
        for (size_t at = text.find("=\"@"); at != std::string::npos; at = text.find("=\"@", at + 3)) {
            // The search pattern is three characters long, so a match at 10 puts the key's first
            // character at 13. With the closing quote at 16 the key has 16 - 10 - 3 = 3
            // characters.
            const size_t end = text.find('"', at + 3);
            ASSERT_NE(end, std::string::npos);
            const std::string key = text.substr(at + 3, end - at - 3);
            ++seen;
            EXPECT_TRUE(keys.count(key)) << entry.path().filename() << ": " << key;
        }
    }
    // Guards against passing for nothing: if no layout were read or the pattern stopped matching,
    // the loop above would check no key at all.
    EXPECT_GT(seen, 20);
}
