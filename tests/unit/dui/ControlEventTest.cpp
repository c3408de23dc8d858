// Controls under the mouse and the keyboard: clicks, options, lists, notifications, removal.
#include "dui/controls/button/ButtonUI.h"
#include "dui/controls/button/CheckBoxUI.h"
#include "dui/markup/DialogBuilder.h"
#include "dui/controls/text/EditUI.h"
#include "dui/core/HeadlessHostUI.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/controls/progress/ProgressUI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace DuiLib;

namespace {

// A window's controls and the notifications they sent, as "type:sender" texts.
class CWindowFixture : public INotifyUI {
public:
    explicit CWindowFixture(const char16_t* layout, tagUIRect client = tagUIRect{0, 0, 400, 300}) {
        manager.Init(nullptr);
        manager.AddNotifier(this);
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromText(layout, u"test.xml", nullptr, &manager);
        EXPECT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
        manager.AttachDialog(root);
        manager.UpdateLayout(client);
    }

    void Notify(tagNotifyUI& msg) override {
        if (msg.type == notify::kWindowInit)
            return;
        seen.push_back(msg.type.ToUtf8() + ":" + (msg.sender ? msg.sender->GetName().ToUtf8() : "?"));
        if (onNotify)
            onNotify(msg);
    }

    tagUIPoint Centre(const char16_t* name) {
        const tagUIRect r = manager.FindControl(name)->GetPos();
        return tagUIPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Click(const char16_t* name) {
        const tagUIPoint p = Centre(name);
        manager.OnMouseMove(p, 0);
        manager.OnButtonDown(p, 0);
        manager.OnButtonUp(p, 0);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(seen);
        return out;
    }

    CPaintManagerUI manager;
    std::vector<std::string> seen;
    std::function<void(tagNotifyUI&)> onNotify;
};

using Seen = std::vector<std::string>;

} // namespace

TEST(ControlEvents, ButtonClicksOnlyWhenReleasedOverIt) {
    CWindowFixture w(u"<HorizontalLayout><Button name='ok' width='100'/><Button name='off' "
                     u"enabled='false'/></HorizontalLayout>");
    w.Click(u"ok");
    EXPECT_EQ(w.Take(), (Seen{"setfocus:ok", "click:ok"}));

    const tagUIPoint inside = w.Centre(u"ok");
    w.manager.OnButtonDown(inside, 0);
    auto* ok = static_cast<CButtonUI*>(w.manager.FindControl(u"ok"));
    EXPECT_TRUE(ok->GetButtonState() & kStatePushed);
    w.manager.OnMouseMove(tagUIPoint{300, inside.y}, 0);
    EXPECT_FALSE(ok->GetButtonState() & kStatePushed);
    w.manager.OnButtonUp(tagUIPoint{300, inside.y}, 0);
    EXPECT_TRUE(w.Take().empty());

    // A disabled button does not click; pressing it is pressing beside every control.
    w.Click(u"off");
    EXPECT_EQ(w.Take(), (Seen{"killfocus:ok"}));
    // The keyboard presses the focused button: Space when it is released, Enter at once.
    ok->SetFocus();
    w.manager.OnKeyDown(kKeySpace, 0);
    EXPECT_EQ(w.Take(), (Seen{"setfocus:ok"}));
    EXPECT_TRUE(ok->GetButtonState() & kStatePushed);
    w.manager.OnKeyUp(kKeySpace, 0);
    EXPECT_EQ(w.Take(), (Seen{"click:ok"}));
    w.manager.OnKeyDown(kKeyReturn, 0);
    EXPECT_EQ(w.Take(), (Seen{"click:ok"}));
}

// A message box: the default button is focused first, Enter presses the focused button or else the
// default one, Tab walks the buttons in the layout's order and skips the caption's close button.
TEST(ControlEvents, KeysWorkAsInAWindowsDialog) {
    const char16_t* box = u"<VerticalLayout>"
                          u"<Button name='btnCaptionClose' height='30' keyboard='false'/>"
                          u"<Label name='text' height='40'/>"
                          u"<Button name='hidden' height='30' visible='false'/>"
                          u"<Button name='btnYes' height='30' default='true'/>"
                          u"<Button name='btnClose' height='30'/>"
                          u"</VerticalLayout>";
    struct tagKeyCase {
        const char* what;
        std::vector<uint32_t> keys; // a key with 0x10000 added is released, not pressed
        Seen expected;
    };
    constexpr uint32_t kShiftTab = 0x20000 | kKeyTab;
    const tagKeyCase cases[] = {
        {"Enter presses the default button", {kKeyReturn}, {"click:btnYes"}},
        {"Tab then Enter presses the next button",
         {kKeyTab, kKeyReturn},
         {"killfocus:btnYes", "setfocus:btnClose", "click:btnClose"}},
        {"Tab wraps round to the first stop",
         {kKeyTab, kKeyTab},
         {"killfocus:btnYes", "setfocus:btnClose", "killfocus:btnClose", "setfocus:btnYes"}},
        {"Shift+Tab goes back", {kShiftTab}, {"killfocus:btnYes", "setfocus:btnClose"}},
        {"Space clicks on release only", {kKeySpace, 0x10000 | kKeySpace}, {"click:btnYes"}},
        {"a release without a press does nothing", {0x10000 | kKeySpace}, {}},
        {"focus moving away while Space is held cancels the click",
         {kKeySpace, kKeyTab, 0x10000 | kKeySpace},
         {"killfocus:btnYes", "setfocus:btnClose"}},
    };
    for (const tagKeyCase& c : cases) {
        CWindowFixture w(box);
        EXPECT_EQ(w.manager.GetFocus(), w.manager.FindControl(u"btnYes")) << c.what;
        EXPECT_FALSE(w.manager.IsFocusMarkShown()) << c.what;
        w.Take();
        for (uint32_t key : c.keys) {
            if (key & 0x10000)
                w.manager.OnKeyUp(key & 0xFFFF, 0);
            else
                w.manager.OnKeyDown(key & 0xFFFF, (key & 0x20000) ? uint32_t{kModShift} : 0u);
        }
        EXPECT_EQ(w.Take(), c.expected) << c.what;
    }
}

// Without a default button Enter does nothing until a button has the focus; the first Tab shows the
// focus mark. This is the main window: Enter must not press a command the user never chose.
TEST(ControlEvents, EnterWithoutDefaultButtonOnlyPressesTheFocusedOne) {
    CWindowFixture w(u"<VerticalLayout><Label name='title' height='30'/><Button name='card' height='60'/>"
                     u"<Button name='btn_LoadData' height='30'/></VerticalLayout>");
    EXPECT_EQ(w.manager.GetFocus(), nullptr);
    EXPECT_FALSE(w.manager.OnKeyDown(kKeyReturn, 0));
    EXPECT_TRUE(w.Take().empty());
    w.manager.OnKeyDown(kKeyTab, 0);
    EXPECT_TRUE(w.manager.IsFocusMarkShown());
    w.manager.OnKeyDown(kKeyReturn, 0);
    EXPECT_EQ(w.Take(), (Seen{"setfocus:card", "click:card"}));
}

TEST(ControlEvents, OptionsOfAGroupExcludeEachOtherAndCheckBoxesToggle) {
    CWindowFixture w(u"<HorizontalLayout>"
                     u"<Option name='RemainPath' group='path' selected='true'/>"
                     u"<Option name='OnSamePath' group='path'/>"
                     u"<CheckBox name='check' selected='true'/>"
                     u"</HorizontalLayout>");
    auto* remain = static_cast<COptionUI*>(w.manager.FindControl(u"RemainPath"));
    auto* same = static_cast<COptionUI*>(w.manager.FindControl(u"OnSamePath"));
    auto* check = static_cast<CCheckBoxUI*>(w.manager.FindControl(u"check"));
    EXPECT_TRUE(remain->IsSelected());
    std::vector<bool> stateAtClick;
    w.onNotify = [&](tagNotifyUI& msg) {
        // The click arrives before the state changes.
        if (msg.type == notify::kClick)
            stateAtClick.push_back(static_cast<COptionUI*>(msg.sender)->IsSelected());
    };
    w.Click(u"OnSamePath");
    EXPECT_FALSE(remain->IsSelected());
    EXPECT_TRUE(same->IsSelected());
    EXPECT_EQ(w.Take(), (Seen{"setfocus:OnSamePath", "click:OnSamePath", "selectchanged:RemainPath",
                              "selectchanged:OnSamePath"}));
    w.Click(u"OnSamePath");
    EXPECT_TRUE(same->IsSelected());
    w.Click(u"check");
    EXPECT_FALSE(check->GetCheck());
    EXPECT_EQ(stateAtClick, (std::vector<bool>{false, true, true}));
    w.Click(u"check");
    EXPECT_TRUE(check->GetCheck());
}

TEST(ControlEvents, ListSelectsByClickAndKeysAndNotifiesActivation) {
    CWindowFixture w(u"<List name='list'/>", tagUIRect{0, 0, 200, 100});
    auto* list = static_cast<CListUI*>(w.manager.FindControl(u"list"));
    for (int i = 0; i < 10; ++i) {
        auto* row = new CListTextElementUI;
        row->SetName(CString(u"row") + CString(static_cast<char16_t>(u'0' + i)));
        row->SetFixedHeight(20);
        list->Add(row);
    }
    w.manager.UpdateLayout(tagUIRect{0, 0, 200, 100});
    w.Click(u"row1");
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(w.Take(), (Seen{"setfocus:list", "itemselect:list", "itemclick:row1"}));
    w.manager.OnKeyDown(kKeyDown, 0);
    w.manager.OnKeyDown(kKeyEnd, 0);
    EXPECT_EQ(list->GetCurSel(), 9);
    // The last row was scrolled into view, which the list reports.
    EXPECT_EQ(list->GetItemAt(9)->GetPos().bottom, 100);
    EXPECT_EQ(w.Take(), (Seen{"itemselect:list", "scroll:list", "itemselect:list"}));
    const tagUIPoint p = w.Centre(u"row9");
    w.manager.OnDoubleClick(p, 0);
    w.manager.OnButtonUp(p, 0);
    EXPECT_EQ(w.Take(), (Seen{"itemactivate:row9"}));
    // Removing the selected row leaves no selection; rows after it move up one index.
    list->RemoveAt(9);
    EXPECT_EQ(list->GetCurSel(), -1);
    list->SelectItem(4);
    list->RemoveAt(0);
    EXPECT_EQ(list->GetCurSel(), 3);
    EXPECT_EQ(dynamic_cast<IListItemUI*>(list->GetItemAt(3))->GetIndex(), 3);
}

TEST(ControlEvents, AsynchronousNotificationsWaitForTheMessageLoop) {
    CWindowFixture w(u"<VerticalLayout><Button name='a'/><Button name='b'/></VerticalLayout>");
    auto* host = static_cast<CHeadlessHostUI*>(w.manager.GetHost());
    w.onNotify = [&](tagNotifyUI& msg) {
        if (msg.type == notify::kClick && msg.sender->GetName() == u"a") {
            w.manager.SendNotify(w.manager.FindControl(u"b"), u"menu", 0, 0, true);
            w.seen.push_back("handler returns");
        }
    };
    w.Click(u"a");
    EXPECT_EQ(host->Wakes(), 1);
    EXPECT_EQ(w.Take(), (Seen{"setfocus:a", "click:a", "handler returns"}));
    w.manager.DeliverAsyncNotifications();
    EXPECT_EQ(w.Take(), (Seen{"menu:b"}));
    // A queued notification whose sender is deleted before delivery is dropped.
    w.manager.SendNotify(w.manager.FindControl(u"b"), u"menu", 0, 0, true);
    static_cast<CContainerUI*>(w.manager.GetRoot())->Remove(w.manager.FindControl(u"b"));
    w.manager.DeliverAsyncNotifications();
    EXPECT_TRUE(w.Take().empty());
}

TEST(ControlEvents, AControlRemovedByItsOwnClickOutlivesTheEvent) {
    CWindowFixture w(u"<VerticalLayout name='rows'>"
                     u"<HorizontalLayout name='row'><Button name='del'/></HorizontalLayout>"
                     u"</VerticalLayout>");
    auto* rows = static_cast<CContainerUI*>(w.manager.FindControl(u"rows"));
    w.onNotify = [&](tagNotifyUI& msg) {
        if (msg.type == notify::kClick)
            rows->Remove(w.manager.FindControl(u"row"));
    };
    w.Click(u"del");
    EXPECT_EQ(rows->GetCount(), 0);
    EXPECT_EQ(w.manager.FindControl(u"del"), nullptr);
    EXPECT_EQ(w.manager.GetFocus(), nullptr);
    // The next press finds nothing of the removed row.
    w.manager.OnButtonDown(tagUIPoint{10, 10}, 0);
    w.manager.OnButtonUp(tagUIPoint{10, 10}, 0);
}

TEST(ControlEvents, TimersReachTheirControlAndStopWithIt) {
    CWindowFixture w(u"<VerticalLayout name='root'><Progress name='bar' value='250'/></VerticalLayout>");
    auto* host = static_cast<CHeadlessHostUI*>(w.manager.GetHost());
    auto* bar = static_cast<CProgressUI*>(w.manager.FindControl(u"bar"));
    EXPECT_EQ(bar->GetValue(), 100);
    bar->SetValue(25);
    EXPECT_EQ(bar->GetFillRect().Width(), 100);
    ASSERT_TRUE(w.manager.SetTimer(bar, 7, 500));
    ASSERT_EQ(host->Timers().size(), 1u);
    const uint32_t hostId = host->Timers().begin()->first;
    EXPECT_GE(hostId, CPaintManagerUI::kFirstControlTimer);
    EXPECT_TRUE(w.manager.OnHostTimer(hostId));
    EXPECT_FALSE(w.manager.OnHostTimer(hostId + 1));
    static_cast<CContainerUI*>(w.manager.GetRoot())->Remove(bar);
    EXPECT_TRUE(host->Timers().empty());
    EXPECT_FALSE(w.manager.OnHostTimer(hostId));
}

TEST(ControlEvents, EditOpensTheNativeBoxAndReportsTyping) {
    CWindowFixture w(u"<VerticalLayout><Edit name='filter' maxchar='4'/></VerticalLayout>");
    auto* host = static_cast<CHeadlessHostUI*>(w.manager.GetHost());
    auto* edit = static_cast<CEditUI*>(w.manager.FindControl(u"filter"));
    w.Click(u"filter");
    EXPECT_EQ(host->Editing(), edit);
    w.Take();
    edit->OnNativeTextChanged(u"jpg");
    EXPECT_EQ(edit->GetText(), u"jpg");
    EXPECT_EQ(w.Take(), (Seen{"textchanged:filter"}));
    edit->SetText(u"abcdef");
    EXPECT_EQ(edit->GetText(), u"abcd");
}

TEST(ControlEvents, AChoiceByNameArrivesAfterItsSenderIsGone) {
    // A menu item's choice goes to the owner's window while the menu closes: by the time it is
    // delivered, the item is gone, and the notification names it through a stand-in.
    CWindowFixture owner(u"<VerticalLayout><Button name='btnMenu'/></VerticalLayout>");
    std::string sender;
    owner.onNotify = [&](tagNotifyUI& msg) { sender = msg.sender->GetName().ToUtf8(); };
    {
        CControlUI menuItem;
        menuItem.SetName(u"menuAbout");
        owner.manager.PostNotifyByName(menuItem.GetName(), notify::kItemClick, 7);
    }
    EXPECT_TRUE(owner.Take().empty()) << "nothing before the message loop";
    EXPECT_EQ(static_cast<CHeadlessHostUI*>(owner.manager.GetHost())->Wakes(), 1);
    owner.manager.DeliverAsyncNotifications();
    EXPECT_EQ(owner.Take(), (Seen{"itemclick:menuAbout"}));
    EXPECT_EQ(sender, "menuAbout");
    EXPECT_EQ(owner.manager.GetDispatcher().QueuedCount(), 0u);
}
