// The result list's elements: each row keeps its record and knows whether it shows a file or a hit,
// and shows, hides and marks itself as the filter asks.
#include "ui/results/ResultListRows.h"

#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"

#include "UiTestTexts.h"

#include <gtest/gtest.h>

using namespace DuiLib;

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
    file.m_Checked = 1;
    tagDeepScanHit hit;
    SetHitText(hit.m_Name, sizeof hit.m_Name, "File0000001.png");
    hit.m_Size = 10;
    rows.AddFileRow(file, false, true);
    rows.AddHitRow(hit, false, false);
    ASSERT_EQ(rows.GetRowCount(), 2u);
    EXPECT_EQ(rows.GetRowFile(0), &file);
    EXPECT_EQ(rows.GetRowHit(0), nullptr);
    EXPECT_EQ(rows.GetRowHit(1), &hit);
    EXPECT_EQ(rows.GetRowFile(1), nullptr);
    EXPECT_EQ(rows.GetRowFile(7), nullptr);
    EXPECT_EQ(rows.CountVisible(), 1u);

    rows.EndOfSlice();
    EXPECT_EQ(list->GetRowCount(), 2) << "the list holds rows, no element";
    EXPECT_EQ(list->GetList()->GetCount(), 0);
    EXPECT_EQ(rows.GetRowToolTip(0), u"a.jpg");
    EXPECT_TRUE(rows.IsRowChecked(0));
    file.m_Checked = 0;
    EXPECT_FALSE(rows.IsRowChecked(0)) << "the check mark is the record's";
    rows.SetRowVisible(1, true);
    rows.SetRowVisible(0, false);
    EXPECT_FALSE(rows.IsRowVisible(0));
    EXPECT_TRUE(rows.IsRowVisible(1));
    rows.CommitRows();
    EXPECT_FALSE(list->GetRows().IsRowShown(0));
    EXPECT_TRUE(list->GetRows().IsRowShown(1));
    EXPECT_EQ(rows.CountVisible(), 1u);
    rows.RemoveAll();
    EXPECT_EQ(rows.GetRowCount(), 0u);
}

TEST(ResultListRows, TheViewAndTheFirstVisibleRowOfASlice) {
    CCachedTextsForTest cached;
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromText(u"<Window size='400,300'><List name='listFile'/></Window>",
                                              u"rows_view_test.xml", nullptr, &manager);
    ASSERT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
    manager.AttachDialog(root);
    CResultListRows rows;
    auto* list = static_cast<CListUI*>(manager.FindControl(u"listFile"));
    rows.SetList(list);
    std::vector<size_t> reported;
    rows.SetOnVisibleAdded([&](size_t row) { reported.push_back(row); });
    rows.SetTileView(true);
    EXPECT_TRUE(list->IsTileMode());
    CFileItem hidden(u"b.mp3", u"C:\\", u"", 1, 0), shown(u"a.jpg", u"C:\\", u"", 1, 0),
        later(u"c.jpg", u"C:\\", u"", 1, 0);
    rows.AddFileRow(hidden, true, false);
    rows.AddFileRow(shown, false, true);
    rows.AddFileRow(later, false, true);
    EXPECT_TRUE(reported.empty()) << "reported when the slice ends";
    rows.EndOfSlice();
    EXPECT_EQ(reported, std::vector<size_t>{1});
    EXPECT_EQ(rows.GetThumbState(rows.ItemOfRow(1)), kThumbNone);
    EXPECT_EQ(rows.GetThumbState(rows.ItemOfRow(0)), kThumbMedia) << "a media file never gets a thumbnail";
    EXPECT_EQ(list->GetRows().GetShownCount(), 2);
    manager.UpdateLayout(tagUIRect{0, 0, 400, 300});
    EXPECT_EQ(list->GetRowRect(1).Width(), 150);
    EXPECT_EQ(list->GetRowRect(1).Height(), 142);
    rows.SetTileView(false);
    manager.UpdateLayout(tagUIRect{0, 0, 400, 300});
    EXPECT_EQ(list->GetRowRect(1).Height(), 22);
}

TEST(ResultListRows, ASortPermutesTheRowsAndTheirShownStateAndThumbnailsStayWithTheirItems) {
    CCachedTextsForTest cached;
    CPaintManagerUI manager;
    manager.Init(nullptr);
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromText(u"<Window size='400,300'><List name='listFile'/></Window>",
                                              u"rows_sort_test.xml", nullptr, &manager);
    ASSERT_NE(root, nullptr);
    manager.AttachDialog(root);
    auto* list = static_cast<CListUI*>(manager.FindControl(u"listFile"));
    CResultListRows rows;
    rows.SetList(list);
    CFileItem small(u"s.jpg", u"C:\\", u"", 10, 0), big(u"b.jpg", u"C:\\", u"", 3000, 0),
        middle(u"m.jpg", u"C:\\", u"", 200, 0);
    rows.AddFileRow(small, false, true);
    rows.AddFileRow(big, false, false);
    rows.AddFileRow(middle, false, true);
    rows.EndOfSlice();
    const uint32_t middleItem = rows.ItemOfRow(2);
    tagResultThumb thumb;
    thumb.m_Text = u"text";
    rows.SetThumb(middleItem, thumb, kThumbText);
    list->SelectItem(0);

    CHeaderSortState sort;
    ASSERT_TRUE(rows.SortRows(sort, u"FileSize", false)); // largest first
    EXPECT_EQ(rows.GetRowFile(0), &big);
    EXPECT_EQ(rows.GetRowFile(1), &middle);
    EXPECT_EQ(rows.GetRowFile(2), &small);
    EXPECT_FALSE(list->GetRows().IsRowShown(0)) << "the hidden file stays hidden in its new place";
    EXPECT_TRUE(list->GetRows().IsRowShown(1));
    EXPECT_EQ(list->GetRows().GetShownCount(), 2);
    EXPECT_EQ(list->GetCurSel(), -1) << "the selection does not follow a place to another file";
    EXPECT_EQ(rows.ItemOfRow(1), middleItem);
    EXPECT_EQ(rows.GetThumbState(middleItem), kThumbText);
    EXPECT_EQ(rows.GetThumb(middleItem)->m_Text, u"text");

    EXPECT_FALSE(rows.SortRows(sort, u"Other", false));
    EXPECT_EQ(rows.GetRowFile(0), &big) << "a header that does not sort leaves the order";
    rows.RemoveAll();
    EXPECT_EQ(list->GetRowCount(), 0);
    EXPECT_EQ(rows.GetThumb(middleItem), nullptr);
}
