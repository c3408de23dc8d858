// What a window draws again when controls come and go, and the point a right click hands on.
#include "dui/core/HeadlessHostUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace DuiLib;

namespace {

std::string Text(const tagUIRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A window laid out once, whose marks for drawing are then read step by step.
class CRepaintFixture : public INotifyUI {
public:
    CRepaintFixture(const char16_t* layout, tagUIRect client) : m_Client(client) {
        manager.Init(nullptr);
        manager.AddNotifier(this);
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromText(layout, u"repaint.xml", nullptr, &manager);
        EXPECT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
        manager.AttachDialog(root);
        manager.UpdateLayout(client);
        (void)Host().TakeInvalidated();
    }

    void Notify(tagNotifyUI& msg) override {
        if (msg.type == notify::kMenu)
            menuParams.push_back(msg.lParam);
    }

    CHeadlessHostUI& Host() { return *static_cast<CHeadlessHostUI*>(manager.GetHost()); }
    CControlUI* Find(const char16_t* name) { return manager.FindControl(name); }
    /// Runs the layout the window was asked for, as its paint message does.
    void Paint() { manager.UpdateLayout(m_Client); }

    /// Whether one of the marks covers the whole rectangle.
    static bool Covered(const std::vector<tagUIRect>& marks, const tagUIRect& r) {
        for (const tagUIRect& m : marks)
            if (m.left <= r.left && m.top <= r.top && m.right >= r.right && m.bottom >= r.bottom)
                return true;
        return false;
    }

    CPaintManagerUI manager;
    std::vector<intptr_t> menuParams;

private:
    tagUIRect m_Client;
};

const char16_t kColumn[] = u"<VerticalLayout name='root'>"
                           u"  <Control name='top' height='40'/>"
                           u"  <Control name='middle' height='30'/>"
                           u"  <Control name='late' height='20' visible='false'/>"
                           u"  <Control name='bottom' height='50'/>"
                           u"  <Control name='badge' float='true' pos='300,10,340,30' visible='false'/>"
                           u"</VerticalLayout>";

} // namespace

TEST(Repaint, AHiddenControlsPlaceAndTheSiblingsThatMoveAreDrawnAgain) {
    CRepaintFixture w(kColumn, tagUIRect{0, 0, 400, 300});
    const tagUIRect middle = w.Find(u"middle")->GetPos();
    const tagUIRect bottomBefore = w.Find(u"bottom")->GetPos();
    ASSERT_EQ(middle, (tagUIRect{0, 40, 400, 70}));
    const int requests = w.Host().LayoutRequests();

    w.Find(u"middle")->SetVisible(false);
    EXPECT_TRUE(CRepaintFixture::Covered(w.Host().TakeInvalidated(), middle))
        << "the place the control left is not drawn again";
    EXPECT_EQ(w.Host().LayoutRequests(), requests + 1) << "the window was not asked to lay itself out";

    w.Paint();
    const tagUIRect bottomAfter = w.Find(u"bottom")->GetPos();
    EXPECT_EQ(bottomAfter, (tagUIRect{0, 40, 400, 90}));
    const std::vector<tagUIRect> marks = w.Host().TakeInvalidated();
    EXPECT_TRUE(CRepaintFixture::Covered(marks, bottomBefore)) << "the sibling's old place " << Text(bottomBefore);
    EXPECT_TRUE(CRepaintFixture::Covered(marks, bottomAfter)) << "the sibling's new place " << Text(bottomAfter);

    // Hidden again while hidden: nothing to draw, nothing to lay out.
    w.Find(u"middle")->SetVisible(false);
    EXPECT_TRUE(w.Host().TakeInvalidated().empty());
    EXPECT_EQ(w.Host().LayoutRequests(), requests + 1);
}

TEST(Repaint, AControlShownForTheFirstTimeIsDrawnWhereTheLayoutPutsIt) {
    // (what, the control shown, the place it gets)
    struct tagCase {
        const char* what;
        const char16_t* name;
        tagUIRect place;
    } const cases[] = {
        {"in the flow, pushing the one below", u"late", {0, 70, 400, 90}},
        {"floating", u"badge", {300, 10, 340, 30}},
    };
    for (const tagCase& c : cases) {
        CRepaintFixture w(kColumn, tagUIRect{0, 0, 400, 300});
        ASSERT_TRUE(w.Find(c.name)->GetPos().IsEmpty()) << c.what << ": laid out while hidden";
        const int requests = w.Host().LayoutRequests();
        w.Find(c.name)->SetVisible(true);
        EXPECT_EQ(w.Host().LayoutRequests(), requests + 1) << c.what << ": no layout asked for";
        w.Paint();
        EXPECT_EQ(w.Find(c.name)->GetPos(), c.place) << c.what;
        EXPECT_TRUE(CRepaintFixture::Covered(w.Host().TakeInvalidated(), c.place))
            << c.what << ": its place " << Text(c.place) << " is not drawn";
    }
}

TEST(Repaint, AControlInsideAContainerComesAndGoesWithIt) {
    CRepaintFixture w(u"<VerticalLayout>"
                      u"  <HorizontalLayout name='row' height='40' visible='false'>"
                      u"    <Control name='cell' width='60'/>"
                      u"  </HorizontalLayout>"
                      u"  <Control name='rest'/>"
                      u"</VerticalLayout>",
                      tagUIRect{0, 0, 200, 100});
    w.Find(u"row")->SetVisible(true);
    w.Paint();
    const tagUIRect cell = w.Find(u"cell")->GetPos();
    EXPECT_EQ(cell, (tagUIRect{0, 0, 60, 40}));
    EXPECT_TRUE(CRepaintFixture::Covered(w.Host().TakeInvalidated(), cell));
    w.Find(u"row")->SetVisible(false);
    EXPECT_FALSE(w.Find(u"cell")->IsVisible());
    EXPECT_TRUE(CRepaintFixture::Covered(w.Host().TakeInvalidated(), cell)) << "the cell's place stays drawn";
}

TEST(Repaint, ManyChangesBeforeALayoutAskTheWindowOnce) {
    std::u16string layout = u"<VerticalLayout>";
    for (int i = 0; i < 200; ++i)
        layout += u"<Control name='row" + std::u16string(CString::FromUtf8(std::to_string(i)).View()) +
                  u"' height='10'/>";
    layout += u"</VerticalLayout>";
    CRepaintFixture w(layout.c_str(), tagUIRect{0, 0, 100, 2000});
    const int requests = w.Host().LayoutRequests();
    for (int i = 0; i < 200; i += 2)
        w.Find(CString::FromUtf8("row" + std::to_string(i)))->SetVisible(false);
    EXPECT_EQ(w.Host().LayoutRequests(), requests + 1);
    w.Paint();
    EXPECT_EQ(w.Find(u"row1")->GetPos(), (tagUIRect{0, 0, 100, 10}));
    // After the layout the next change asks again.
    w.Find(u"row1")->SetVisible(false);
    EXPECT_EQ(w.Host().LayoutRequests(), requests + 2);
}

TEST(MenuPoint, PacksAndUnpacksSignedHalvesAsWindowMessagesDo) {
    // (the point, what comes back)
    struct tagCase {
        tagUIPoint in;
        tagUIPoint out;
    } const cases[] = {
        {{0, 0}, {0, 0}},
        {{640, 480}, {640, 480}},
        {{-1, -1}, {-1, -1}},          // a keyboard menu's point before it is made a client point
        {{-1920, 300}, {-1920, 300}},  // a monitor left of the first
        {{200, -50}, {200, -50}},      // above the window
        {{32767, -32768}, {32767, -32768}},
        {{32768, 65535}, {-32768, -1}}, // only the low 16 bits travel, as in a window message
    };
    for (const tagCase& c : cases) {
        const intptr_t packed = PackPointParam(c.in);
        // Zero above the two halves, as MAKELPARAM leaves it.
        EXPECT_LE(static_cast<uint64_t>(static_cast<uintptr_t>(packed)), 0xFFFFFFFFull) << c.in.x << "," << c.in.y;
        const tagUIPoint back = UnpackPointParam(packed);
        EXPECT_EQ(back.x, c.out.x) << c.in.x << "," << c.in.y;
        EXPECT_EQ(back.y, c.out.y) << c.in.x << "," << c.in.y;
    }
}

TEST(MenuPoint, ARightClickLeftOfAndAboveTheOriginReachesTheNotifierIntact) {
    // Client points left of and above the origin: a keyboard menu's (-1, -1), or a window that
    // reaches onto a monitor left of the first.
    CRepaintFixture w(u"<VerticalLayout><Control name='area' menu='true'/></VerticalLayout>",
                      tagUIRect{-200, -100, 200, 100});
    for (const tagUIPoint pt : {tagUIPoint{-150, -60}, tagUIPoint{-1, 5}, tagUIPoint{120, -99}}) {
        w.menuParams.clear();
        w.manager.OnContextMenu(pt);
        ASSERT_EQ(w.menuParams.size(), 1u) << pt.x << "," << pt.y;
        const tagUIPoint back = UnpackPointParam(w.menuParams[0]);
        EXPECT_EQ(back.x, pt.x);
        EXPECT_EQ(back.y, pt.y);
    }
}
