// The result list's elements: each row keeps its record and knows whether it shows a file or a hit,
// and shows, hides and marks itself as the filter asks.
#include "ui/results/ResultListRows.h"

#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"

#include "UiTestTexts.h"

#include <gtest/gtest.h>

using namespace DuiLib;

// Builds a small window from inline markup and fills its list through CResultListRows, which makes
// one element per record and reaches it by row index. Rows point at the caller's records instead
// of copying them, so the records must outlive their rows. Ticks, visibility and the view are set
// through the same object and read back from the elements.
TEST(ResultListRows, RowsKeepTheirRecordsAndFollowTheFilter) {
    CCachedTextsForTest cached;
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromText(
        u"<Window size='400,300'><List name='listFile'><ListHeader><ListHeaderItem width='20'/>"
        u"<ListHeaderItem name='FileName'/><ListHeaderItem name='FileSize'/><ListHeaderItem name='FilePath'/>"
        u"<ListHeaderItem name='LastModify'/></ListHeader></List></Window>",
        u"rows_test.xml", nullptr, &manager);
    ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    manager.AttachDialog(root);
    auto* list = static_cast<CListUI*>(manager.FindControl(u"listFile"));
    ASSERT_NE(list, nullptr);

    CResultListRows rows;
    EXPECT_EQ(rows.GetRowCount(), 0u); // no list yet: nothing kept
    rows.SetList(list);
    CFileItem file(u"a.jpg", u"C:\\x\\", u"2015-06-20  10:30", 2048, 0);
    // Set before the row is added, because the new element is expected to come up ticked.
    file.m_Checked = 1;
    tagDeepScanHit hit;
    SetHitText(hit.m_Name, sizeof hit.m_Name, "File0000001.png");
    hit.m_Size = 10;
    // The last argument is the row's visibility, so the file starts shown and the hit below starts
    // hidden.
    rows.AddFileRow(file, false, true);
    rows.AddHitRow(hit, false, false);
    ASSERT_EQ(rows.GetRowCount(), 2u);
    // A row has either a file or a hit, and the other getter gives null. An index past the end
    // gives null as well.
    EXPECT_EQ(rows.GetRowFile(0), &file);
    EXPECT_EQ(rows.GetRowHit(0), nullptr);
    EXPECT_EQ(rows.GetRowHit(1), &hit);
    EXPECT_EQ(rows.GetRowFile(1), nullptr);
    EXPECT_EQ(rows.GetRowFile(7), nullptr);
    EXPECT_EQ(rows.CountVisible(), 1u);

    CListThumbElementUI* first = rows.Element(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFile(), &file);
    EXPECT_EQ(first->GetToolTip(), u"a.jpg");
    EXPECT_TRUE(first->IsChecked());
    rows.SetRowChecked(0, false);
    EXPECT_FALSE(first->IsChecked());
    EXPECT_EQ(rows.Element(1)->GetHit(), &hit);
    // Showing and hiding never moves a row: index 1 is still the hit after the first row
    // disappears.
    rows.SetRowVisible(1, true);
    rows.SetRowVisible(0, false);
    EXPECT_FALSE(rows.IsRowVisible(0));
    EXPECT_TRUE(rows.IsRowVisible(1));
    rows.RemoveAll();
    EXPECT_EQ(rows.GetRowCount(), 0u);
}

TEST(ResultListRows, ElementsTakeTheViewAndReportOnlyVisibleAdditions) {
    CCachedTextsForTest cached;
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromText(u"<Window size='400,300'><List name='listFile'/></Window>",
                                              u"rows_view_test.xml", nullptr, &manager);
    ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    manager.AttachDialog(root);
    CResultListRows rows;
    rows.SetList(static_cast<CListUI*>(manager.FindControl(u"listFile")));
    std::vector<CListThumbElementUI*> reported;
    // Called for rows added visible only; the hidden one below gets its element without a report.
    rows.SetOnVisibleAdded([&](CListThumbElementUI* element) { reported.push_back(element); });
    // Chosen before any row exists, so new elements take the tile size of 150 by 142 as they are
    // added.
    rows.SetTileView(true);
    CFileItem shown(u"a.jpg", u"C:\\", u"", 1, 0), hidden(u"b.mp3", u"C:\\", u"", 1, 0);
    rows.AddFileRow(shown, false, true);
    rows.AddFileRow(hidden, true, false);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], rows.Element(0));
    EXPECT_EQ(rows.Element(0)->GetFixedWidth(), 150);
    EXPECT_EQ(rows.Element(0)->GetFixedHeight(), 142);
    EXPECT_EQ(rows.Element(0)->GetThumbState(), kThumbNone);
    EXPECT_EQ(rows.Element(1)->GetThumbState(), kThumbMedia) << "a media file never gets a thumbnail";
    // Switches this one element back to a list row: height 22 and a fixed width of 0, which sets
    // no width of its own.
    rows.Element(1)->SetTileView(false);
    EXPECT_EQ(rows.Element(1)->GetFixedWidth(), 0);
    EXPECT_EQ(rows.Element(1)->GetFixedHeight(), 22);
}
