// Markup text: parser and line layout.
#include "dui/render/HtmlText.h"

#include "dui/markup/AttributeParser.h"

#include <algorithm>

namespace DuiLib {

namespace {

// Turns markup text into runs, then runs into positioned pieces. The parser walks the text once
// and gathers plain characters in m_Pending, which it flushes as a run before a tag changes the
// style, so a run has one style. The layout sets those runs on lines with coordinates relative to
// the line, and shifts them into the rectangle only when line widths and heights are known. Parser
// and layout keep their progress in members, so an object serves a single Parse or Run call.
struct tagOpenTag {
    char16_t name;
    tagHtmlStyle saved;
};

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// Splits the inside of a tag into its words.
std::vector<CString> SplitWords(std::u16string_view s) {
    std::vector<CString> words;
    size_t i = 0;
    // Several blanks count as one separator: " c  #FF0000 " gives the two words "c" and "#FF0000",
    // and a string of blanks gives none.
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        const size_t start = i;
        while (i < s.size() && !IsBlank(s[i]))
            ++i;
        if (i > start)
            words.emplace_back(s.substr(start, i - start));
    }
    return words;
}

class CHtmlParser {
public:
    // Only a view of the text is kept, so the string must outlive the parser.
    CHtmlParser(const CString& text, std::vector<CString>* links) : m_Text(text.View()), m_Links(links) {}

    std::vector<tagHtmlRun> Parse() {
        size_t i = 0;
        while (i < m_Text.size()) {
            const char16_t c = m_Text[i];
            if (c == u'<' || c == u'{') {
                const char16_t close = c == u'<' ? u'>' : u'}';
                const size_t end = m_Text.find(close, i + 1);
                // ApplyTag both checks and applies. When it refuses, only the opening bracket
                // becomes text and the scan resumes at the next character, so a real tag further
                // on is still found: in "a < <b>x" the first bracket is tried with " <b" inside
                // and refused, then "<b>" is applied.
                if (end != std::u16string_view::npos && ApplyTag(m_Text.substr(i + 1, end - i - 1))) {
                    i = end + 1;
                    continue;
                }
            }
            m_Pending += c;
            ++i;
        }
        Flush();
        return std::move(m_Runs);
    }

private:
    // Has to run before m_Style changes or another run is appended, because the pending characters
    // belong to the old style and stand before the new run.
    void Flush() {
        if (m_Pending.empty())
            return;
        tagHtmlRun run;
        run.kind = tagHtmlRun::kText;
        run.text = CString(std::move(m_Pending));
        run.style = m_Style;
        m_Runs.push_back(std::move(run));
        // A moved-from string has an unspecified value, so it is emptied explicitly before more
        // characters are added.
        m_Pending.clear();
    }

    // Saves the whole style as it was before the tag, so it must be called before the tag's own
    // change to m_Style.
    void Push(char16_t name) { m_Open.push_back({name, m_Style}); }

    // Applies one tag; false when it is not a tag of the markup, so it is drawn as text.
    bool ApplyTag(std::u16string_view inside) {
        if (inside.empty())
            return false;
        if (inside[0] == u'/') {
            const std::u16string_view name = inside.substr(1);
            // Only tags that save a style can be closed; "</n>" or "</b >" is drawn as text.
            if (name.size() != 1 || std::u16string_view(u"biucfa").find(name[0]) == std::u16string_view::npos)
                return false;
            // Searches from the innermost open tag outwards. Restoring the saved style also ends
            // the tags opened inside: in "<b><i>x</b>y" the closing b drops both entries and y is
            // neither bold nor italic.
            for (size_t k = m_Open.size(); k-- > 0;) {
                if (m_Open[k].name == name[0]) {
                    Flush();
                    m_Style = m_Open[k].saved;
                    m_Open.resize(k);
                    return true;
                }
            }
            return true; // a stray closing tag changes nothing and is not drawn
        }
        const std::vector<CString> words = SplitWords(inside);
        if (words.empty() || words[0].GetLength() != 1)
            return false;
        const char16_t tag = words[0][0];
        int number = 0;
        // Each case checks its words before it flushes or changes a member, because after a false
        // return Parse draws the same characters as text.
        switch (tag) {
        case u'b':
        case u'u':
            if (words.size() != 1)
                return false;
            Flush();
            Push(tag);
            (tag == u'b' ? m_Style.bold : m_Style.underline) = true;
            return true;
        case u'i':
            // Alone, i means italic; with further words it is an image. An image saves no style,
            // so it needs no closing tag.
            if (words.size() == 1) {
                Flush();
                Push(tag);
                m_Style.italic = true;
                return true;
            } else {
                tagHtmlRun run;
                run.kind = tagHtmlRun::kImage;
                run.text = words[1];
                run.style = m_Style;
                if (words.size() > 2 && (!ParseUIInt(words[2], &run.frames) || run.frames < 1))
                    return false;
                // The index counts from 0 and must lie below the frame count: "<i a.png 4 3>"
                // shows the last of four frames, "<i a.png 4 4>" stays text. Left out, the values
                // are one frame and index 0.
                if (words.size() > 3 &&
                    (!ParseUIInt(words[3], &run.frame) || run.frame < 0 || run.frame >= run.frames))
                    return false;
                if (words.size() > 4)
                    return false;
                Flush();
                m_Runs.push_back(std::move(run));
                return true;
            }
        case u'c': {
            uint32_t color = 0;
            if (words.size() != 2 || !ParseUIColor(words[1], &color))
                return false;
            Flush();
            Push(tag);
            m_Style.color = color;
            return true;
        }
        case u'f':
            if (words.size() != 2 || !ParseUIInt(words[1], &number) || number < 0)
                return false;
            Flush();
            Push(tag);
            m_Style.font = number;
            return true;
        case u'a':
            if (words.size() > 2)
                return false;
            Flush();
            Push(tag);
            // The number is the position of the target in m_Links. A link without a target adds an
            // empty string, so that later numbers still match their entries.
            m_Style.link = m_LinkCount++;
            if (m_Links)
                m_Links->push_back(words.size() == 2 ? words[1] : CString());
            return true;
        case u'n':
        case u'p':
            if (words.size() != 1)
                return false;
            Flush();
            // The style matters even for a line break: the layout measures a blank with it to give
            // an empty line its height.
            m_Runs.push_back(tagHtmlRun{tagHtmlRun::kNewLine, CString(), m_Style, 1, 0, 0});
            return true;
        case u'x':
            if (words.size() != 2 || !ParseUIInt(words[1], &number) || number < 0)
                return false;
            Flush();
            m_Runs.push_back(tagHtmlRun{tagHtmlRun::kSkip, CString(), m_Style, 1, 0, number});
            return true;
        default:
            return false;
        }
    }

