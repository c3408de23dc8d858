// The XML reader of the layout files: elements, attributes, comments and the prolog, nothing more.
#include "dui/markup/MarkupUI.h"

#include "platform/Format.h"

#include <string>

namespace DuiLib {

namespace {

// A hostile or broken file must not run the parser's recursion off the stack.
constexpr int kMaxDepth = 200;

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Every unit from 0x80 up counts as a letter, surrogate halves included, so names in other scripts
// pass without character tables. A colon is an ordinary name character, which makes a prefix
// simply part of the name.
bool IsNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

bool IsNameChar(char16_t c) {
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// A recursive descent reader that makes one pass over the text. Its methods start at m_Pos, move
// it past what they accept and return false at the first error, which callers pass straight up.
// The text and the file name are borrowed and must outlive the parser.
class CParser {
public:
    CParser(std::u16string_view text, const CString& file) : m_Text(text), m_File(file) {}

    bool ParseDocument(tagMarkupNode* root) {
        if (!SkipMisc())
            return false;
        // Reaching this point with anything but '<' covers both an empty file and one that begins
        // with plain text.
        if (AtEnd() || Peek() != u'<')
            return Fail(u"the file holds no element");
        if (!ParseElement(root, 0))
            return false;
        // Comments and blanks may follow the document element; a second element or stray text is
        // left over and refused below.
        if (!SkipMisc())
            return false;
        if (!AtEnd())
            return Fail(u"text after the document element");
        return true;
    }

    const CString& Error() const { return m_Error; }

private:
    bool AtEnd() const { return m_Pos >= m_Text.size(); }
    // Gives a null character past the end, so comparisons with a wanted character simply fail
    // there and need no separate end check.
    char16_t Peek(size_t ahead = 0) const {
        return m_Pos + ahead < m_Text.size() ? m_Text[m_Pos + ahead] : u'\0';
    }
    // substr throws if m_Pos lies beyond the end, which Advance prevents by stopping at the size.
    // Near the end the piece is shorter than s and compares unequal.
    bool StartsWith(std::u16string_view s) const { return m_Text.substr(m_Pos, s.size()) == s; }
    // The position moves only through here, which keeps m_Line in step with it. Lines are counted
    // by '\n', so "\r\n" counts once.
    void Advance(size_t n = 1) {
        for (size_t i = 0; i < n && m_Pos < m_Text.size(); ++i) {
            if (m_Text[m_Pos] == u'\n')
                ++m_Line;
            ++m_Pos;
        }
    }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(Peek()))
            Advance();
    }

    bool Fail(const CString& message) { return FailAt(m_Line, message); }
    // Takes the line explicitly for constructs that run to the end of the file when unclosed: the
    // line where they began is more useful than the last one.
    bool FailAt(int line, const CString& message) {
        if (m_Error.IsEmpty())
            m_Error = FormatMarkupError(m_File, line, message);
        return false;
    }

    // Skips blanks, comments and processing instructions between elements.
    bool SkipMisc() {
        for (;;) {
            SkipSpace();
            if (StartsWith(u"<!--")) {
                if (!SkipComment())
                    return false;
            } else if (StartsWith(u"<?")) {
                const int line = m_Line;
                // The search starts behind the opening "<?", so the question mark of "<?>" cannot
                // serve as part of the closing mark too.
                const size_t end = m_Text.find(u"?>", m_Pos + 2);
                if (end == std::u16string_view::npos)
                    return FailAt(line, u"unclosed processing instruction");
                // Goes through Advance rather than setting m_Pos, so that line breaks inside are
                // counted. For "<?xml?>" at position 0, end is 5 and the step is 5 + 2 - 0 = 7,
                // the whole instruction.
                Advance(end + 2 - m_Pos);
            } else if (StartsWith(u"<!")) {
                // Tested after "<!--", which begins with the same two characters. A DOCTYPE ends
                // here, so entities beyond the built-in ones cannot be declared.
                return Fail(u"declarations are not supported");
            } else {
                return true;
            }
        }
    }

    bool SkipComment() {
        const int line = m_Line;
        // Skipping four characters keeps the dashes of "<!--" from closing the comment, so "<!-->"
        // is still open.
        const size_t end = m_Text.find(u"-->", m_Pos + 4);
        if (end == std::u16string_view::npos)
            return FailAt(line, u"unclosed comment");
        Advance(end + 3 - m_Pos);
        return true;
    }

    bool ParseName(CString* out) {
        if (AtEnd() || !IsNameStart(Peek()))
            return Fail(u"a name was expected");
        const size_t start = m_Pos;
        while (!AtEnd() && IsNameChar(Peek()))
            Advance();
        *out = CString(m_Text.substr(start, m_Pos - start));
        return true;
    }

