// The profile functions: one table of cases that the native reader and, under Wine, the system's own
// profile functions must both pass, so settings read and write alike in the tests and the product.
#include "platform/Profile.h"
#include "platform/System.h"

#include "support/TestSupport.h"

#include <string>

namespace {

// Copies text to bytes one for one, so that WriteBytes puts the CRs, LFs and blanks of a test
// profile on disk exactly as spelled here.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The reverse of Bytes: it lets a whole file be compared with one literal, line ends included.
std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Odd layouts on purpose: blanks around names and values, quotes, a lone CR and a bare LF, a line
// without "=", duplicate keys and sections, a key before any section, "[" lines that are not headers.
const char kProfile[] = "Top=first\r\n"
                        "[Setting]\r\n"
                        "  ViewMode  =  2  \r\n"
                        "Double=\"quoted\"\r\n"
                        "Single='single'\r\n"
                        "Open=\"open\r\n"
                        "Lone=\"\r\n"
                        "EmptyQuotes=\"\"\r\n"
                        "InnerQuotes=\"a\"b\"\r\n"
                        "SpacedQuotes=\" q \" \r\n"
                        "Empty=\r\n"
                        "Bare\r\n"
                        "Bare=5\r\n"
                        "Equals=a=b\r\n"
                        "Tabs=\t tab \t\r\n"
                        "My Key = v\r\n"
                        ";Semicolon=not a comment\r\n"
                        "Dup=1\r\n"
                        "Dup=2\r\n"
                        "Negative=-512\r\n"
                        "Plus=+5\r\n"
                        "Leading=12abc\r\n"
                        "Hex=0x10\r\n"
                        "HexUpper=0X1F\r\n"
                        "NegHex=-0x1f\r\n"
                        "Octal=0o17\r\n"
                        "Binary=0b101\r\n"
                        "DecimalZero=08\r\n"
                        "Word=abc\r\n"
                        "TwoSigns=--5\r\n"
                        "SignSpace=-  5\r\n"
                        "QuotedNumber=\" 7\"\r\n"
                        "Wraps=99999999999\r\n"
                        "AllOnes=4294967295\r\n"
                        "Long29=10000000000000000000000000005\r\n"
                        "Long30=100000000000000000000000000005\r\n"
                        "Cr=1\rAfterCr=2\n"
                        "AfterLf=3\r\n"
                        "[ Spaced ]\r\n"
                        "X=1\r\n"
                        "[setting]\r\n"
                        "ViewMode=9\r\n"
                        "OnlyInSecond=3\r\n"
                        "[Other]  ; trailing text\r\n"
                        "Y=2\r\n"
                        "[a]b]\r\n"
                        "AB=4\r\n"
                        "[Unclosed\r\n"
                        "Z=3\r\n";

// One ReadProfileText call and its answer. Both the plain read test and the read-back after writes
// use it.
struct tagTextCase {
    // Matched without regard to case or to blanks around the name, so " Setting " finds [Setting].
    // An empty name reaches the keys before the first header, such as Top.
    const char16_t* section;
    // Matched as loosely as the section. A leading semicolon is part of the name, so ";Semicolon"
    // is an ordinary key.
    const char16_t* key;
    // Returned when the section or key is missing, or when the first matching line has no "=", as
    // with Bare. It is tidied too: trailing spaces go, a tab stops that trimming, leading blanks
    // stay, and a pair of quotes around it is removed.
    const char16_t* defaultText;
    // Size in UTF-16 units with the terminator: 3 cuts a=b to a=, while 1 and 0 both give an empty
    // text. A quoted value needs room for its closing quote as well: for "quoted", 8 returns
    // quoted, 7 only quote and 4 quo.
    uint32_t capacity;
    const char16_t* expected;
};

// One ReadProfileInt call. No value in kProfile reads as 77, so an answer of 77 shows that the
// default was taken.
struct tagIntCase {
    const char16_t* section;
    const char16_t* key;
    int expected; // the default is always 77
};

} // namespace

