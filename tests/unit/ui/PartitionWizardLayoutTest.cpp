// The search wizard's layout as the build packs it: every control the dialog looks up, in its place.
#include "dui/controls/list/ListHeaderUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/layout/TabLayoutUI.h"
#include "dui/markup/DialogBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <utility>

using namespace DuiLib;

TEST(PartitionWizardLayout, HoldsTheControlsOfBothStepsAndTheButtons) {
    CPaintManagerUI::SetResourcePath(BuildPath("skin"));
    CPaintManagerUI::SetResourceZip(u"SKIN.zip");
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(u"dlg_deepscanpartition.xml", nullptr, &manager);
    ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    manager.AttachDialog(root);
    EXPECT_EQ(manager.GetInitSize().cx, 380);
    EXPECT_EQ(manager.GetInitSize().cy, 380);
    EXPECT_EQ(manager.GetCaptionRect().bottom, 30);
    auto* tab = dynamic_cast<CTabLayoutUI*>(manager.FindControl(u"tabStep"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetCount(), 2);
    auto* disks = dynamic_cast<CListUI*>(manager.FindControl(u"listDisk"));
    auto* found = dynamic_cast<CListUI*>(manager.FindControl(u"listLostDisk"));
    ASSERT_NE(disks, nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(disks->GetHeader()->GetCount(), 2);
    EXPECT_EQ(found->GetHeader()->GetCount(), 3);
    // Step 1 holds the drive list, step 2 the progress group and the found list.
    EXPECT_EQ(tab->GetItemIndex(disks->GetParent()), 0);
    EXPECT_EQ(tab->GetItemIndex(found->GetParent()), 1);
    for (const char16_t* name : {u"ScanHDProgressCtl", u"ScanHDProgress", u"progress", u"ScanHDProgressSpc"})
        EXPECT_NE(manager.FindControl(name), nullptr) << CString(name).ToUtf8();
    // Next is shown first; the other steps' buttons come when their step does.
    for (const auto& [name, visible] :
         {std::pair{u"btnNext", true}, std::pair{u"btnClose", true}, std::pair{u"btnPrev", false},
          std::pair{u"btnScan", false}, std::pair{u"btnStop", false}}) {
        CControlUI* button = manager.FindControl(name);
        ASSERT_NE(button, nullptr) << CString(name).ToUtf8();
        EXPECT_EQ(button->IsVisible(), visible) << CString(name).ToUtf8();
    }
    CPaintManagerUI::SetResourceZip(CString());
    CPaintManagerUI::ResetResourceCache();
}
