// Building control trees from layouts: the tags, the callback, the errors and the lookups by name.
#include "dui/core/ContainerUI.h"
#include "dui/markup/BuilderTableUI.h"
#include "dui/markup/DialogBuilder.h"
#include "dui/markup/PageContainerUI.h"
#include "support/TestSupport.h"
#include "dui/controls/text/LabelUI.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/controls/scroll/ScrollBarUI.h"
#include "dui/layout/VerticalLayoutUI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;

namespace {

class CPageUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"Page"; }
};

// Answers the tags of one page kind, as the program's page callbacks do.
class CPageCallback : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(const char16_t* className) override {
        asked.push_back(CString(className));
        if (CString(className) == u"HomeCtrl")
            return new CPageUI;
        return nullptr;
    }
    std::vector<CString> asked;
};

std::string BuildError(const char16_t* layout, IDialogBuilderCallback* callback = nullptr) {
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.CreateFromText(layout, u"dlg_test.xml", callback, &manager));
    EXPECT_EQ(root, nullptr);
    return builder.GetLastError().ToUtf8();
}

} // namespace

TEST(DialogBuilder, AppliesWindowAttributesFontsAndDefaults) {
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromText(
        u"<Window size='380,180' caption='0,0,0,30' roundcorner='4,4' defaultfontcolor='#FF333333'>\n"
        u"  <Font name='\u5FAE\u8F6F\u96C5\u9ED1' size='12' default='true'/>\n"
        u"  <Font name='\u5FAE\u8F6F\u96C5\u9ED1' size='14' bold='true'/>\n"
        u"  <Default name='VScrollBar' value='width=&quot;12&quot; showbutton1=&quot;false&quot;'/>\n"
        u"  <VerticalLayout name='body' vscrollbar='true'><Label name='t' font='1' "
        u"text='x'/></VerticalLayout>\n"
        u"</Window>",
        u"dlg_test.xml", nullptr, &manager);
    ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    manager.AttachDialog(root);
    EXPECT_EQ(manager.GetInitSize().cx, 380);
    EXPECT_EQ(manager.GetCaptionRect(), (tagUIRect{0, 0, 0, 30}));
    EXPECT_EQ(manager.GetDefaultFontColor(), 0xFF333333u);
    EXPECT_EQ(manager.GetFont(-1).size, 12);
    EXPECT_EQ(manager.GetFont(1).size, 14);
    EXPECT_TRUE(manager.GetFont(1).bold);
    EXPECT_EQ(manager.GetFont(1).face, u"\u5FAE\u8F6F\u96C5\u9ED1");
    // Scroll bars a container makes get the <Default> of their class.
    auto* body = static_cast<CContainerUI*>(manager.FindControl(u"body"));
    ASSERT_NE(body->GetVerticalScrollBar(), nullptr);
    EXPECT_EQ(body->GetVerticalScrollBar()->GetFixedWidth(), 12);
    EXPECT_FALSE(body->GetVerticalScrollBar()->IsShowButton1());
    EXPECT_EQ(static_cast<CLabelUI*>(manager.FindControl(u"t"))->GetFont(), 1);
}

