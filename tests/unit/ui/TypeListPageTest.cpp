// The type page through a fake host: the rows it shows, the checks and counters a click and the
// check-all leave, and what its next button starts or refuses.
#include "ui/TypeListPage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class CFakeTypeHost : public ITypeListPageHost {
public:
    struct tagRow {
        CString m_Format;
        CString m_Check;
        CString m_Text;
        bool m_Visible = true;
    };

    void RemoveAllRows() override { m_Rows.clear(); }
    bool AddRow(const CString& format, const CString& check, const CString& text) override {
        if (m_Refuse == format)
            return false;
        m_Rows.push_back({format, check, text});
        return true;
    }
    size_t GetRowCount() override { return m_Rows.size(); }
    CString GetRowFormat(size_t row) override { return m_Rows.at(row).m_Format; }
    CString GetRowCheck(size_t row) override { return m_Rows.at(row).m_Check; }
    void SetRowCheck(size_t row, const CString& markup) override { m_Rows.at(row).m_Check = markup; }
    bool IsRowVisible(size_t row) override { return m_Rows.at(row).m_Visible; }
    void ShowAllChecked(bool selected) override { m_AllChecked = selected; }
    void ShowTypePage() override { ++m_PageShown; }
    void ShowInfoMessage(const char16_t* key) override { m_Messages.push_back(key); }
    CString GetTypeText(const CString& format) override {
        const auto it = m_Texts.find(format);
        return it == m_Texts.end() ? CString() : it->second;
    }
    std::vector<CString> GetFormatNames() override { return m_Formats; }
    void SetSelectedFormats(std::vector<CString> formats) override { m_Selected = std::move(formats); }
    void StartTypeScan() override { ++m_ScansStarted; }

    int Frame(size_t row) { return TypeRowFrame(m_Rows.at(row).m_Check); }

    std::map<CString, CString> m_Texts = {
        {u"FILE_TYPE_JPG", u"JPG"}, {u"FILE_TYPE_PNG", u"PNG"}, {u"FILE_TYPE_ZIP", u"ZIP"}};
    // A format without a text keeps its row too (see TypeListRowsTest); these three have theirs.
    std::vector<CString> m_Formats = {u"FILE_TYPE_PNG", u"FILE_TYPE_ZIP", u"FILE_TYPE_JPG"};
    CString m_Refuse;
    std::vector<tagRow> m_Rows;
    bool m_AllChecked = true;
    int m_PageShown = 0;
    std::vector<CString> m_Messages;
    std::vector<CString> m_Selected = {u"stale"};
    int m_ScansStarted = 0;
};

TEST(TypeListPage, ShowsOneUncheckedRowPerFormatSortedByText) {
    CFakeTypeHost host;
    host.m_Rows.push_back({u"FILE_TYPE_OLD", TypeRowCheckMarkup(kTypeRowChecked), u""});
    CTypeListPage page(&host);
    page.Show();
    EXPECT_EQ(host.m_PageShown, 1);
    ASSERT_EQ(host.m_Rows.size(), 3u);
    EXPECT_EQ(host.m_Rows[0].m_Format, CString(u"FILE_TYPE_ZIP"));
    EXPECT_EQ(host.m_Rows[1].m_Format, CString(u"FILE_TYPE_PNG"));
    EXPECT_EQ(host.m_Rows[2].m_Format, CString(u"FILE_TYPE_JPG"));
    EXPECT_EQ(host.m_Rows[0].m_Text, TypeRowTextMarkup(u"ZIP"));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(host.Frame(i), kTypeRowUnchecked) << i;
    EXPECT_EQ(page.GetState().m_Rows, 3u);
    EXPECT_EQ(page.GetState().m_Checked, 0u);
    EXPECT_FALSE(host.m_AllChecked);
}

TEST(TypeListPage, ARowTheListRefusedNeverKeepsAllCheckedFromShowing) {
    CFakeTypeHost host;
    host.m_Refuse = u"FILE_TYPE_PNG";
    CTypeListPage page(&host);
    page.Show();
    ASSERT_EQ(page.GetState().m_Rows, 2u);
    page.ToggleRow(0);
    page.ToggleRow(1);
    EXPECT_TRUE(host.m_AllChecked);
}

TEST(TypeListPage, ClicksAndCheckAllKeepFramesAndCountersTogether) {
    struct {
        const char* name;
        std::vector<int> clicks; ///< row index, or -1 for the check-all button
        std::vector<int> frames;
        size_t checked;
        bool allChecked;
    } const cases[] = {
        {"one click checks", {1}, {0, 4, 0}, 1, false},
        {"a second click unchecks", {1, 1}, {0, 0, 0}, 0, false},
        {"every row by hand", {0, 1, 2}, {4, 4, 4}, 3, true},
        {"check-all checks every row", {-1}, {4, 4, 4}, 3, true},
        {"check-all after all checked unchecks", {-1, -1}, {0, 0, 0}, 0, false},
        {"check-all over some checked checks the rest", {2, -1}, {4, 4, 4}, 3, true},
        {"a click after check-all", {-1, 0}, {0, 4, 4}, 2, false},
        {"a row past the end is ignored", {7}, {0, 0, 0}, 0, false},
    };
    for (const auto& c : cases) {
        CFakeTypeHost host;
        CTypeListPage page(&host);
        page.Show();
        for (int click : c.clicks)
            click < 0 ? page.CheckAll() : page.ToggleRow(static_cast<size_t>(click));
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(host.Frame(i), c.frames[i]) << c.name << " row " << i;
        EXPECT_EQ(page.GetState().m_Checked, c.checked) << c.name;
        EXPECT_EQ(host.m_AllChecked, c.allChecked) << c.name;
    }
}

TEST(TypeListPage, CheckAllPassesOverHiddenRows) {
    CFakeTypeHost host;
    CTypeListPage page(&host);
    page.Show();
    host.m_Rows[1].m_Visible = false;
    page.CheckAll();
    EXPECT_EQ(host.Frame(0), kTypeRowChecked);
    EXPECT_EQ(host.Frame(1), kTypeRowUnchecked);
    EXPECT_EQ(host.Frame(2), kTypeRowChecked);
}

TEST(TypeListPage, NextScansTheCheckedFormatsInRowOrderOrAsksForOne) {
    CFakeTypeHost host;
    CTypeListPage page(&host);
    page.Show();
    page.OnNext();
    EXPECT_EQ(host.m_ScansStarted, 0);
    ASSERT_EQ(host.m_Messages.size(), 1u);
    EXPECT_EQ(host.m_Messages[0], CString(u"SelectRecoverType"));
    EXPECT_TRUE(host.m_Selected.empty()) << "the engine forgets an earlier choice";

    page.ToggleRow(2);
    page.ToggleRow(0);
    page.OnNext();
    EXPECT_EQ(host.m_ScansStarted, 1);
    EXPECT_EQ(host.m_Selected, (std::vector<CString>{u"FILE_TYPE_ZIP", u"FILE_TYPE_JPG"}));
}

TEST(TypeListPage, ClearEmptiesTheListAndTheCounters) {
    CFakeTypeHost host;
    CTypeListPage page(&host);
    page.Show();
    page.CheckAll();
    page.Clear();
    EXPECT_TRUE(host.m_Rows.empty());
    EXPECT_EQ(page.GetState().m_Rows, 0u);
    EXPECT_FALSE(host.m_AllChecked);
}

} // namespace
