// The result list's text rows: each row keeps its record and knows whether it shows a file or a hit,
// and shows, hides and marks itself as the filter asks.
#include "ui/results/ResultListRows.h"

#include "dui/controls/list/ListTextElementUI.h"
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

    auto* first = static_cast<CListTextElementUI*>(list->GetItemAt(0));
    EXPECT_EQ(first->GetText(1), u"a.jpg");
    EXPECT_EQ(first->GetText(2), u"2.00KB");
    EXPECT_EQ(first->GetText(3), u"C:\\x\\");
    EXPECT_FALSE(first->GetText(0).IsEmpty()); // checked
    rows.SetRowChecked(0, false);
    EXPECT_TRUE(first->GetText(0).IsEmpty());
    rows.SetRowVisible(1, true);
    rows.SetRowVisible(0, false);
    EXPECT_FALSE(rows.IsRowVisible(0));
    EXPECT_TRUE(rows.IsRowVisible(1));
    rows.RemoveAll();
    EXPECT_EQ(rows.GetRowCount(), 0u);
}