    // Decodes the entities of an attribute value.
    bool DecodeValue(std::u16string_view raw, int line, CString* out) {
        std::u16string value;
        // The raw length is enough, since no entity decodes to more units than it is written with.
        value.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            const char16_t c = raw[i];
            if (c == u'<')
                return FailAt(line, u"'<' inside an attribute value");
            if (c != u'&') {
                value += c;
                continue;
            }
            const size_t semi = raw.find(u';', i);
            // The name and '#' may take up to nine characters between '&' and ';', which fits the
            // longest plain reference, "&#x10FFFF;". A bare '&' in a value fails here or as an
            // unknown entity, and has to be written "&amp;".
            if (semi == std::u16string_view::npos || semi - i > 10)
                return FailAt(line, u"unterminated entity in an attribute value");
            const std::u16string_view name = raw.substr(i + 1, semi - i - 1);
            if (name == u"lt") {
                value += u'<';
            } else if (name == u"gt") {
                value += u'>';
            } else if (name == u"amp") {
                value += u'&';
            } else if (name == u"quot") {
                value += u'"';
            } else if (name == u"apos") {
                value += u'\'';
            } else if (name.size() >= 2 && name[0] == u'#') {
                uint32_t cp = 0;
                const bool hex = name[1] == u'x' || name[1] == u'X';
                const size_t first = hex ? 2 : 1;
                // Reached by "&#x;", which has a prefix but no digits; "&#;" is too short for this
                // branch and is reported as an unknown entity.
                if (first >= name.size())
                    return FailAt(line, u"empty character reference");
                for (size_t k = first; k < name.size(); ++k) {
                    const char16_t d = name[k];
                    uint32_t digit;
                    if (d >= u'0' && d <= u'9')
                        digit = d - u'0';
                    else if (hex && d >= u'a' && d <= u'f')
                        digit = d - u'a' + 10;
                    else if (hex && d >= u'A' && d <= u'F')
                        digit = d - u'A' + 10;
                    else
                        return FailAt(line, u"bad character reference");
                    cp = cp * (hex ? 16 : 10) + digit;
                    // Checking after each digit also prevents overflow: cp is at most 0x10FFFF
                    // before the next step, and that times 16 plus 15 still fits 32 bits.
                    if (cp > 0x10FFFF)
                        return FailAt(line, u"character reference out of range");
                }
                // Zero and lone surrogates are refused because they are not characters that a
                // reference may name.
                if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                    return FailAt(line, u"character reference out of range");
                if (cp < 0x10000) {
                    value += static_cast<char16_t>(cp);
                } else {
                    // Splits the code point into a surrogate pair. For 0x1F600 the remainder is
                    // 0xF600; its upper bits give 0xD800 + 0x3D = 0xD83D and its lower ten bits
                    // 0xDC00 + 0x200 = 0xDE00.
                    cp -= 0x10000;
                    value += static_cast<char16_t>(0xD800 + (cp >> 10));
                    value += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
                }
            } else {
                return FailAt(line, FormatText(u"unknown entity '&%s;'", CString(name)));
            }
            // The loop's own increment then steps over the ';'. Decoded text is not scanned again,
            // so "&amp;lt;" yields "&lt;" and not '<'.
            i = semi;
        }
        *out = CString(std::move(value));
        return true;
    }

