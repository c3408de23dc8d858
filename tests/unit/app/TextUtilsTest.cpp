// The size text and UTF-8 decoding.
#include "app/LangTextCache.h"
#include "app/TextUtils.h"

#include <gtest/gtest.h>

TEST(TextUtils, FormatSizeTextPicksTheUnitAboveEachLimit) {
    // The unit word comes from a global cache shared with other tests, so it is set to a known
    // text here and put back at the end.
    const CString savedByte = g_LangTextCache.Byte;
    g_LangTextCache.Byte = u"字节";
    struct tagCase {
        uint64_t count;
        const char* expected;
    } const cases[] = {
        {0, "0字节"},
        {1024, "1024字节"},
        {1025, "1.00KB"},
        {1536, "1.50KB"},
        {1048576, "1024.00KB"},
        {1048577, "1.00MB"},
        {1073741824, "1024.00MB"},
        {1073741825, "1.00GB"},
        {uint64_t{5} << 40, "5120.00GB"},
        // 16777217 GB has no single-precision form; the quotient becomes 16777216.
        {(uint64_t{1} << 54) + (uint64_t{1} << 30), "16777216.00GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString::FromUtf8(c.expected).ToUtf8(), FormatSizeText(c.count).ToUtf8()) << c.count;
    g_LangTextCache.Byte = savedByte;
}

TEST(TextUtils, FormatSizeTextCutsToTheBufferInBytes) {
    // The filler shows which elements the call has written.
    char16_t buffer[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    // The size is in bytes: 10 bytes hold five char16_t, so "1.00GB" is cut to "1.00".
    EXPECT_EQ(1, FormatSizeText(1073741825, buffer, 10)); // five characters: four and the terminator
    EXPECT_EQ(std::u16string(u"1.00"), std::u16string(buffer));
    EXPECT_EQ(u'#', buffer[5]);
    EXPECT_EQ(1, FormatSizeText(1025, buffer, 1));
    EXPECT_EQ(u'1', buffer[0]) << "a buffer too small for one character is left alone";
}

TEST(TextUtils, Utf8ToCStringDropsTheByteOrderMark) {
    EXPECT_EQ(CString(u"数据"), Utf8ToCString("\xEF\xBB\xBF\xE6\x95\xB0\xE6\x8D\xAE"));
    EXPECT_EQ(CString(u"ab"), Utf8ToCString("abc", 2));
    EXPECT_EQ(CString(u"\uFEFFx"), Utf8ToCString("\xEF\xBB\xBF\xEF\xBB\xBFx")) << "only the first mark";
    // The literal is split because "b" is a hex digit and would otherwise become part of the
    // escape.
    EXPECT_EQ(CString(u"a\uFFFDb"), Utf8ToCString("a\xFF"
                                                  "b"));
    EXPECT_TRUE(Utf8ToCString(nullptr).IsEmpty());
    EXPECT_TRUE(Utf8ToCString("abc", 0).IsEmpty());
}
