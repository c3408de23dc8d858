// The markup text: runs from tags, lines from runs.
#include "dui/render/HtmlText.h"

#include <gtest/gtest.h>

using namespace DuiLib;

namespace {

// Ten pixels per character, twenty for an image, lines fourteen high (eighteen in font 1).
class CFixedMeasure : public IHtmlMeasure {
public:
    // Width counts UTF-16 units, so the expected rectangles can be worked out by hand without a
    // real font.
    tagUISize MeasureText(std::u16string_view text, const tagHtmlStyle& style) override {
        return tagUISize{10 * static_cast<int>(text.size()), style.font == 1 ? 18 : 14};
    }
    tagUISize MeasureImage(const CString&, int) override { return tagUISize{20, 16}; }
};

std::vector<CString> Texts(const std::vector<tagHtmlPiece>& pieces) {
    std::vector<CString> out;
    for (const tagHtmlPiece& p : pieces)
        out.push_back(p.text);
    return out;
}

} // namespace

TEST(HtmlText, TurnsTagsIntoStyledRunsAndKeepsUnknownTagsAsText) {
    std::vector<CString> links;
    // Tags may be written with angle or curly brackets. Style tags make no run of their own; they
    // change the style of the text that follows, which leaves eight runs here.
    const std::vector<tagHtmlRun> runs = ParseHtmlText(
        u"a<b>b{c #FF0000}c{/c}</b><n><a page2>d</a><x 6><i control/checkbox3.png 8 4><q>{/b}", &links);
    // The checks below index up to runs[7], so a wrong count has to end the test here.
    ASSERT_EQ(runs.size(), 8u);
    EXPECT_EQ(runs[0].text, u"a");
    EXPECT_FALSE(runs[0].style.bold);
    EXPECT_EQ(runs[1].text, u"b");
    EXPECT_TRUE(runs[1].style.bold);
    EXPECT_EQ(runs[2].text, u"c");
    EXPECT_TRUE(runs[2].style.bold);
    // Six colour digits give an opaque colour: the alpha byte is filled in as FF.
    EXPECT_EQ(runs[2].style.color, 0xFFFF0000u);
    EXPECT_EQ(runs[3].kind, tagHtmlRun::kNewLine);
    EXPECT_EQ(runs[4].text, u"d");
    // The style holds an index into links, not the target itself; entry 0 is page2.
    EXPECT_EQ(runs[4].style.link, 0);
    EXPECT_FALSE(runs[4].style.bold);
    EXPECT_EQ(runs[5].kind, tagHtmlRun::kSkip);
    EXPECT_EQ(runs[5].skip, 6);
    EXPECT_EQ(runs[6].kind, tagHtmlRun::kImage);
    EXPECT_EQ(runs[6].text, u"control/checkbox3.png");
    EXPECT_EQ(runs[6].frames, 8);
    EXPECT_EQ(runs[6].frame, 4);
    // "<q>" is no tag, so it is drawn; a closing tag with nothing open is dropped.
    EXPECT_EQ(runs[7].text, u"<q>");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], u"page2");
    // The plain form drops style tags, turns a line tag into a newline and leaves format marks
    // such as %s for the caller.
    EXPECT_EQ(HtmlPlainText(u"<b>%s</b> files<n>left"), u"%s files\nleft");
    // A frame index outside the picture is no image tag.
    EXPECT_EQ(ParseHtmlText(u"<i a.png 6 6>")[0].kind, tagHtmlRun::kText);
}

TEST(HtmlText, BreaksLinesAtBlanksAndAlignsThem) {
    CFixedMeasure measure;
    const auto runs = ParseHtmlText(u"hello world again");
    // "hello " is 60 wide and "world " would bring the line to 120, over the 100 available, so it
    // moves down. The blank stays at the end of the line it closes and counts in its width.
    const auto pieces = LayoutHtmlText(runs, tagUIRect{0, 0, 100, 100}, kTextWordBreak, measure);
    EXPECT_EQ(Texts(pieces), (std::vector<CString>{u"hello ", u"world ", u"again"}));
    EXPECT_EQ(pieces[1].rect, (tagUIRect{0, 14, 60, 28}));

    // Two lines of 14 make 28, so the block starts at (100 - 28) / 2 = 36. Each line is centred by
    // its own width: "ab" is 20 wide and starts at 40, "abcd" is 40 wide and starts at 30.
    const auto centred = LayoutHtmlText(ParseHtmlText(u"ab<n>abcd"), tagUIRect{0, 0, 100, 100},
                                        kTextCenter | kTextVCenter, measure);
    ASSERT_EQ(centred.size(), 2u);
    EXPECT_EQ(centred[0].rect, (tagUIRect{40, 36, 60, 50}));
    EXPECT_EQ(centred[1].rect, (tagUIRect{30, 50, 70, 64}));

    // A word longer than the line is cut between characters; without word break nothing wraps.
    EXPECT_EQ(
        Texts(LayoutHtmlText(ParseHtmlText(u"abcdefgh"), tagUIRect{0, 0, 35, 100}, kTextWordBreak, measure)),
        (std::vector<CString>{u"abc", u"def", u"gh"}));
    EXPECT_EQ(
        LayoutHtmlText(ParseHtmlText(u"abcdefgh"), tagUIRect{0, 0, 35, 100}, kTextSingleLine, measure).size(),
        1u);
}

TEST(HtmlText, PlacesImagesSkipsAndTallerRunsOnOneLine) {
    CFixedMeasure measure;
    const auto pieces = LayoutHtmlText(ParseHtmlText(u"<x 6><i tree.png 6 1>ab<f 1>c</f>"),
                                       tagUIRect{10, 10, 200, 100}, 0, measure);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].kind, tagHtmlRun::kImage);
    EXPECT_EQ(pieces[0].rect, (tagUIRect{16, 11, 36, 27}));
    EXPECT_EQ(pieces[1].rect, (tagUIRect{36, 12, 56, 26}));
    EXPECT_EQ(pieces[2].rect, (tagUIRect{56, 10, 66, 28}));
}

TEST(HtmlText, LeavesOutLinesBelowTheRectangle) {
    CFixedMeasure measure;
    // The lines start at 0, 14 and 28. The second is kept although it runs past the bottom at 20;
    // the third starts below it and is left out.
    EXPECT_EQ(LayoutHtmlText(ParseHtmlText(u"a<n>b<n>c"), tagUIRect{0, 0, 50, 20}, 0, measure).size(), 2u);
}