    // Must be called with the position on '<', and on success leaves it just behind the element's
    // end. The root has depth 0, so kMaxDepth of 200 admits 201 levels.
    bool ParseElement(tagMarkupNode* node, int depth) {
        if (depth > kMaxDepth)
            return Fail(u"elements nested too deeply");
        node->line = m_Line;
        Advance(); // '<'
        if (!ParseName(&node->name))
            return false;
        for (;;) {
            // Noted before the blanks are skipped and judged only once another attribute follows:
            // a="1"b="2" is refused, while "<a/>" needs no blank.
            const bool hadSpace = !AtEnd() && IsSpace(Peek());
            SkipSpace();
            if (AtEnd())
                return FailAt(node->line, FormatText(u"unclosed element <%s>", node->name));
            if (StartsWith(u"/>")) {
                Advance(2);
                return true;
            }
            if (Peek() == u'>') {
                Advance();
                break;
            }
            if (!hadSpace)
                return Fail(u"a blank was expected between attributes");
            tagMarkupAttribute attr;
            attr.line = m_Line;
            if (!ParseName(&attr.name))
                return false;
            SkipSpace();
            if (Peek() != u'=')
                return Fail(FormatText(u"attribute '%s' has no value", attr.name));
            Advance();
            SkipSpace();
            const char16_t quote = Peek();
            if (quote != u'"' && quote != u'\'')
                return Fail(FormatText(u"the value of attribute '%s' is not quoted", attr.name));
            Advance();
            const size_t start = m_Pos;
            // Only the opening quote ends the value, so "file='a.png'" can hold single quotes
            // inside double ones, and line breaks are kept.
            while (!AtEnd() && Peek() != quote)
                Advance();
            if (AtEnd())
                return FailAt(attr.line, FormatText(u"unterminated value of attribute '%s'", attr.name));
            const std::u16string_view raw = m_Text.substr(start, m_Pos - start);
            Advance();
            if (!DecodeValue(raw, attr.line, &attr.value))
                return false;
            // Refusing duplicates keeps FindAttribute unambiguous and means a setter is not run
            // twice from one element's own attributes.
            if (node->FindAttribute(attr.name))
                return FailAt(attr.line, FormatText(u"attribute '%s' given twice", attr.name));
            node->attributes.push_back(std::move(attr));
        }
        // Content: child elements, comments and blanks only.
        for (;;) {
            SkipSpace();
            if (AtEnd())
                return FailAt(node->line, FormatText(u"element <%s> is not closed", node->name));
            if (StartsWith(u"<!--")) {
                if (!SkipComment())
                    return false;
                continue;
            }
            // The comment and closing tag tests must precede the plain '<' below, which would take
            // either for a child. A processing instruction does land there and fails for want of a
            // name.
            if (StartsWith(u"</")) {
                Advance(2);
                CString closing;
                if (!ParseName(&closing))
                    return false;
                if (closing != node->name)
                    return Fail(FormatText(u"</%s> closes <%s> of line %d", closing, node->name, node->line));
                SkipSpace();
                if (Peek() != u'>')
                    return Fail(FormatText(u"'>' expected after </%s", closing));
                Advance();
                return true;
            }
            if (Peek() == u'<') {
                // The child is parsed in place. The pointer stays good during the recursion
                // because that call adds to the child's own list, not to this one.
                node->children.emplace_back();
                if (!ParseElement(&node->children.back(), depth + 1))
                    return false;
                continue;
            }
            return Fail(FormatText(u"text inside element <%s>", node->name));
        }
    }

    std::u16string_view m_Text;
    const CString& m_File;
    size_t m_Pos = 0;
    int m_Line = 1;
    CString m_Error;
};

} // namespace

// The result points into this node, so it lasts only as long as the attribute list is left
// unchanged; null means absent, which differs from a present but empty value.
const CString* tagMarkupNode::FindAttribute(const CString& attributeName) const {
    for (const tagMarkupAttribute& a : attributes)
        if (a.name == attributeName)
            return &a.value;
    return nullptr;
}

CString FormatMarkupError(const CString& fileName, int line, const CString& message) {
    return FormatText(u"%s:%d: %s", fileName, line, message);
}

// Chooses the encoding by the leading bytes: FF FE means UTF-16LE, anything else is read as UTF-8,
// with its mark skipped if present. An encoding named in the prolog has no effect, since SkipMisc
// passes over it.
bool CMarkupUI::Load(const uint8_t* data, size_t size, const CString& fileName) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        // UTF-16LE: decode unit by unit, never by reinterpreting the buffer.
        std::u16string text;
        text.reserve((size - 2) / 2);
        // The condition needs a full pair, so an odd last byte is dropped: with size 5 the bytes
        // at 2 and 3 are joined and the one at 4 is ignored.
        for (size_t i = 2; i + 1 < size; i += 2)
            text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        return LoadText(CString(std::move(text)), fileName);
    }
    size_t skip = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        skip = 3;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + skip, size - skip);
    return LoadText(CString::FromUtf8(bytes), fileName);
}

bool CMarkupUI::LoadText(const CString& text, const CString& fileName) {
    // Everything is reset before parsing, so a failure leaves an empty, invalid layout. The file
    // name has to be stored first because the parser keeps a reference to m_FileName.
    m_Root = tagMarkupNode{};
    m_FileName = fileName;
    m_Error.Empty();
    m_Valid = false;
    CParser parser(text.View(), m_FileName);
    // Parsing fills a local tree that is moved into m_Root only on success, so a half-read layout
    // is not exposed.
    tagMarkupNode root;
    if (!parser.ParseDocument(&root)) {
        m_Error = parser.Error();
        return false;
    }
    m_Root = std::move(root);
    m_Valid = true;
    return true;
}

} // namespace DuiLib