TEST(DialogBuilder, RejectsUnknownTagsAttributesAndValuesWithFileAndLine) {
    struct {
        const char16_t* layout;
        const char* error;
    } cases[] = {
        {u"<VerticalLayout>\n  <Lable text='x'/>\n</VerticalLayout>", "dlg_test.xml:2: unknown tag <Lable>"},
        {u"<VerticalLayout>\n  <Label\n    txet='x'/>\n</VerticalLayout>",
         "dlg_test.xml:3: <Label> has no attribute 'txet'"},
        {u"<VerticalLayout>\n<Button width='wide'/></VerticalLayout>",
         "dlg_test.xml:2: bad value 'wide' for attribute 'width' of <Button>"},
        {u"<VerticalLayout>\n<Label bkimage=\"file='a.png' zoom='2'\"/></VerticalLayout>",
         "dlg_test.xml:2: bad value 'file='a.png' zoom='2'' for attribute 'bkimage' of <Label>"},
        {u"<Window sise='1,1'>\n<Control/></Window>", "dlg_test.xml:1: <Window> has no attribute 'sise'"},
        {u"<Window>\n<Font name='a' weight='7'/><Control/></Window>",
         "dlg_test.xml:2: <Font> has no attribute 'weight'"},
        {u"<Window>\n<Default name='Button' value='colour=&quot;#FF000000&quot;'/><Control/></Window>",
         "dlg_test.xml:2: <Button> has no attribute 'colour'"},
        {u"<Window>\n<Control/>\n<Control/></Window>",
         "dlg_test.xml:3: <Window> holds more than one root control"},
        {u"<Label>\n<Label/></Label>", "dlg_test.xml:2: <Label> cannot hold controls"},
        {u"<VerticalLayout>\n<Option group='g' selected='yes'/></VerticalLayout>",
         "dlg_test.xml:2: bad value 'yes' for attribute 'selected' of <Option>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildError(c.layout), c.error) << CString(c.layout).ToUtf8();
}

TEST(DialogBuilder, AsksTheCallbackOnlyForUnknownTags) {
    CPageCallback callback;
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(
        builder.CreateFromText(u"<TabLayout><HomeCtrl name='home' inset='1,1,1,1'/><Label/></TabLayout>",
                               u"skin.xml", &callback, &manager));
    ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    ASSERT_EQ(callback.asked.size(), 1u);
    EXPECT_EQ(callback.asked[0], u"HomeCtrl");
    auto* page = dynamic_cast<CPageUI*>(static_cast<CContainerUI*>(root.get())->GetItemAt(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetInset(), (tagUIRect{1, 1, 1, 1}));
    // A tag the callback does not take is an error like any unknown tag.
    EXPECT_EQ(BuildError(u"<TabLayout>\n<ScanCtrl/></TabLayout>", &callback),
              "dlg_test.xml:2: unknown tag <ScanCtrl>");
}

TEST(DialogBuilder, BuildsTheKeptLayoutAgainForEveryRow) {
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> first(builder.CreateFromText(
        u"<HorizontalLayout><Label name='cell'/></HorizontalLayout>", u"row.xml", nullptr, &manager));
    std::unique_ptr<CControlUI> second(builder.Create(nullptr, &manager));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(static_cast<CContainerUI*>(second.get())->GetCount(), 1);
}

TEST(PaintManager, FindsTheLaterOfTwoControlsWithOneName) {
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromText(
        u"<VerticalLayout>"
        u"  <HorizontalLayout name='bar'><Button name='btnClose' text='caption'/></HorizontalLayout>"
        u"  <Button name='btnClose' text='bottom'/>"
        u"</VerticalLayout>",
        u"dlg.xml", nullptr, &manager);
    ASSERT_TRUE(manager.AttachDialog(root));
    ASSERT_NE(manager.FindControl(u"btnClose"), nullptr);
    EXPECT_EQ(manager.FindControl(u"btnClose")->GetText(), u"bottom");
    EXPECT_EQ(manager.FindSubControlByName(manager.FindControl(u"bar"), u"btnClose")->GetText(), u"caption");
    EXPECT_EQ(manager.FindControl(u"missing"), nullptr);
    // Once the later one goes, the name leads to the one that is left.
    auto* body = static_cast<CContainerUI*>(root);
    EXPECT_TRUE(body->Remove(manager.FindControl(u"btnClose")));
    EXPECT_EQ(manager.FindControl(u"btnClose")->GetText(), u"caption");
    // A control added at the end with a taken name becomes the one the name finds.
    auto* added = new CControlUI;
    added->SetName(u"bar");
    body->Add(added);
    EXPECT_EQ(manager.FindControl(u"bar"), added);
}

namespace {

// A page container as the main window's pages are: it builds a layout of its own into itself.
class CFuncTabPage : public CPageContainerUI {
public:
    CFuncTabPage(CPaintManagerUI* manager, CControlUI* parent)
        : CPageContainerUI(manager, parent, u"FuncTabCtrl.xml") {}
};
class CMissingPage : public CPageContainerUI {
public:
    CMissingPage(CPaintManagerUI* manager, CControlUI* parent)
        : CPageContainerUI(manager, parent, u"NoSuchPage.xml") {}
};

const tagBuilderEntryUI kPageTags[] = {
    {u"FuncTabCtrl", &MakeHostedControl<CFuncTabPage>},
    {u"MobileImageCtrl", &MakeHostedControl<CMissingPage>},
};

// The skin folder of a test: plain layout files, no archive.
class CLayoutFolder {
public:
    CLayoutFolder() : m_OldPath(CPaintManagerUI::GetResourcePath()), m_OldZip(CPaintManagerUI::GetResourceZip()) {
        CPaintManagerUI::SetResourcePath(m_Folder.Path());
        CPaintManagerUI::SetResourceZip(u"");
    }
    ~CLayoutFolder() {
        CPaintManagerUI::SetResourcePath(m_OldPath);
        CPaintManagerUI::SetResourceZip(m_OldZip);
    }
    void Write(const char16_t* name, const char* text) {
        const std::string s(text);
        ASSERT_TRUE(WriteBytes(m_Folder.Join(name), std::vector<uint8_t>(s.begin(), s.end())));
    }

private:
    CTempFolder m_Folder;
    CString m_OldPath, m_OldZip;
};

} // namespace

TEST(BuilderTable, PageCallbacksAnswerFromATableAndUnknownTagsStillFail) {
    CLayoutFolder skin;
    skin.Write(u"FuncTabCtrl.xml", "<HorizontalLayout name='stripRoot'><Option name='tabDeepRy' group='MainFunction'/>"
                                   "</HorizontalLayout>");
    skin.Write(u"page.xml", "<VerticalLayout>\n<FuncTabCtrl name='PAGE_SUPERRECV'/>\n"
                            "<MobileImageCtrl name='mobile'/>\n</VerticalLayout>");
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CBuilderCallbackTableUI callback(kPageTags, &manager, nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(u"page.xml", &callback, &manager);
    ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    manager.AttachDialog(root);
    // The strip's own layout is inside it, and found below it by name.
    CControlUI* strip = manager.FindControl(u"PAGE_SUPERRECV");
    ASSERT_NE(strip, nullptr);
    EXPECT_NE(manager.FindSubControlByName(strip, u"tabDeepRy"), nullptr);
    // A page whose layout is missing stays an empty container.
    auto* mobile = dynamic_cast<CContainerUI*>(manager.FindControl(u"mobile"));
    ASSERT_NE(mobile, nullptr);
    EXPECT_EQ(mobile->GetCount(), 0);

    // Tags compare exactly unless the table says otherwise; a tag of no table fails with file and line.
    EXPECT_EQ(callback.CreateControl(u"functabctrl"), nullptr);
    CBuilderCallbackTableUI loose(kPageTags, &manager, nullptr, true);
    std::unique_ptr<CControlUI> made(loose.CreateControl(u"functabctrl"));
    EXPECT_NE(dynamic_cast<CFuncTabPage*>(made.get()), nullptr);
    EXPECT_EQ(BuildError(u"<VerticalLayout>\n<FuncTabCtrl/>\n<ScanCtrl/></VerticalLayout>", &callback),
              "dlg_test.xml:3: unknown tag <ScanCtrl>");
}

TEST(BuilderTable, TheLibrarysOwnTagsAreOneTable) {
    for (const char16_t* tag : {u"Control", u"List", u"ListContainerElement", u"Slider", u"Progress"}) {
        std::unique_ptr<CControlUI> c(CreateStandardControl(tag));
        ASSERT_NE(c, nullptr) << CString(tag).ToUtf8();
        EXPECT_EQ(c->GetClass(), std::u16string_view(tag));
    }
    EXPECT_EQ(CreateStandardControl(u"list"), nullptr) << "library tags are case-sensitive";
}
