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
    // A separator goes in front of a part once the path holds something, so {"out", "a"} gives one
    // separator between the two and none at either end.
    CString path;
    for (const char16_t* part : parts)
        path += (path.IsEmpty() ? CString() : Sep()) + part;
    return path.ToUtf8();
}

} // namespace

TEST(FileNames, SanitizeFileNameReplacesOnlyItsEightCharacters) {
    EXPECT_EQ("a_b_c", SanitizeFileName(u"a?b*c", u'_').ToUtf8());
    // The eight are the backslash, slash, asterisk, question mark, angle brackets, bar and double
    // quote. The dot, the colon and the spaces at the end pass through here, unlike in
    // SanitizePathComponent.
    EXPECT_EQ("-----.--- :x  ", SanitizeFileName(u"\\/*?<.>|\" :x  ", u'-').ToUtf8());
    EXPECT_EQ("layout.xml", MakeSkinFileName(u"layout").ToUtf8());
}

TEST(FileNames, SanitizePathComponentMakesEveryDiskNameSafe) {
    // Each dot or space at the end becomes an underscore, so "name. ." ends in three. Device names
    // get a leading underscore whatever their case or extension, but COM0, COM10 and CONSOLE are
    // ordinary names. "NUL." becomes "NUL_", which is no longer a device name and needs no prefix.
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
    // The separators at both ends and between the parts add no empty components. The parent
    // references that remain turn into plain names of two underscores, so they cannot climb out of
    // the destination.
    ASSERT_TRUE(MakeSafeOutputPath(dest, SplitPathComponents(u"\\..\\..\\Windows\\"), u"..", &path));
    EXPECT_EQ(Joined({u"out", u"__", u"__", u"Windows", u"__"}), path.ToUtf8());
    // The separator already at the end of the destination is not doubled. Replacing the colon
    // keeps "C:" from acting as a drive and "a:stream" from naming an alternate data stream on
    // NTFS.
    ASSERT_TRUE(MakeSafeOutputPath(dest + Sep(), {u"Docs", u"C:", u"con"}, u"a:stream", &path));
    EXPECT_EQ(Joined({u"out", u"Docs", u"C_", u"_con", u"a_stream"}), path.ToUtf8());
    ASSERT_TRUE(MakeSafeOutputPath(dest, {}, u"", &path));
    EXPECT_EQ(Joined({u"out", u"_"}), path.ToUtf8());

    // The marker shows that a refused call, here for an empty destination, leaves the caller's
    // path as it was.
    path = u"unchanged";
    EXPECT_FALSE(MakeSafeOutputPath(CString(), {u"a"}, u"b", &path));
    EXPECT_EQ("unchanged", path.ToUtf8());
}

TEST(FileNames, IsPathUnderRefusesEscapesAndStreams) {
    // "D:\outside" begins with the same letters as the root but is not under it, so the match must
    // end at a separator. Dot components, the parent reference with a space after it, empty
    // components and colons are refused, and so is the root itself.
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
    // A root with a separator at its end works like one without. An empty root contains nothing,
    // so it cannot be used to let every path through.
    EXPECT_TRUE(IsPathUnder(u"D:\\out\\", u"D:\\out\\a"));
    EXPECT_FALSE(IsPathUnder(CString(), u"a"));
}

TEST(FileNames, UniqueNameCountsPastExistingFiles) {
    CTempFolder temp;
    ASSERT_TRUE(WriteBytes(temp.Join(u"a.txt"), {1}));
    ASSERT_TRUE(WriteBytes(temp.Join(u"a(1).txt"), {1}));
    ASSERT_TRUE(WriteBytes(temp.Join(u"README"), {1}));
    ASSERT_TRUE(WriteBytes(temp.Join(u"_con.txt"), {1}));
    // "a.txt" and "a(1).txt" both exist, so the count goes on to 2. The number stands before the
    // extension, which keeps the file type.
    EXPECT_EQ(temp.Join(u"a(2).txt").ToUtf8(), MakeUniqueFileName(temp.Path(), u"a.txt").ToUtf8());
    // A name without an extension gets its counter in front.
    EXPECT_EQ(temp.Join(u"(1)README").ToUtf8(), MakeUniqueFileName(temp.Path() + Sep(), u"README").ToUtf8());
    EXPECT_EQ(temp.Join(u"b.txt").ToUtf8(), MakeUniqueFileName(temp.Path(), u"b.txt").ToUtf8());
    // The name is cleaned before the folder is searched: "con.txt" becomes "_con.txt", that file
    // exists, and the counter is added to the cleaned name.
    EXPECT_EQ(temp.Join(u"_con(1).txt").ToUtf8(), MakeUniqueFileName(temp.Path(), u"con.txt").ToUtf8());
    EXPECT_EQ(temp.Join(u"__").ToUtf8(), MakeUniqueFileName(temp.Path(), u"..").ToUtf8());
    EXPECT_EQ(temp.Join(u"x_y.txt").ToUtf8(), MakeUniqueFileName(temp.Path(), u"x/y.txt").ToUtf8());
}

