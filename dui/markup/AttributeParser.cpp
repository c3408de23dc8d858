// The parsers of layout attribute values.
#include "dui/markup/AttributeParser.h"

#include "platform/Format.h"

namespace DuiLib {

namespace {

// Turns the text of layout attributes into numbers, flags, rectangles, colours, image descriptions
// and name-value lists. The small helpers trim blanks and read single integers, and the public
// parsers build on them, with ParseImageDrawing passing each quoted value on to the parser for its
// key. Results are built in locals and reach the caller's output only on success, so a failed
// public call leaves that output as it was. The last two parsers also write a message to error
// when they fail, so it must point to a string.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Accepts one optional sign followed by digits only, with blanks allowed around the whole but not
// after the sign: " +5 " is 5, "- 5" fails.
bool ParseIntView(std::u16string_view s, int* out) {
    s = Trimmed(s);
    bool negative = false;
    if (!s.empty() && (s[0] == u'-' || s[0] == u'+')) {
        negative = s[0] == u'-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    int64_t v = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // Testing after each digit stops long input before the 64-bit value can overflow. The
        // limit applies before the sign, so the lowest accepted number is -2147483647.
        if (v > 0x7FFFFFFF)
            return false;
    }
    *out = static_cast<int>(negative ? -v : v);
    return true;
}

// Splits "a,b,c" into exactly count integers.
bool ParseInts(const CString& text, int* values, size_t count) {
    std::u16string_view s = text.View();
    for (size_t i = 0; i < count; ++i) {
        const size_t comma = s.find(u',');
        const bool last = i + 1 == count;
        // A comma must follow each number except the last. For four values, "1,2,3" fails at the
        // third, which has no comma, and "1,2,3,4,5" at the fourth, which still has one. Values
        // read before a failure stay in the array, so callers pass a local one.
        if (last != (comma == std::u16string_view::npos))
            return false;
        if (!ParseIntView(last ? s : s.substr(0, comma), &values[i]))
            return false;
        if (!last)
            s.remove_prefix(comma + 1);
    }
    return true;
}

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

bool ParseUIInt(const CString& text, int* out) {
    return ParseIntView(text.View(), out);
}

bool ParseUIBool(const CString& text, bool* out) {
    // Blanks around the word are ignored but case counts: "True" and "1" are refused.
    const std::u16string_view s = Trimmed(text.View());
    if (s == u"true") {
        *out = true;
        return true;
    }
    if (s == u"false") {
        *out = false;
        return true;
    }
    return false;
}

bool ParseUIRect(const CString& text, tagUIRect* out) {
    int v[4];
    if (!ParseInts(text, v, 4))
        return false;
    *out = tagUIRect{v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseUISize(const CString& text, tagUISize* out) {
    int v[2];
    if (!ParseInts(text, v, 2))
        return false;
    *out = tagUISize{v[0], v[1]};
    return true;
}

// Reads six or eight hex digits after "#" or "0x"; the prefix is required.
bool ParseUIColor(const CString& text, uint32_t* out) {
    std::u16string_view s = Trimmed(text.View());
    if (!s.empty() && s[0] == u'#')
        s.remove_prefix(1);
    else if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X'))
        s.remove_prefix(2);
    else
        return false;
    if (s.size() != 6 && s.size() != 8)
        return false;
    uint32_t v = 0;
    for (char16_t c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    // Six digits leave the top byte 0, so it is set to FF here: "#D3215F" gives 0xFFD3215F. With
    // eight digits the top byte comes from the text, even when it is 00.
    if (s.size() == 6)
        v |= 0xFF000000u;
    *out = v;
    return true;
}

bool ParseImageDrawing(const CString& text, tagImageDrawing* out, CString* error) {
    tagImageDrawing imageDesc;
    const std::u16string_view all = Trimmed(text.View());
    // Text without any "=" is taken whole as the file name, and empty text succeeds with an empty
    // one.
    if (all.find(u'=') == std::u16string_view::npos) {
        imageDesc.file = CString(all);
        *out = imageDesc;
        return true;
    }
    size_t pos = 0;
    // Each round reads one key='value' pair. Blanks between pairs are optional, and a repeated key
    // overwrites the earlier value.
    while (pos < all.size()) {
        while (pos < all.size() && IsBlank(all[pos]))
            ++pos;
        if (pos >= all.size())
            break;
        const size_t eq = all.find(u'=', pos);
        if (eq == std::u16string_view::npos) {
            *error = u"image description: '=' expected";
            return false;
        }
        const CString key(Trimmed(all.substr(pos, eq - pos)));
        size_t q = eq + 1;
        while (q < all.size() && IsBlank(all[q]))
            ++q;
        if (q >= all.size() || (all[q] != u'\'' && all[q] != u'"')) {
            *error = FormatText(u"image description: the value of '%s' is not quoted", key);
            return false;
        }
        // The value ends at the next quote of the kind that opened it, so the other kind may
        // appear inside.
        const char16_t quote = all[q];
        const size_t end = all.find(quote, q + 1);
        if (end == std::u16string_view::npos) {
            *error = FormatText(u"image description: unterminated value of '%s'", key);
            return false;
        }
        const CString value(all.substr(q + 1, end - q - 1));
        pos = end + 1;
        bool ok = true;
        int number = 0;
        if (key == u"file" || key == u"res") {
            imageDesc.file = value;
        } else if (key == u"dest") {
            ok = ParseUIRect(value, &imageDesc.dest);
            imageDesc.hasDest = ok;
        } else if (key == u"source") {
            ok = ParseUIRect(value, &imageDesc.source);
            imageDesc.hasSource = ok;
        } else if (key == u"corner") {
            ok = ParseUIRect(value, &imageDesc.corner);
        } else if (key == u"mask") {
            ok = ParseUIColor(value, &imageDesc.mask);
            imageDesc.hasMask = ok;
        } else if (key == u"fade") {
            ok = ParseUIInt(value, &number) && number >= 0 && number <= 255;
            // The cast may wrap, as 300 becomes 44, but ok is then false and the description is
            // dropped below.
            imageDesc.fade = static_cast<uint8_t>(number);
        } else if (key == u"hole") {
            ok = ParseUIBool(value, &imageDesc.hole);
        } else if (key == u"xtiled") {
            ok = ParseUIBool(value, &imageDesc.xtiled);
        } else if (key == u"ytiled") {
            ok = ParseUIBool(value, &imageDesc.ytiled);
        } else {
            *error = FormatText(u"image description: unknown key '%s'", key);
            return false;
        }
        if (!ok) {
            *error = FormatText(u"image description: bad value '%s' for '%s'", value, key);
            return false;
        }
    }
    *out = imageDesc;
    return true;
}

// Splits name="value" pairs in order and keeps repeated names as separate pairs. Blank text gives
// an empty list and succeeds.
bool ParseAttributeList(const CString& text, std::vector<std::pair<CString, CString>>* out, CString* error) {
    std::vector<std::pair<CString, CString>> list;
    const std::u16string_view all = text.View();
    size_t pos = 0;
    for (;;) {
        while (pos < all.size() && IsBlank(all[pos]))
            ++pos;
        if (pos >= all.size())
            break;
        const size_t eq = all.find(u'=', pos);
        if (eq == std::u16string_view::npos) {
            *error = u"attribute list: '=' expected";
            return false;
        }
        // Everything up to the "=" is the name, so blanks before the sign are dropped but those
        // inside the name remain.
        const CString name(Trimmed(all.substr(pos, eq - pos)));
        if (name.IsEmpty()) {
            *error = u"attribute list: a name was expected";
            return false;
        }
        size_t q = eq + 1;
        while (q < all.size() && IsBlank(all[q]))
            ++q;
        // Only double quotes delimit here, which lets a value hold a whole image description with
        // single quotes, such as "file='a.png' fade='128'".
        if (q >= all.size() || all[q] != u'"') {
            *error = FormatText(u"attribute list: the value of '%s' is not in double quotes", name);
            return false;
        }
        const size_t end = all.find(u'"', q + 1);
        if (end == std::u16string_view::npos) {
            *error = FormatText(u"attribute list: unterminated value of '%s'", name);
            return false;
        }
        list.emplace_back(name, CString(all.substr(q + 1, end - q - 1)));
        // Continuing behind the closing quote keeps any "=" inside the value from being taken for
        // the next pair.
        pos = end + 1;
    }
    *out = std::move(list);
    return true;
}

} // namespace DuiLib
