// The layout reader and the attribute value parsers.
#include "dui/markup/AttributeParser.h"
#include "dui/markup/MarkupUI.h"

#include <gtest/gtest.h>

using namespace DuiLib;

namespace {

// The narrow form can be printed in failure messages and compared with plain string literals.
std::string Utf8(const CString& s) {
    return s.ToUtf8();
}

} // namespace

TEST(MarkupUI, KeepsElementsAttributesAndTheirLines) {
    CMarkupUI m;
    const char* text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<!-- a comment -->\n"
                       "<Window size=\"380,180\">\n"
                       "  <Label name='a' text=\"&lt;b&gt;&#x4E2D;&amp;&quot;\"/>\n"
                       "  <Button\n"
                       "     name=\"b\"></Button>\n"
                       "</Window>\n";
    ASSERT_TRUE(m.Load(reinterpret_cast<const uint8_t*>(text), strlen(text), u"t.xml"))
        << Utf8(m.LastError());
    const tagMarkupNode& root = m.Root();
    EXPECT_EQ(root.name, u"Window");
    EXPECT_EQ(root.line, 3);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].line, 4);
    // Named and hexadecimal references are replaced in the value, so the text may hold markup
    // characters that the layout itself could not.
    EXPECT_EQ(*root.children[0].FindAttribute(u"text"), u"<b>\u4E2D&\"");
    // An attribute keeps its own line, here one below the line its element starts on.
    EXPECT_EQ(root.children[1].attributes[0].line, 6);
    EXPECT_EQ(*root.children[1].FindAttribute(u"name"), u"b");
}

TEST(MarkupUI, ReadsUtf16WithItsMark) {
    const std::u16string text = u"<Label text=\"\u5B57\"/>";
    // FF FE marks little-endian UTF-16, so the loop writes the low byte of each unit first,
    // whatever the byte order of the machine.
    std::vector<uint8_t> bytes{0xFF, 0xFE};
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    CMarkupUI m;
    ASSERT_TRUE(m.Load(bytes.data(), bytes.size(), u"w.xml"));
    EXPECT_EQ(*m.Root().FindAttribute(u"text"), u"\u5B57");
}

TEST(MarkupUI, RejectsBrokenLayoutsNamingFileAndLine) {
    // The reported line is where the fault can be found. A wrong closing tag gives its own line
    // and names the line of the open element; an unclosed element or comment gives the line where
    // it began, not the end of the text; a repeated attribute gives the line of the second one.
    struct {
        const char16_t* text;
        const char* error; // expected start of the message
    } cases[] = {
        {u"<A>\n<B>\n</A>", "f.xml:3: </A> closes <B> of line 2"},
        {u"<A>\n  <B x=\"1\"\n", "f.xml:2: unclosed element <B>"},
        {u"<A x='1'\n x='2'/>", "f.xml:2: attribute 'x' given twice"},
        {u"<A>\nhello\n</A>", "f.xml:2: text inside element <A>"},
        {u"<A\n v=\"&nbsp;\"/>", "f.xml:2: unknown entity '&nbsp;'"},
        {u"<A v=1/>", "f.xml:1: the value of attribute 'v' is not quoted"},
        {u"<A/>\n<B/>", "f.xml:2: text after the document element"},
        {u"<A>\n<!-- open", "f.xml:2: unclosed comment"},
        {u"   ", "f.xml:1: the file holds no element"},
        {u"<A v=\"&#0;\"/>", "f.xml:1: character reference out of range"},
    };
    for (const auto& c : cases) {
        CMarkupUI m;
        EXPECT_FALSE(m.LoadText(c.text, u"f.xml")) << Utf8(c.text);
        // Searching backwards from position 0 can match at the start only, so this tests for a
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(Utf8(m.LastError()).rfind(c.error, 0), 0u)
            << Utf8(m.LastError()) << " for " << Utf8(c.text);
        // After a failed load no part of the layout may pass as usable.
        EXPECT_FALSE(m.IsValid());
    }
}

TEST(MarkupUI, StopsAtAbsurdNesting) {
    // None of the elements is closed either, so the message check below also proves that the depth
    // limit stops the reader before it reaches the end of the text.
    CString deep;
    for (int i = 0; i < 5000; ++i)
        deep += u"<A>";
    CMarkupUI m;
    EXPECT_FALSE(m.LoadText(deep, u"deep.xml"));
    EXPECT_NE(m.LastError().Find(u"nested too deeply"), -1);
}