TEST(Profile, ReadsTextsAsTheSystemDoes) {
    CTempFolder temp;
    const CString path = temp.Join(u"odd.ini");
    ASSERT_TRUE(WriteBytes(path, Bytes(kProfile)));
    // The first match wins: Dup is 1, and the second [setting] is never searched, so OnlyInSecond
    // falls back to the default. A header runs to the last "]" of its line, which makes a]b a
    // section name and lets text follow [Other]. "[Unclosed" has no "]" and opens nothing, so Z
    // still belongs to a]b. Quotes go only as a matching outer pair: "open keeps its single quote,
    // and "a"b" loses just the outer two.
    const tagTextCase cases[] = {
        {u"SETTING", u"viewmode", u"d", 64, u"2"},
        {u" Setting ", u" ViewMode ", u"d", 64, u"2"},
        {u"Setting", u"Double", u"d", 64, u"quoted"},
        {u"Setting", u"Single", u"d", 64, u"single"},
        {u"Setting", u"Open", u"d", 64, u"\"open"},
        {u"Setting", u"Lone", u"d", 64, u"\""},
        {u"Setting", u"EmptyQuotes", u"d", 64, u""},
        {u"Setting", u"InnerQuotes", u"d", 64, u"a\"b"},
        {u"Setting", u"SpacedQuotes", u"d", 64, u" q "},
        {u"Setting", u"Empty", u"d", 64, u""},
        {u"Setting", u"Bare", u"d", 64, u"d"},
        {u"Setting", u"Equals", u"d", 64, u"a=b"},
        {u"Setting", u"Tabs", u"d", 64, u"tab"},
        {u"Setting", u"my key", u"d", 64, u"v"},
        {u"Setting", u";Semicolon", u"d", 64, u"not a comment"},
        {u"Setting", u"Dup", u"d", 64, u"1"},
        {u"Setting", u"Cr", u"d", 64, u"1"},
        {u"Setting", u"AfterCr", u"d", 64, u"2"},
        {u"Setting", u"AfterLf", u"d", 64, u"3"},
        {u"Setting", u"OnlyInSecond", u"d", 64, u"d"},
        {u"Setting", u"Top", u"d", 64, u"d"},
        {u"", u"Top", u"d", 64, u"first"},
        {u"Spaced", u"X", u"d", 64, u"1"},
        {u"Other", u"Y", u"d", 64, u"2"},
        {u"a]b", u"AB", u"d", 64, u"4"},
        {u"a", u"AB", u"d", 64, u"d"},
        {u"Unclosed", u"Z", u"d", 64, u"d"},
        {u"a]b", u"Z", u"d", 64, u"3"},
        {u"Missing", u"X", u"dflt  ", 64, u"dflt"},
        {u"Missing", u"X", u"dflt\t ", 64, u"dflt\t"},
        {u"Missing", u"X", u"  lead", 64, u"  lead"},
        {u"Missing", u"X", u"\"q\"", 64, u"q"},
        // Cuts by the buffer, quoted and not.
        {u"Setting", u"Equals", u"d", 3, u"a="},
        {u"Setting", u"Equals", u"d", 1, u""},
        {u"Setting", u"Equals", u"d", 0, u""},
        {u"Setting", u"Double", u"d", 4, u"quo"},
        {u"Setting", u"Double", u"d", 7, u"quote"},
        {u"Setting", u"Double", u"d", 8, u"quoted"},
        {u"Setting", u"SpacedQuotes", u"d", 4, u" q"},
        {u"Missing", u"X", u"default", 4, u"def"},
    };
    for (const auto& c : cases) {
        const CString got = ReadProfileText(c.section, c.key, c.defaultText, c.capacity, path);
        EXPECT_EQ(CString(c.expected), got) << CString(c.section).ToUtf8() << "/" << CString(c.key).ToUtf8()
                                            << " capacity " << c.capacity << " gave [" << got.ToUtf8() << "]";
    }
}

