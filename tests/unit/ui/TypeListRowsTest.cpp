// The type page's rows and counters, and the save command's proposed name and drive test.
#include "ui/TypeListRows.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(TypeListRows, GivesEveryFormatARowSortedByTextDescending) {
    // The language file keys SQLite in its own case; a format it does not know keeps its row.
    const std::map<CString, CString> texts = {{u"FILE_TYPE_JPG", u"JPG 图片"},
                                              {u"FILE_TYPE_PNG", u"PNG 图片"},
                                              {u"FILE_TYPE_ZIP", u"ZIP 压缩包"},
                                              {u"FILE_TYPE_SQLite", u"SQLite 数据库"}};
    const std::vector<CString> formats = {u"FILE_TYPE_PNG", u"FILE_TYPE_NOTEXT", u"FILE_TYPE_ZIP", u"",
                                          u"FILE_TYPE_SQLITE", u"FILE_TYPE_JPG", u"ODD"};
    const std::vector<tagTypeRow> rows = MakeTypeRows(formats, [&](const CString& name) {
        const auto it = texts.find(name);
        return it == texts.end() ? CString() : it->second;
    });
    const std::vector<std::pair<CString, CString>> expected = {
        {u"FILE_TYPE_ZIP", u"ZIP 压缩包"},         {u"FILE_TYPE_SQLITE", u"SQLite 数据库"},
        {u"FILE_TYPE_PNG", u"PNG 图片"},           {u"ODD", u"ODD"},
        {u"FILE_TYPE_NOTEXT", u"NOTEXT"},          {u"FILE_TYPE_JPG", u"JPG 图片"}};
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].m_Format, expected[i].first) << i;
        EXPECT_EQ(rows[i].m_Text, expected[i].second) << i;
    }
}

TEST(TypeListRows, FrameIsReadFromTheMarkupItWrites) {
    struct {
        CString markup;
        int frame;
    } const cases[] = {
        {TypeRowCheckMarkup(kTypeRowUnchecked), 0},
        {TypeRowCheckMarkup(kTypeRowChecked), 4},
        {TypeRowCheckMarkup(kTypeRowThirdLook), 3},
        {u"<x 8><i control/checkbox3.png 8 ", -1}, // cut after the marker
        {u"plain", -1},
    };
    // The frame is the number before the closing bracket. Text without the marker, or cut off
    // before that number, gives -1, which is no valid frame.
    for (const auto& c : cases)
        EXPECT_EQ(TypeRowFrame(c.markup), c.frame) << c.markup.ToUtf8();
    EXPECT_EQ(TypeRowCheckMarkup(4), CString(u"<x 8><i control/checkbox3.png 8 4>"));
    EXPECT_EQ(TypeRowTextMarkup(u"JPG"), CString(u"<f 5>JPG"));
}

TEST(TypeListRows, ToggleAndCheckAllKeepTheCountWithinTheRows) {
    tagTypeListState state{3, 0};
    EXPECT_EQ(ToggleTypeFrame(kTypeRowUnchecked, &state), kTypeRowChecked);
    // The third look counts as not checked, so a toggle checks it and raises the count from 1 to
    // 2.
    EXPECT_EQ(ToggleTypeFrame(kTypeRowThirdLook, &state), kTypeRowChecked);
    EXPECT_EQ(state.m_Checked, 2u);
    EXPECT_FALSE(state.AllChecked());
    EXPECT_EQ(ToggleTypeFrame(kTypeRowUnchecked, &state), kTypeRowChecked);
    EXPECT_TRUE(state.AllChecked());
    EXPECT_EQ(ToggleTypeFrame(kTypeRowChecked, &state), kTypeRowUnchecked);
    EXPECT_EQ(state.m_Checked, 2u);
    // Check all while not all are checked: every row checked; again: every row unchecked.
    EXPECT_EQ(CheckAllFrame(state.AllChecked(), kTypeRowThirdLook, &state), kTypeRowChecked);
    EXPECT_EQ(state.m_Checked, 3u);
    // CheckAllFrame sets the count for the whole list, here from 3 to 0 in one call; it does not
    // step by one row as ToggleTypeFrame does.
    EXPECT_EQ(CheckAllFrame(state.AllChecked(), kTypeRowChecked, &state), kTypeRowUnchecked);
    EXPECT_EQ(state.m_Checked, 0u);
    // An empty list is never "all checked", and unchecking below 0 stays at 0.
    tagTypeListState empty;
    EXPECT_FALSE(empty.AllChecked());
    EXPECT_EQ(ToggleTypeFrame(kTypeRowChecked, &empty), kTypeRowUnchecked);
    EXPECT_EQ(empty.m_Checked, 0u);
}

TEST(TypeListRows, ProposedNameAndScannedDrive) {
    // Month, day, hour and minute are padded to two digits, so the names sort by time.
    EXPECT_EQ(ProposedResultFileName(2015, 6, 20, 14, 1), CString(u"2015-06-20-14-01"));
    // Drive letters are compared without regard to case, and an empty path or an empty drive
    // matches nothing.
    EXPECT_TRUE(IsOnScannedDrive(u"d:\\out\\a.srf", u"D:\\"));
    EXPECT_FALSE(IsOnScannedDrive(u"E:\\out\\a.srf", u"D:\\"));
    EXPECT_FALSE(IsOnScannedDrive(u"E:\\a.srf", CString()));
    EXPECT_FALSE(IsOnScannedDrive(CString(), u"D:\\"));
}

} // namespace

namespace {

TEST(TypeListRows, LastSelectedFileOfTheOpenDialogsBuffer) {
    struct {
        const char* name;
        // The length is passed explicitly because the text holds embedded zeros, at which a plain
        // literal would end.
        std::u16string buffer; // with its terminators
        // Index of the first file name: 7 for "C:\img" and its zero. With one file the folder and
        // name are a single string; with several, the names follow the folder, each ended by a
        // zero. A last name without its terminator is rejected rather than returned cut short.
        size_t offset;
        const char16_t* expected;
    } const cases[] = {
        {"OneFile", std::u16string(u"C:\\img\\disk.img\0\0", 18), 7, u"C:\\img\\disk.img"},
        {"ThreeFilesTakeTheLast", std::u16string(u"C:\\img\0a.img\0b.img\0c.img\0\0", 26), 7,
         u"C:\\img\\c.img"},
        {"RootFolder", std::u16string(u"C:\\\0a.img\0\0", 11), 4, u"C:\\a.img"},
        {"NoName", std::u16string(u"C:\\img\0\0", 8), 7, u""},
        {"OffsetPastTheBuffer", std::u16string(u"C:\\a\0\0", 6), 9, u""},
        {"NameCutByTheCapacity", std::u16string(u"C:\\img\0abc", 10), 7, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastSelectedFile(c.buffer.data(), c.buffer.size(), c.offset), CString(c.expected))
            << c.name;
}

} // namespace
