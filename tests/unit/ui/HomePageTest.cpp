// The home page and the mode strips through a fake host: each mode's page and strip option, the
// strip's way through page 0, the recycle bins' mode and the "oem.ini" overrides.
#include "engine/RecoverMode.h"
#include "platform/Format.h"
#include "ui/HomePage.h"
#include "ui/MainPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fake stands in for the window: calls that change something add a short text to m_Calls in
// the order they come, so a test compares a whole sequence at once. SelectPage(1), for example, is
// kept as "page:1". GetHomeCardPlaces is only a question and leaves no text.
class CFakeHomeHost : public IHomePageHost {
public:
    void SelectPage(int page) override { m_Calls.push_back(FormatCall(u"page", page)); }
    void PostSelectModeTab(int mode) override { m_Calls.push_back(FormatCall(u"post", mode)); }
    void SelectStripOption(const char16_t* strip, const char16_t* option) override {
        m_Calls.push_back(CString(strip) + u"/" + option);
    }
    void UpdateRemovableEmptyState() override { m_Calls.push_back(u"removable"); }
    // The number comes from the global mode at the moment of the call, not from an argument.
    // "recycle:4" therefore shows that the mode was stored before the scan was started.
    void StartRecycleScan() override { m_Calls.push_back(FormatCall(u"recycle", g_RecoverMode.load())); }
    // A false return leaves the three outputs untouched, so the caller may use them only after
    // true.
    bool GetHomeCardPlaces(int* deleted, int* formatted, int* removable) override {
        if (!m_HasCards)
            return false;
        *deleted = m_Places[0];
        *formatted = m_Places[1];
        *removable = m_Places[2];
        return true;
    }
    // Card and place share one number, card * 10 + place: card 2 moved to place 3 gives "card:23",
    // and card 0 moved to place 4 gives "card:4". This stays readable as long as places are below
    // 10.
    void PlaceHomeCard(int card, int place) override {
        m_Places[card] = place;
        m_Calls.push_back(FormatCall(u"card", card * 10 + place));
    }
    void SetTitleLogo(const CString& image) override { m_Calls.push_back(u"logo:" + image); }

    static CString FormatCall(const char16_t* what, int value) { return FormatText(u"%s:%d", what, value); }

    std::vector<CString> m_Calls;
    bool m_HasCards = true;
    int m_Places[3] = {0, 1, 2};
};

using Calls = std::vector<CString>;

// The mode is a global that outlives a test, so it is reset on both sides: a test neither inherits
// a mode nor leaves one behind for other suites.
class HomePageTest : public ::testing::Test {
protected:
    void SetUp() override { g_RecoverMode = kRecoverModeNone; }
    void TearDown() override { g_RecoverMode = kRecoverModeNone; }

    // Must stay above m_Home: members are built in order and destroyed in reverse, so the page's
    // host pointer refers to a live object for the page's whole life.
    CFakeHomeHost m_Host;
    CHomePage m_Home{&m_Host};
};

TEST_F(HomePageTest, EachModeShowsItsPageThenMarksItsStrip) {
    struct tagCase {
        int m_Mode;
        Calls m_Calls;
        const char16_t* m_Strip;
    };
    // Calls are compared in full, so an extra or reordered call fails too. Removable mode is the
    // odd one, with its empty-state update between the page change and the posted strip.
    const tagCase cases[] = {
        {kRecoverModeDeleted, {u"page:1", u"post:1"}, u"PAGE_DISKLIST/tabDeletedFileRy"},
        {kRecoverModeFormatted, {u"page:2", u"post:2"}, u"PAGE_PARTITIONFORMAT/tabFormattedRy"},
        {kRecoverModeRemovable, {u"page:3", u"removable", u"post:3"}, u"PAGE_REMOVEABLEDISKLIST/tabUSBRy"},
        {kRecoverModeLostPartition, {u"page:5", u"post:5"}, u"PAGE_PARTITIONRECV/tabPartMissRy"},
        {kRecoverModeDeepScan, {u"page:6", u"post:6"}, u"PAGE_SUPERRECV/tabDeepRy"},
    };
    for (const tagCase& c : cases) {
        m_Host.m_Calls.clear();
        m_Home.EnterMode(c.m_Mode);
        EXPECT_EQ(g_RecoverMode.load(), c.m_Mode);
        EXPECT_EQ(m_Host.m_Calls, c.m_Calls) << c.m_Mode;
        // Cleared again so that the strip selection is judged alone: SelectModeTab must make
        // exactly one call and not change the page.
        m_Host.m_Calls.clear();
        m_Home.SelectModeTab(c.m_Mode);
        EXPECT_EQ(m_Host.m_Calls, Calls{c.m_Strip}) << c.m_Mode;
    }
}

TEST_F(HomePageTest, ModesWithoutAPageChangeNothing) {
    // The recycle bin has its own entry, OnModeRecycle, so here it is turned away like the
    // out-of-range 7 and -1. The mode check afterwards shows that a refused value is not stored
    // either.
    for (int mode : {kRecoverModeNone, kRecoverModeRecycleBin, 7, -1}) {
        m_Home.EnterMode(mode);
        m_Home.SelectModeTab(mode);
    }
    EXPECT_TRUE(m_Host.m_Calls.empty());
    EXPECT_EQ(g_RecoverMode.load(), kRecoverModeNone);
}

TEST_F(HomePageTest, AStripGoesThroughPageZeroAndRecycleSetsModeFourFirst) {
    m_Home.EnterModeFromStrip(kRecoverModeFormatted);
    m_Home.OnModeRecycle();
    EXPECT_EQ(m_Host.m_Calls, (Calls{u"page:0", u"page:2", u"post:2", u"recycle:4"}));
}

TEST_F(HomePageTest, RemovableFirstRotatesTheThreeCardsAndTheLogoIsSet) {
    // Places 3 to 5 differ from the card indexes 0 to 2, so code that confuses a card with its
    // place cannot pass by luck.
    m_Host.m_Places[0] = 3;
    m_Host.m_Places[1] = 4;
    m_Host.m_Places[2] = 5;
    m_Home.ApplyOemOverrides(true, u"logo.png");
    // The removable card takes the deleted one's place, the deleted the formatted one's, the
    // formatted the removable one's; the cards move in the order of their new places.
    EXPECT_EQ(m_Host.m_Places[2], 3);
    EXPECT_EQ(m_Host.m_Places[0], 4);
    EXPECT_EQ(m_Host.m_Places[1], 5);
    EXPECT_EQ(m_Host.m_Calls, (Calls{u"card:23", u"card:4", u"card:15", u"logo:logo.png"}));
}

TEST_F(HomePageTest, WithoutTheFlagOrTheCardsNothingMoves) {
    // The two conditions are tried one at a time: first cards without the flag, then the flag
    // without cards. The empty image name must also produce no "logo:" call.
    m_Home.ApplyOemOverrides(false, CString());
    m_Host.m_HasCards = false;
    m_Home.ApplyOemOverrides(true, CString());
    EXPECT_TRUE(m_Host.m_Calls.empty());
}

} // namespace