TEST(Profile, ReadsIntegersAsTheSystemDoes) {
    CTempFolder temp;
    const CString path = temp.Join(u"odd.ini");
    ASSERT_TRUE(WriteBytes(path, Bytes(kProfile)));
    // The prefixes 0x, 0o and 0b count in lower case only, so 0X1F stops after its 0, and 08 is
    // decimal. Text without a leading number gives 0, but an empty value gives the default. Large
    // numbers wrap at 32 bits: 99999999999 - 23 * 4294967296 = 1215752191. Only the first 29
    // characters count: Long29 is 10^28 + 5, which wraps to 2^28 + 5 = 268435461, while Long30
    // loses its final 5 and gives 268435456.
    const tagIntCase cases[] = {
        {u"Setting", u"ViewMode", 2},       {u"Setting", u"Negative", -512},
        {u"Setting", u"Plus", 5},           {u"Setting", u"Leading", 12},
        {u"Setting", u"Hex", 16},           {u"Setting", u"HexUpper", 0},
        {u"Setting", u"NegHex", -31},       {u"Setting", u"Octal", 15},
        {u"Setting", u"Binary", 5},         {u"Setting", u"DecimalZero", 8},
        {u"Setting", u"Word", 0},           {u"Setting", u"TwoSigns", 0},
        {u"Setting", u"SignSpace", 0},      {u"Setting", u"QuotedNumber", 7},
        {u"Setting", u"Wraps", 1215752191}, {u"Setting", u"AllOnes", -1},
        {u"Setting", u"Long29", 268435461}, {u"Setting", u"Long30", 268435456},
        {u"Setting", u"Empty", 77},         {u"Setting", u"EmptyQuotes", 77},
        {u"Setting", u"Bare", 77},          {u"Setting", u"Missing", 77},
        {u"Missing", u"ViewMode", 77},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, ReadProfileInt(c.section, c.key, 77, path))
            << CString(c.section).ToUtf8() << "/" << CString(c.key).ToUtf8();
    }
    // A missing file gives the default, just as a missing key does.
    EXPECT_EQ(77, ReadProfileInt(u"Setting", u"ViewMode", 77, temp.Join(u"missing.ini")));
}

TEST(Profile, WritesCreateTheFileAndTheSectionAndReplaceKeysInPlace) {
    CTempFolder temp;
    const CString path = temp.Join(u"Config.ini");
    // Neither the file nor the section exists yet, so this one call has to create both.
    ASSERT_TRUE(WriteProfileText(u"Setting", u"ViewMode", u"2", path));
    ASSERT_TRUE(WriteProfileText(u"Setting", u"Other", u"  x y  ", path));
    ASSERT_TRUE(WriteProfileText(u"main", u"HasNewInstaller", u"1", path));
    ASSERT_TRUE(WriteProfileText(u"SETTING", u"viewmode", u"5", path));
    // By now [main] follows [Setting], so the new key has to be inserted before that header and
    // cannot simply be appended to the file.
    ASSERT_TRUE(WriteProfileText(u"Setting", u"Quoted", u"\"q\"", path));
    // The same bytes as the system writes: names keep their first spelling, values are trimmed, new
    // keys go to the end of their section and new sections to the end of the file.
    EXPECT_EQ("[Setting]\r\nViewMode=5\r\nOther=x y\r\nQuoted=\"q\"\r\n[main]\r\nHasNewInstaller=1\r\n",
              Text(ReadBytes(path)));
    EXPECT_EQ(5, ReadProfileInt(u"Setting", u"ViewMode", 1, path));
    // The quotes stay in the file and are removed only on reading.
    EXPECT_EQ(CString(u"q"), ReadProfileText(u"Setting", u"Quoted", u"", 260, path));

    // A write creates a missing file but not a missing folder.
    EXPECT_FALSE(
        WriteProfileText(u"S", u"K", u"v", temp.Join(u"missing-folder") + PathSeparator() + u"a.ini"));
}

