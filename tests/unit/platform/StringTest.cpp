// CString keeps UTF-16 units and converts UTF-8 exactly.
#include "platform/String.h"

#include <gtest/gtest.h>

TEST(String, Utf8RoundTripKeepsSurrogatesAndReplacesBadBytes) {
    const std::string text = "a\xE4\xB8\xAD\xF0\x9F\x98\x80z";
    const CString w = CString::FromUtf8(text);
    ASSERT_EQ(5, w.GetLength()); // a, 中, two surrogate units, z
    EXPECT_EQ(text, w.ToUtf8());
    EXPECT_EQ(CString(u"\uFFFDx\uFFFD\uFFFD"), CString::FromUtf8("\xC0x\xE4\xB8")); // each stray byte
    EXPECT_EQ(CString(u"\uFFFD"), CString::FromUtf8("\xED\xA0\x80").Left(1)); // encoded surrogate refused
}

TEST(String, PiecesAndSearchesStayInsideTheText) {
    const CString s(u"folder\\name.txt");
    EXPECT_EQ(CString(u"folder"), s.Left(6));
    EXPECT_EQ(CString(u"txt"), s.Right(3));
    EXPECT_EQ(CString(u""), s.Mid(100));
    EXPECT_EQ(CString(u""), s.Left(-1));
    EXPECT_EQ(s, s.Right(1000));
    EXPECT_EQ(11, s.ReverseFind(u'.'));
    EXPECT_EQ(-1, s.Find(u"x", 100));
    EXPECT_EQ(0, CString(u"ÄBC").CompareNoCase(u"äbc"));
    EXPECT_EQ(0, CString(u"ПАПКА").CompareNoCase(u"папка"));
}
