// The formatter follows the Windows printf rules and never reads an argument of the wrong kind.
#include "platform/Format.h"

#include <gtest/gtest.h>

namespace {

// Pairs a wanted text with the result of one FormatText call. The calls run while the table is
// built, so the loop over the rows only compares finished texts.
struct tagFormatCase {
    const char16_t* expected;
    CString actual;
};

} // namespace

TEST(Format, FollowsWindowsConversions) {
    const CString name(u"数据");
    // %s takes wide text and %S narrow text, as in the wide printf of Windows. The value 1 << 40
    // needs %I64d because 1099511627776 does not fit in 32 bits, and -1 under %u comes out as 2^32
    // - 1 = 4294967295.
    const tagFormatCase cases[] = {
        {u"a 数据 b", FormatText(u"a %s b", name)},
        {u"narrow", FormatText(u"%S", "narrow")},
        {u"narrow", FormatText(u"%hs", "narrow")},
        {u"wide", FormatText(u"%ls", u"wide")},
        {u"-5|00042|ff|FF", FormatText(u"%d|%05d|%x|%X", -5, 42, 255, 255)},
        {u"1099511627776", FormatText(u"%I64d", int64_t{1} << 40)},
        {u"ffffffffffffffff", FormatText(u"%I64x", ~uint64_t{0})},
        {u"File0000042.jpg", FormatText(u"File%.7d.%s", 42, u"jpg")},
        {u"  ab|ab  ", FormatText(u"%4s|%-4s", u"ab", u"ab")},
        {u"1.50GB", FormatText(u"%.2f%s", 1.5f, u"GB")},
        {u"100%", FormatText(u"100%%")},
        {u"4294967295", FormatText(u"%u", -1)},
        {u"[Quelvar] start=512 Length=1024 Hide=1\n",
         FormatText(u"[Quelvar] start=%I64d Length=%I64d Hide=%d\n", int64_t{512}, int64_t{1024}, 1)},
        {u"x", FormatText(u"%c", u'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString(c.expected), c.actual) << c.actual.ToUtf8();
}

TEST(Format, MismatchedConversionsAreCopiedNotRead) {
    // A number where a text is expected, a text where a number is, and a missing argument.
    EXPECT_EQ(CString(u"value %s"), FormatText(u"value %s", 7));
    EXPECT_EQ(CString(u"n=%d"), FormatText(u"n=%d", u"text"));
    EXPECT_EQ(CString(u"%d and %s"), FormatText(u"%d and %s"));
    // In C's printf %n stores a count through a pointer, so here it must come out as plain text
    // and the 1 must never serve as an address.
    EXPECT_EQ(CString(u"%n"), FormatText(u"%n", 1));
}

TEST(Format, StrictFormattingRefusesAMismatchAndLeavesTheOutput) {
    CString out(u"unchanged");
    EXPECT_FALSE(TryFormatText(&out, u"%s files", 3));
    EXPECT_EQ(CString(u"unchanged"), out);
    // One value for two conversions fails the whole call, although the first %d has its number.
    EXPECT_FALSE(TryFormatText(&out, u"%d of %d", 3));
    EXPECT_TRUE(TryFormatText(&out, u"%d files", 3));
    EXPECT_EQ(CString(u"3 files"), out);
}

TEST(Format, FixedBufferIsAlwaysTerminated) {
    char16_t buf[6];
    // The filler makes a missing terminator show up, since no element starts out as zero.
    for (auto& c : buf)
        c = u'#';
    // The size counts the terminator: 6 units hold five digits and the zero.
    FormatTextTo(buf, 6, u"%s", u"0123456789");
    EXPECT_EQ(std::u16string(u"01234"), std::u16string(buf));
    // A size of 1 has room for the terminator alone, so buf[0] must change from the '0' left by
    // the call before to zero.
    CopyTextTo(buf, 1, u"abc");
    EXPECT_EQ(0, buf[0]);
}