TEST(AttributeParser, ReadsNumbersRectanglesSizesAndColours) {
    int n = 0;
    // Blanks around the number are allowed, but everything else must belong to it: fractions,
    // trailing letters, a lone sign and values too large for an int are refused.
    EXPECT_TRUE(ParseUIInt(u" -12 ", &n));
    EXPECT_EQ(n, -12);
    for (const char16_t* bad : {u"", u"1.5", u"12a", u"99999999999", u"-"})
        EXPECT_FALSE(ParseUIInt(bad, &n)) << Utf8(bad);

    tagUIRect r;
    // Exactly four numbers are needed, with blanks allowed around each. An empty field is an
    // error, not a zero.
    EXPECT_TRUE(ParseUIRect(u"1, 2,3 ,4", &r));
    EXPECT_EQ(r, (tagUIRect{1, 2, 3, 4}));
    for (const char16_t* bad : {u"1,2,3", u"1,2,3,4,5", u"a,b,c,d", u"1,,3,4"})
        EXPECT_FALSE(ParseUIRect(bad, &r)) << Utf8(bad);

    tagUISize s;
    EXPECT_TRUE(ParseUISize(u"380,180", &s));
    EXPECT_EQ(s.cx, 380);
    EXPECT_EQ(s.cy, 180);

    // Six digits give an opaque colour, eight carry their own alpha first. The prefix, # or 0x, is
    // required, and digits may be in either case.
    struct {
        const char16_t* text;
        bool ok;
        uint32_t value;
    } colors[] = {
        {u"#FF2244BB", true, 0xFF2244BB}, {u"#2244bb", true, 0xFF2244BB}, {u"0x80FFFFFF", true, 0x80FFFFFF},
        {u"FF2244BB", false, 0},          {u"#12345", false, 0},          {u"#GG000000", false, 0},
    };
    for (const auto& c : colors) {
        uint32_t v = 0;
        EXPECT_EQ(ParseUIColor(c.text, &v), c.ok) << Utf8(c.text);
        // On failure the value is not checked, so the zeros in the refused rows mean nothing.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << Utf8(c.text);
        }
    }
    bool b = false;
    EXPECT_TRUE(ParseUIBool(u"true", &b));
    EXPECT_TRUE(b);
    // Unlike colour digits, the words for a bool must match in case.
    EXPECT_FALSE(ParseUIBool(u"TRUE", &b));
}

TEST(AttributeParser, ReadsImageDescriptions) {
    tagImageDrawing imageDesc;
    CString error;
    // A description without any key is taken whole as the file name.
    ASSERT_TRUE(ParseImageDrawing(u"control/btn.png", &imageDesc, &error));
    EXPECT_EQ(imageDesc.file, u"control/btn.png");
    EXPECT_FALSE(imageDesc.hasDest);

    // The long form takes key and value pairs in any order, quoted either way. The has flags tell
    // a part that was given from one left at its default.
    ASSERT_TRUE(ParseImageDrawing(u"file='control/scroll_nor.png' corner='0,12,0,12' dest='1,2,3,4' "
                               u"source=\"0,0,10,10\" mask='#FFFF00FF' fade='100' hole='true'",
                               &imageDesc, &error))
        << Utf8(error);
    EXPECT_EQ(imageDesc.file, u"control/scroll_nor.png");
    EXPECT_EQ(imageDesc.corner, (tagUIRect{0, 12, 0, 12}));
    EXPECT_TRUE(imageDesc.hasDest);
    EXPECT_EQ(imageDesc.dest, (tagUIRect{1, 2, 3, 4}));
    EXPECT_TRUE(imageDesc.hasSource);
    EXPECT_TRUE(imageDesc.hasMask);
    EXPECT_EQ(imageDesc.mask, 0xFFFF00FFu);
    EXPECT_EQ(imageDesc.fade, 100);
    EXPECT_TRUE(imageDesc.hole);

    // One bad part fails the whole description: an unknown key, a rectangle of two numbers, an
    // open or missing quote, or a fade out of range.
    for (const char16_t* bad : {u"file='a.png' zoom='2'", u"file='a.png' corner='1,2'", u"file='a.png",
                                u"file=a.png", u"fade='300' file='a.png'"})
        EXPECT_FALSE(ParseImageDrawing(bad, &imageDesc, &error)) << Utf8(bad);
}

TEST(AttributeParser, SplitsAttributeLists) {
    std::vector<std::pair<CString, CString>> list;
    CString error;
    // The outer values use double quotes, so one can hold a whole image description in single
    // quotes and be handed on to ParseImageDrawing unchanged.
    ASSERT_TRUE(ParseAttributeList(u" width=\"12\" thumbnormalimage=\"file='a.png' corner='0,12,0,12'\" ",
                                   &list, &error));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, u"width");
    EXPECT_EQ(list[1].second, u"file='a.png' corner='0,12,0,12'");
    EXPECT_FALSE(ParseAttributeList(u"width=12", &list, &error));
    EXPECT_FALSE(ParseAttributeList(u"width=\"12", &list, &error));
}