TEST(FileNames, NamesTooLongToCreateAreShortenedKeepingTheirExtension) {
    const std::u16string a300(300, u'a');
    const std::u16string han100(100, u'数'); // 3 bytes each in UTF-8
    // Cutting inside one of these surrogate pairs would leave half a character, which has no valid
    // UTF-8 form.
    const std::u16string pairs80 = [] {
        std::u16string s;
        for (int i = 0; i < 80; ++i)
            s += u"\U0001F600"; // 4 bytes each, two UTF-16 units
        return s;
    }();
    // The limit is 255 bytes of UTF-8, not 255 characters. With a four-byte extension, 83 Han
    // characters take 249 + 4 = 253 bytes and one more would make 256. In the same way 62 emoji
    // take 248 + 4 = 252 bytes, and a 63rd would again reach 256.
    struct tagCase {
        std::u16string name;
        std::u16string expected;
    } const cases[] = {
        {a300 + u".jpg", std::u16string(251, u'a') + u".jpg"},
        {std::u16string(255, u'b'), std::u16string(255, u'b')},
        {a300, std::u16string(255, u'a')},
        {han100 + u".txt", std::u16string(83, u'数') + u".txt"},
        {pairs80 + u".png", pairs80.substr(0, 2 * 62) + u".png"},
        {u"x." + a300, u"x." + std::u16string(253, u'a')}, // no extension is that long: cut at the end
        {std::u16string(250, u'c') + u"    .   ", std::u16string(250, u'c') + u"_____"},
        {std::u16string(260, u'd') + u" .txt", std::u16string(251, u'd') + u".txt"},
    };
    for (const auto& c : cases) {
        const CString got = SanitizePathComponent(CString(c.name));
        EXPECT_EQ(CString(c.expected).ToUtf8(), got.ToUtf8()) << CString(c.name).ToUtf8();
        // The bound is checked apart from the expected text, so a wrong entry in the table cannot
        // hide a name that is too long.
        EXPECT_LE(got.ToUtf8().size(), 255u);
    }
}

TEST(FileNames, AUniqueNameOfTheLongestLengthMakesRoomForItsCounter) {
    CTempFolder temp;
    const CString longest = CString(std::u16string(251, u'a') + u".jpg");
    ASSERT_TRUE(WriteBytes(temp.Join(longest), {1}));
    // 400 letters are first shortened to 251, which gives the name that already exists. The
    // counter then needs three more bytes, so the stem drops to 248: 248 + 3 + 4 = 255.
    const CString second = MakeUniqueFileName(temp.Path(), CString(std::u16string(400, u'a') + u".jpg"));
    EXPECT_EQ(temp.Join(CString(std::u16string(248, u'a') + u"(1).jpg")).ToUtf8(), second.ToUtf8());
    ASSERT_TRUE(WriteBytes(second, {2}));
    const CString noDot = CString(std::u16string(255, u'r'));
    ASSERT_TRUE(WriteBytes(temp.Join(noDot), {1}));
    // Without an extension the counter goes in front, and three letters are cut from the end to
    // pay for it: 3 + 252 = 255.
    EXPECT_EQ(temp.Join(CString(u"(1)" + std::u16string(252, u'r'))).ToUtf8(),
              MakeUniqueFileName(temp.Path(), noDot).ToUtf8());
}

TEST(FileNames, OutputFoldersPassOverNamesThatFilesTake) {
    CTempFolder temp;
    // Files of a disk's root named as the disk's folders come out once cleaned.
    ASSERT_TRUE(WriteBytes(temp.Join(u"_CON"), {1}));
    ASSERT_TRUE(WriteBytes(temp.Join(u"__"), {1}));
    COutputFolder folder;
    ASSERT_EQ(MakeOutputFolder(temp.Path(), {u"CON", u"Docs"}, &folder), 0u);
    EXPECT_EQ(Joined({temp.Path().GetString(), u"_CON(1)", u"Docs"}), folder.GetPath().ToUtf8());
    // The same folder again is entered, not made anew under another name.
    COutputFolder again;
    ASSERT_EQ(MakeOutputFolder(temp.Path(), {u"CON", u"Docs"}, &again), 0u);
    EXPECT_EQ(folder.GetPath().ToUtf8(), again.GetPath().ToUtf8());
    ASSERT_EQ(MakeOutputFolder(temp.Path(), {u"..", u"..", u"x"}, &folder), 0u);
    EXPECT_EQ(Joined({temp.Path().GetString(), u"__(1)", u"__", u"x"}), folder.GetPath().ToUtf8());
    ASSERT_EQ(MakeOutputFolder(temp.Path(), {}, &folder), 0u);
    EXPECT_EQ(temp.Path().ToUtf8(), folder.GetPath().ToUtf8());
}
