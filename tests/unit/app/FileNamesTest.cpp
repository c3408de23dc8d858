// Names of output files: the plain and the strict cleaning, paths kept inside the destination, and
// unique names beside existing files.
#include "app/FileNames.h"

#include "platform/System.h"
#include "support/TestSupport.h"

#include <initializer_list>
#include <string>

namespace {

CString Sep() {
    return CString(PathSeparator());
}

/// The parts joined with the system's separator, in UTF-8.
std::string Joined(std::initializer_list<const char16_t*> parts) {
    CString path;
    for (const char16_t* part : parts)
        path += (path.IsEmpty() ? CString() : Sep()) + part;
    return path.ToUtf8();
}

} // namespace

TEST(FileNames, SanitizeFileNameReplacesOnlyItsEightCharacters) {
    EXPECT_EQ("a_b_c", SanitizeFileName(u"a?b*c", u'_').ToUtf8());
    EXPECT_EQ("-----.--- :x  ", SanitizeFileName(u"\\/*?<.>|\" :x  ", u'-').ToUtf8());
    EXPECT_EQ("layout.xml", MakeSkinFileName(u"layout").ToUtf8());
}

TEST(FileNames, SanitizePathComponentMakesEveryDiskNameSafe) {
    struct tagCase {
        const char16_t* name;
        const char* expected;
    } const cases[] = {
        {u"report.docx", "report.docx"},
        {u"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {u"tab\there\x01", "tab_here_"},
        {u".", "_"},
        {u"..", "__"},
        {u"name. .", "name___"},
        {u"trailing ", "trailing_"},
        {u" leading", " leading"},
        {u"", "_"},
        {u"CON", "_CON"},
        {u"con.txt", "_con.txt"},
        {u"Nul.tar.gz", "_Nul.tar.gz"},
        {u"aux .log", "_aux .log"},
        {u"COM1", "_COM1"},
        {u"lpt9.dat", "_lpt9.dat"},
        {u"COM\u00b9", "_COM\u00b9"},
        {u"COM0", "COM0"},
        {u"COM10", "COM10"},
        {u"CONSOLE", "CONSOLE"},
        {u"xcon", "xcon"},
        {u"NUL.", "NUL_"},
        {u"数据.txt", "数据.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString::FromUtf8(c.expected).ToUtf8(), SanitizePathComponent(c.name).ToUtf8())
            << CString(c.name).ToUtf8();
}

TEST(FileNames, SafeOutputPathStaysInsideTheDestination) {
    const CString dest = CString(u"out");
    CString path(u"unchanged");
    ASSERT_TRUE(MakeSafeOutputPath(dest, SplitPathComponents(u"\\..\\..\\Windows\\"), u"..", &path));
    EXPECT_EQ(Joined({u"out", u"__", u"__", u"Windows", u"__"}), path.ToUtf8());
    ASSERT_TRUE(MakeSafeOutputPath(dest + Sep(), {u"Docs", u"C:", u"con"}, u"a:stream", &path));
    EXPECT_EQ(Joined({u"out", u"Docs", u"C_", u"_con", u"a_stream"}), path.ToUtf8());
    ASSERT_TRUE(MakeSafeOutputPath(dest, {}, u"", &path));
    EXPECT_EQ(Joined({u"out", u"_"}), path.ToUtf8());

    path = u"unchanged";
    EXPECT_FALSE(MakeSafeOutputPath(CString(), {u"a"}, u"b", &path));
    EXPECT_EQ("unchanged", path.ToUtf8());
}

TEST(FileNames, IsPathUnderRefusesEscapesAndStreams) {
    struct tagCase {
        const char16_t* path;
        bool under;
    } const cases[] = {
        {u"D:\\out\\a\\b.txt", true}, {u"D:\\out/a.txt", true},       {u"D:\\out\\..\\a.txt", false},
        {u"D:\\out\\a\\.\\b", false}, {u"D:\\out\\.. \\b", false},    {u"D:\\out\\a:b", false},
        {u"D:\\out\\a\\\\b", false},  {u"D:\\outside\\a.txt", false}, {u"D:\\out\\", false},
        {u"D:\\out", false},          {u"E:\\out\\a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.under, IsPathUnder(u"D:\\out", c.path)) << CString(c.path).ToUtf8();
    EXPECT_TRUE(IsPathUnder(u"D:\\out\\", u"D:\\out\\a"));
    EXPECT_FALSE(IsPathUnder(CString(), u"a"));
}

TEST(FileNames, UniqueNameCountsPastExistingFiles) {
    CTempFolder temp;
    ASSERT_TRUE(WriteBytes(temp.Join(u"a.txt"), {1}));
    ASSERT_TRUE(WriteBytes(temp.Join(u"a(1).txt"), {1}));
    ASSERT_TRUE(WriteBytes(temp.Join(u"README"), {1}));
    ASSERT_TRUE(WriteBytes(temp.Join(u"_con.txt"), {1}));
    EXPECT_EQ(temp.Join(u"a(2).txt").ToUtf8(), MakeUniqueFileName(temp.Path(), u"a.txt").ToUtf8());
    EXPECT_EQ(temp.Join(u"(1)README").ToUtf8(), MakeUniqueFileName(temp.Path() + Sep(), u"README").ToUtf8());
    EXPECT_EQ(temp.Join(u"b.txt").ToUtf8(), MakeUniqueFileName(temp.Path(), u"b.txt").ToUtf8());
    EXPECT_EQ(temp.Join(u"_con(1).txt").ToUtf8(), MakeUniqueFileName(temp.Path(), u"con.txt").ToUtf8());
    EXPECT_EQ(temp.Join(u"__").ToUtf8(), MakeUniqueFileName(temp.Path(), u"..").ToUtf8());
    EXPECT_EQ(temp.Join(u"x_y.txt").ToUtf8(), MakeUniqueFileName(temp.Path(), u"x/y.txt").ToUtf8());
}
