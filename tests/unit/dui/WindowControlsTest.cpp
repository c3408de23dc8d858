// The controls the player, the dialogs and the previews stand on: the slider, the host of a native
// window, the edit's limits and the scroll notification.
#include "dui/controls/host/WndUI.h"
#include "dui/core/ContainerUI.h"
#include "dui/controls/slider/SliderUI.h"
#include "dui/controls/text/EditUI.h"
#include "dui/core/HeadlessHostUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/layout/PopupPlacement.h"
#include "dui/markup/DialogBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DuiLib;

namespace {

// Runs controls in a window without a screen: the layout text is built, attached and laid out at
// 300 by 200, then tests feed input to the manager or call the controls directly. Three kinds of
// notification come back through Notify as short strings in one shared list, which Take hands over
// and empties. A test therefore compares just what happened since its last Take, including the
// order. Popup placement and the edit's text limits are plain calculations and are checked from
// tables without a window.
struct tagWindow : INotifyUI {
    explicit tagWindow(const char16_t* layout) {
        manager.Init(nullptr);
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromText(layout, u"controls.xml", nullptr, &manager);
        EXPECT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
        manager.AttachDialog(root);
        manager.AddNotifier(this);
        manager.UpdateLayout(tagUIRect{0, 0, 300, 200});
    }
    void Notify(tagNotifyUI& msg) override {
        // The text is type:name=wParam, for example scroll:box=40. Other notification types are
        // dropped, so they cannot upset an exact comparison.
        if (msg.type == notify::kValueChanged || msg.type == notify::kTextChanged || msg.type == notify::kScroll)
            seen.push_back(msg.type.ToUtf8() + ":" + msg.sender->GetName().ToUtf8() + "=" +
                           std::to_string(msg.wParam));
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(seen);
        return out;
    }
    // The unchecked cast holds as long as Init with a null window gives the manager a headless
    // host.
    CHeadlessHostUI& Host() { return *static_cast<CHeadlessHostUI*>(manager.GetHost()); }