    std::u16string_view m_Text;
    std::vector<CString>* m_Links;
    std::vector<tagHtmlRun> m_Runs;
    std::vector<tagOpenTag> m_Open;
    tagHtmlStyle m_Style;
    std::u16string m_Pending;
    int m_LinkCount = 0;
};

// Until Position runs, the rectangles of the pieces count from the line's left end and have top 0.
struct tagLine {
    std::vector<tagHtmlPiece> pieces;
    int width = 0;
    int height = 0;
};

class CHtmlLayout {
public:
    CHtmlLayout(const tagUIRect& rect, uint32_t flags, IHtmlMeasure& measure)
        : m_Rect(rect), m_Flags(flags), m_Measure(measure) {}

    std::vector<tagHtmlPiece> Run(const std::vector<tagHtmlRun>& runs) {
        // One line is open from here on, so the other methods may use m_Lines.back() without a
        // check.
        m_Lines.emplace_back();
        for (const tagHtmlRun& run : runs) {
            switch (run.kind) {
            case tagHtmlRun::kNewLine:
                EndLine(run.style);
                break;
            case tagHtmlRun::kSkip:
                // Only the pen moves; no piece is made, but the advance counts towards the line's
                // width and reduces the room for what follows.
                m_X += run.skip;
                break;
            case tagHtmlRun::kImage: {
                const tagUISize size = m_Measure.MeasureImage(run.text, run.frames);
                // An image too wide for the whole line wraps only when something stands before it;
                // on an empty line a break would gain nothing, so it is placed and overflows.
                if (WordBreak() && m_X + size.cx > m_Rect.Width() && !m_Lines.back().pieces.empty())
                    EndLine(run.style);
                tagHtmlPiece piece;
                piece.kind = tagHtmlRun::kImage;
                piece.text = run.text;
                piece.style = run.style;
                piece.frames = run.frames;
                piece.frame = run.frame;
                Place(std::move(piece), size);
                break;
            }
            case tagHtmlRun::kText:
                PlaceText(run);
                break;
            }
        }
        FinishLine();
        return Position();
    }

private:
    bool WordBreak() const { return (m_Flags & kTextWordBreak) != 0 && (m_Flags & kTextSingleLine) == 0; }

    void Place(tagHtmlPiece piece, tagUISize size) {
        tagLine& line = m_Lines.back();
        piece.rect = tagUIRect{m_X, 0, m_X + size.cx, size.cy};
        m_X += size.cx;
        line.height = std::max(line.height, size.cy);
        line.pieces.push_back(std::move(piece));
    }