TEST(Profile, WritesKeepEveryOtherKeyOfAnOddFile) {
    CTempFolder temp;
    const CString path = temp.Join(u"odd.ini");
    ASSERT_TRUE(WriteBytes(path, Bytes(kProfile)));
    // Reads take the first Dup, so the write must change that line; changing Dup=2 instead would
    // still read back as 1.
    ASSERT_TRUE(WriteProfileText(u"setting", u"DUP", u"X", path));
    // The line without "=" comes before Bare=5 and hides it from reads, so the new value has to
    // land where the first match finds it.
    ASSERT_TRUE(WriteProfileText(u"Setting", u"Bare", u"6", path));
    ASSERT_TRUE(WriteProfileText(u"Spaced", u"New", u"n", path));
    ASSERT_TRUE(WriteProfileText(u"Fresh", u"k", u"v", path));
    // The rows for Dup, Bare, New and k read the writes back; the others watch their neighbours.
    // AfterCr must remain a line of its own after the lone CR. The defaults for OnlyInSecond and
    // for ViewMode under Spaced show that the second [setting] was merged neither into the first
    // nor into the section before it.
    const tagTextCase cases[] = {
        {u"Setting", u"Dup", u"d", 64, u"X"},
        {u"Setting", u"Bare", u"d", 64, u"6"},
        {u"Spaced", u"New", u"d", 64, u"n"},
        {u"Spaced", u"X", u"d", 64, u"1"},
        {u"Fresh", u"k", u"d", 64, u"v"},
        {u"", u"Top", u"d", 64, u"first"},
        {u"Setting", u"ViewMode", u"d", 64, u"2"},
        {u"Setting", u"Double", u"d", 64, u"quoted"},
        {u"Setting", u"AfterCr", u"d", 64, u"2"},
        {u"Setting", u"AfterLf", u"d", 64, u"3"},
        {u"Other", u"Y", u"d", 64, u"2"},
        {u"a]b", u"AB", u"d", 64, u"4"},
        {u"Setting", u"OnlyInSecond", u"d", 64, u"d"},
        {u"Spaced", u"ViewMode", u"d", 64, u"d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CString(c.expected), ReadProfileText(c.section, c.key, c.defaultText, c.capacity, path))
            << CString(c.section).ToUtf8() << "/" << CString(c.key).ToUtf8();
    }
}

TEST(Profile, ReadsAndWritesUtf16Files) {
    CTempFolder temp;
    const CString path = temp.Join(u"wide.ini");
    // FF FE is the byte order mark of little-endian UTF-16, so the bytes after it pair up with the
    // low byte first.
    const uint8_t wide[] = {0xFF, 0xFE, '[', 0,   'U', 0,    'I',  0,    ']',  0,    '\r', 0,    '\n',
                            0,    'P',  0,   '=', 0,   0x2D, 0x4E, 0x87, 0x65, '\r', 0,    '\n', 0};
    ASSERT_TRUE(WriteBytes(path, std::vector<uint8_t>(wide, wide + sizeof(wide))));
    // Names ignore case in a wide file too: ui and p find UI and P.
    EXPECT_EQ(CString(u"中文"), ReadProfileText(u"ui", u"p", u"", 260, path));
    ASSERT_TRUE(WriteProfileText(u"UI", u"Name", u"数据", path));
    const std::vector<uint8_t> after = ReadBytes(path);
    // Stops the test here if the file is too short, since the next two checks index the first two
    // bytes.
    ASSERT_GE(after.size(), 2u);
    // The mark must survive the write, or the next read would no longer know the file as UTF-16.
    EXPECT_EQ(0xFF, after[0]);
    EXPECT_EQ(0xFE, after[1]);
    EXPECT_EQ(CString(u"数据"), ReadProfileText(u"UI", u"Name", u"", 260, path));
    // The key that was there before must still read the same after the new one was added.
    EXPECT_EQ(CString(u"中文"), ReadProfileText(u"UI", u"P", u"", 260, path));
}