    CPaintManagerUI manager;
    std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

} // namespace

TEST(Slider, MovesByPressDragAndKeysAndNotifiesOnlyChanges) {
    // A 0 to 1000 seek bar 210 pixels wide with a 10-pixel thumb: 200 pixels of travel.
    tagWindow w(u"<HorizontalLayout><Slider name='sliderPlay' width='210' height='20' min='0' max='1000' "
                u"thumbsize='10,10' step='5'/></HorizontalLayout>");
    auto* slider = static_cast<CSliderUI*>(w.manager.FindControl(u"sliderPlay"));
    // At the minimum the thumb sits at the left end, centred in the height: (20 - 10) / 2 = 5.
    EXPECT_EQ(slider->GetThumbRect(), (tagUIRect{0, 5, 10, 15}));
    // A press at x = 105 puts the thumb's centre there: the middle; the drag follows; the release
    // notifies once.
    w.manager.OnMouseMove(tagUIPoint{105, 10}, 0);
    w.manager.OnButtonDown(tagUIPoint{105, 10}, 0);
    // The thumb's left edge is 105 - 5 = 100 of 200 pixels of travel, so the value is 1000 * 100 /
    // 200 = 500.
    EXPECT_EQ(slider->GetValue(), 500);
    w.manager.OnMouseMove(tagUIPoint{155, 10}, 0);
    // Likewise (155 - 5) / 200 of the range is 750.
    EXPECT_EQ(slider->GetValue(), 750);
    EXPECT_TRUE(w.Take().empty()) << "no notification while dragging";
    // Past the end the value stops at the maximum.
    w.manager.OnMouseMove(tagUIPoint{400, 10}, 0);
    w.manager.OnButtonUp(tagUIPoint{400, 10}, 0);
    // 400 - 5 = 395 is held to the 200 pixels of travel, which gives 1000 and a thumb from 200 to
    // 210.
    EXPECT_EQ(slider->GetValue(), 1000);
    EXPECT_EQ(slider->GetThumbRect(), (tagUIRect{200, 5, 210, 15}));
    EXPECT_EQ(w.Take(), (Seen{"valuechanged:sliderPlay=1000"}));
    // A press and release on the thumb where it is changes nothing and says nothing.
    w.manager.OnButtonDown(tagUIPoint{205, 10}, 0);
    // 205 is the centre of the thumb at its right end, so the press works out to the same 1000.
    w.manager.OnButtonUp(tagUIPoint{205, 10}, 0);
    EXPECT_TRUE(w.Take().empty());

    // Keys: the press gave it the focus.
    struct tagKey {
        uint32_t key;
        int value;
    };
    // The order matters, as each key starts from the value the one before left. Arrows move by the
    // step of 5; Prior and Next move by 100, so 5 becomes 105 and then 5 again.
    const tagKey keys[] = {{kKeyRight, 1000}, {kKeyLeft, 995}, {kKeyDown, 990}, {kKeyHome, 0},
                           {kKeyUp, 5},       {kKeyPrior, 105}, {kKeyNext, 5},  {kKeyEnd, 1000}};
    Seen expected;
    for (const tagKey& k : keys) {
        w.manager.OnKeyDown(k.key, 0);
        EXPECT_EQ(slider->GetValue(), k.value) << "key " << k.key;
        if (k.key != kKeyRight)
            expected.push_back("valuechanged:sliderPlay=" + std::to_string(k.value));
    }
    EXPECT_EQ(w.Take(), expected) << "Right at the maximum changes nothing";
    // The program's own changes are not the user's.
    slider->SetValue(300);
    // SetValue stays silent, so a program that moves the bar during playback does not get its own
    // change back as a user's seek.
    EXPECT_TRUE(w.Take().empty());
    // A disabled slider ignores the hand.
    slider->SetEnabled(false);
    w.manager.OnKeyDown(kKeyHome, 0);
    EXPECT_EQ(slider->GetValue(), 300);
}

TEST(NativeHost, TheChildFollowsTheControlsPlaceAndVisibility) {
    tagWindow w(u"<VerticalLayout><Control height='30'/><VerticalLayout name='panel'>"
                u"<Control name='video'/></VerticalLayout></VerticalLayout>");
    auto* panel = static_cast<CContainerUI*>(w.manager.FindControl(u"panel"));
    auto* host = new CWndUI;
    host->SetName(u"wndMedia");
    panel->Add(host);
    // The addresses of two integers stand for window handles. The headless host knows just the one
    // registered with AddNativeWindow, so the other is refused and the control stays without a
    // window.
    int fakeWindow = 0, notAWindow = 0;
    w.Host().AddNativeWindow(&fakeWindow);
    EXPECT_FALSE(host->Attach(&notAWindow)) << "only a window is taken";
    EXPECT_EQ(host->GetNativeWindow(), nullptr);
    ASSERT_TRUE(host->Attach(&fakeWindow));
    // The host was added after the first layout, so the window is marked for another before the
    // same rectangle is laid out again.
    w.manager.NeedUpdate();
    w.manager.UpdateLayout(tagUIRect{0, 0, 300, 200});
    const auto& placed = w.Host().NativeWindows().at(&fakeWindow);
    EXPECT_EQ(placed.rect, host->GetPos());
    // The panel runs from 30 to 200. Its two children have no height and share the 170 equally, so
    // the second starts at 30 + 85 = 115.
    EXPECT_EQ(placed.rect.top, 30 + (200 - 30) / 2);
    EXPECT_TRUE(placed.visible);
    // Hiding a parent hides the child window too.
    panel->SetVisible(false);
    // No layout runs between the change and the check: visibility has to reach the native window
    // at once, through the parent.
    EXPECT_FALSE(w.Host().NativeWindows().at(&fakeWindow).visible);
    panel->SetVisible(true);
    EXPECT_TRUE(w.Host().NativeWindows().at(&fakeWindow).visible);
    // Detach hands the window back to the caller.
    EXPECT_EQ(host->Detach(), &fakeWindow);
}

TEST(Edit, TypingKeepsToDigitsAndTheLength) {
    struct tagCase {
        const char16_t* typed;
        bool numberOnly;
        int maxChar;
        const char16_t* kept;
    };
    // Letters and the minus sign are dropped when only digits are allowed; the length limit keeps
    // the front of the text, so 15 digits become the first 11.
    const tagCase cases[] = {
        {u"12a3", true, 11, u"123"},
        {u"123456789012345", true, 11, u"12345678901"},
        {u"-5", true, 11, u"5"},
        {u"abc", false, 2, u"ab"},
        {u"\u4E2D\u6587", false, 255, u"\u4E2D\u6587"},
        {u"", true, 11, u""},
    };
    for (const tagCase& c : cases)
        EXPECT_EQ(CEditUI::LimitText(c.typed, c.numberOnly, c.maxChar), CString(c.kept)) << CString(c.typed).ToUtf8();

    tagWindow w(u"<VerticalLayout><Edit name='beginScanPos' numberonly='true' maxchar='11'/></VerticalLayout>");
    auto* edit = static_cast<CEditUI*>(w.manager.FindControl(u"beginScanPos"));
    EXPECT_TRUE(edit->IsNumberOnly());
    // This call plays the part of the native edit reporting what was typed; the control stores the
    // limited text, not the raw one.
    edit->OnNativeTextChanged(u"10x24");
    EXPECT_EQ(edit->GetText(), u"1024");
    // Text that the limits turn into what the control holds already is no change.
    edit->OnNativeTextChanged(u"1024y");
    // One entry for two calls: 1024y is cut back to the 1024 already held. A text change carries 0
    // in wParam.
    EXPECT_EQ(w.Take(), (Seen{"textchanged:beginScanPos=0"}));
}

TEST(ScrollNotification, AnyScrollingContainerReportsItsPosition) {
    tagWindow w(u"<VerticalLayout name='box' vscrollbar='true'><Control height='150'/><Control height='150'/>"
                u"</VerticalLayout>");
    auto* box = static_cast<CContainerUI*>(w.manager.FindControl(u"box"));
    // The content is 300 high in a 200-high box, so the scroll range is 100. The repeated 40
    // reports nothing, and EndDown goes to 100.
    box->SetScrollPos(tagUISize{0, 40});
    box->SetScrollPos(tagUISize{0, 40});
    box->EndDown();
    EXPECT_EQ(w.Take(), (Seen{"scroll:box=40", "scroll:box=100"}));
}

TEST(PopupPlacement, MovesBackIntoTheWorkAreaAtTheBottomAndTheRight) {
    const tagUIRect work{0, 0, 1280, 984};
    struct tagCase {
        const char* what;
        tagUIPoint corner;
        tagUISize size;
        tagUIRect placed;
    };
    // A popup that overruns is moved, never shrunk: 974 + 60 passes 984, so the top becomes 984 -
    // 60 = 924, and 1250 + 125 passes 1280, so the left becomes 1155. When 984 - 2000 would put
    // the top above the work area, it stops at 0 and the bottom hangs over. A corner already
    // outside at the top or left stays, as that popup overruns neither far edge.
    const tagCase cases[] = {
        {"fits", {100, 100}, {120, 60}, {100, 100, 220, 160}},
        {"10 pixels above the bottom", {300, 974}, {120, 60}, {300, 924, 420, 984}},
        {"near the right edge", {1250, 200}, {125, 80}, {1155, 200, 1280, 280}},
        {"both", {1250, 980}, {120, 60}, {1160, 924, 1280, 984}},
        {"taller than the work area", {10, 500}, {100, 2000}, {10, 0, 110, 2000}},
        {"the top and left are left alone", {-50, -20}, {120, 60}, {-50, -20, 70, 40}},
    };
    for (const tagCase& c : cases)
        EXPECT_EQ(FitPopupRect(c.corner, c.size, work), c.placed) << c.what;
}