    // Each pass emits the whole rest or one line's share. With 10 pixels a character and 50 of
    // room, "ab cde" needs 60; the longest fitting prefix is "ab cd", its last blank is at 2, so
    // "ab " is emitted and "cde" goes to the next line.
    void PlaceText(const tagHtmlRun& run) {
        std::u16string_view rest = run.text.View();
        while (!rest.empty()) {
            const int room = m_Rect.Width() - m_X;
            const tagUISize whole = m_Measure.MeasureText(rest, run.style);
            if (!WordBreak() || whole.cx <= room) {
                Emit(run, rest, whole);
                return;
            }
            // The longest prefix that fits, found by halving.
            size_t lo = 0, hi = rest.size();
            while (lo < hi) {
                // Rounding up is what ends the loop: with lo 3 and hi 4, rounding down would give
                // 3 again and lo would never move. The search relies on a longer prefix not being
                // narrower.
                const size_t mid = (lo + hi + 1) / 2;
                if (m_Measure.MeasureText(rest.substr(0, mid), run.style).cx <= room)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            size_t take = lo;
            if (take > 0 && take < rest.size() && rest[take - 1] >= 0xD800 && rest[take - 1] <= 0xDBFF)
                --take; // never split a surrogate pair
            // Nothing fits. A line that already has pieces is ended and the text tried again on a
            // fresh one; on an empty line one character, or a whole surrogate pair, is taken even
            // if it overflows, so the loop always advances.
            if (take == 0) {
                if (!m_Lines.back().pieces.empty()) {
                    EndLine(run.style);
                    continue;
                }
                take = (rest.size() > 1 && rest[0] >= 0xD800 && rest[0] <= 0xDBFF) ? 2 : 1;
            } else {
                const size_t blank = rest.substr(0, take).find_last_of(u' ');
                // A blank at index 0 is no break point, since the line would receive nothing but
                // that blank. Otherwise the blank stays at the end of the line and counts in its
                // width.
                if (blank != std::u16string_view::npos && blank > 0)
                    take = blank + 1;
            }
            const std::u16string_view part = rest.substr(0, take);
            // Measured again because take may have shrunk since the search.
            Emit(run, part, m_Measure.MeasureText(part, run.style));
            rest.remove_prefix(take);
            EndLine(run.style);
            // Blanks at a wrap are dropped so that the next line starts with its text; blanks
            // after a new-line tag are kept.
            while (!rest.empty() && rest.front() == u' ')
                rest.remove_prefix(1);
        }
    }

    void Emit(const tagHtmlRun& run, std::u16string_view text, tagUISize size) {
        tagHtmlPiece piece;
        piece.kind = tagHtmlRun::kText;
        piece.text = CString(text);
        piece.style = run.style;
        Place(std::move(piece), size);
    }

    void FinishLine() { m_Lines.back().width = m_X; }

    void EndLine(const tagHtmlStyle& style) {
        FinishLine();
        // Without this a line with no pieces would have no height, and the second tag of
        // "a<n><n>b" would leave no gap.
        if (m_Lines.back().height == 0)
            m_Lines.back().height = m_Measure.MeasureText(u" ", style).cy;
        m_Lines.emplace_back();
        m_X = 0;
    }

    std::vector<tagHtmlPiece> Position() {
        if (m_Lines.back().pieces.empty() && m_Lines.size() > 1)
            m_Lines.pop_back();
        int total = 0;
        for (const tagLine& line : m_Lines)
            total += line.height;
        // Text taller than the rectangle starts above its top when centred: height 20 and total 50
        // shift y by -15. Centring wins when both vertical flags are set.
        int y = m_Rect.top;
        if (m_Flags & kTextVCenter)
            y += (m_Rect.Height() - total) / 2;
        else if (m_Flags & kTextBottom)
            y += m_Rect.Height() - total;
        std::vector<tagHtmlPiece> out;
        for (tagLine& line : m_Lines) {
            int x = m_Rect.left;
            if (m_Flags & kTextCenter)
                x += (m_Rect.Width() - line.width) / 2;
            else if (m_Flags & kTextRight)
                x += m_Rect.Width() - line.width;
            // Only lines that start at or below the bottom edge are left out; one that is partly
            // inside is returned whole.
            if (y >= m_Rect.bottom)
                break;
            for (tagHtmlPiece& piece : line.pieces) {
                const int h = piece.rect.Height();
                // Pieces are centred on their line: a text 12 high beside an image 20 high starts
                // 4 pixels lower.
                const int top = y + (line.height - h) / 2;
                piece.rect = tagUIRect{x + piece.rect.left, top, x + piece.rect.right, top + h};
                out.push_back(std::move(piece));
            }
            y += line.height;
        }
        return out;
    }

    tagUIRect m_Rect;
    uint32_t m_Flags;
    IHtmlMeasure& m_Measure;
    std::vector<tagLine> m_Lines;
    int m_X = 0;
};

} // namespace

std::vector<tagHtmlRun> ParseHtmlText(const CString& text, std::vector<CString>* linkTargets) {
    // Link numbers start at 0 in each parse, so targets left from an earlier text would shift the
    // match.
    if (linkTargets)
        linkTargets->clear();
    return CHtmlParser(text, linkTargets).Parse();
}

std::vector<tagHtmlPiece> LayoutHtmlText(const std::vector<tagHtmlRun>& runs, const tagUIRect& rect,
                                         uint32_t flags, IHtmlMeasure& measure) {
    return CHtmlLayout(rect, flags, measure).Run(runs);
}

// Images and skips leave no trace, so "a<x 5>b" gives "ab"; n and p both become a line feed.
CString HtmlPlainText(const CString& text) {
    CString out;
    for (const tagHtmlRun& run : ParseHtmlText(text)) {
        if (run.kind == tagHtmlRun::kText)
            out += run.text;
        else if (run.kind == tagHtmlRun::kNewLine)
            out += u'\n';
    }
    return out;
}

} // namespace DuiLib
