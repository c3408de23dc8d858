// CString: the program's wide text.
#include "platform/String.h"

#include <algorithm>

namespace {

// Holds text as UTF-16 units and converts it at the edges: bytes are decoded into units on the way
// in and encoded to UTF-8 on the way out, with U+FFFD standing in for what cannot be decoded or
// paired. Slices and searches take int positions, bring odd ones into range or answer with empty
// text or -1, and leave the text as it is. The editing methods change the text in place, and those
// that return a reference can be chained. MakeLower and CompareNoCase share one folding table, so
// they agree on which letters are equal.
bool IsSpace(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == 0x3000; }

// The lead byte carries the sequence length in its top bits and each following byte six bits of
// the value. U+20AC takes the three-byte branch and gives E2 82 AC. Surrogates are not checked
// here; ToUtf8 joins or replaces them first.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// Each unit maps to exactly one unit, so folding never changes a length and can be done in place.
// Units outside the ranges below come back unchanged.
char16_t FoldCase(char16_t ch) {
    if (ch >= u'A' && ch <= u'Z')
        return static_cast<char16_t>(ch + 32);
    // 0xD7 is the multiplication sign, which sits among the capitals and has no lower case.
    if ((ch >= 0xC0 && ch <= 0xDE && ch != 0xD7))
        return static_cast<char16_t>(ch + 32);
    if (ch >= 0x391 && ch <= 0x3AB && ch != 0x3A2)
        return static_cast<char16_t>(ch + 32);
    if (ch >= 0x410 && ch <= 0x42F)
        return static_cast<char16_t>(ch + 32);
    // These Cyrillic capitals lie 80 below their small forms, not 32: 0x401 becomes 0x451.
    if (ch >= 0x400 && ch <= 0x40F)
        return static_cast<char16_t>(ch + 80);
    return ch;
}

CString CString::FromUtf8(std::string_view s) {
    std::u16string out;
    // The byte count is an upper bound for the units, since even a four-byte sequence yields only
    // two.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t b = static_cast<uint8_t>(s[i]);
        // This value survives for a stray continuation byte or a byte from 0xF8 up, which match no
        // branch below.
        uint32_t cp = 0xFFFD;
        size_t need = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            need = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            need = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            need = 3;
        }
        // Only the lead byte is consumed before the checks, so a broken sequence costs one byte
        // and decoding resumes right after it: E2 41 gives U+FFFD and then "A".
        ++i;
        if (need > 0) {
            bool ok = need <= s.size() - i;
            for (size_t k = 0; ok && k < need; ++k) {
                const uint8_t c = static_cast<uint8_t>(s[i + k]);
                if ((c & 0xC0) != 0x80)
                    ok = false;
                else
                    cp = (cp << 6) | (c & 0x3F);
            }
            // The smallest value each sequence length may carry, indexed by the continuation
            // count. It rejects overlong forms: C0 80 decodes to 0, below 0x80. Encoded surrogates
            // and values past U+10FFFF are refused too.
            static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
            if (ok && (cp < kMin[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
                ok = false;
            if (ok)
                i += need;
            else
                cp = 0xFFFD;
        } else if (b >= 0x80) {
            cp = 0xFFFD;
        }
        if (cp >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose high bits give
            // D83D and low ten bits DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return CString(std::move(out));
}

CString CString::FromLatin1(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<uint8_t>(bytes[i]);
    return CString(std::move(out));
}

std::string CString::ToUtf8() const {
    std::string out;
    out.reserve(m_Text.size());
    for (size_t i = 0; i < m_Text.size(); ++i) {
        uint32_t cp = m_Text[i];
        // A high surrogate counts only with a low one right behind it; the length test comes first
        // so that the last unit is not paired with something past the end.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < m_Text.size() && m_Text[i + 1] >= 0xDC00 &&
            m_Text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (m_Text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

CString CString::Left(int count) const {
    if (count <= 0)
        return CString();
    return CString(m_Text.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
    if (count <= 0)
        return CString();
    // Returning early also keeps the subtraction below from wrapping around.
    if (static_cast<size_t>(count) >= m_Text.size())
        return *this;
    return CString(m_Text.substr(m_Text.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const {
    if (first < 0)
        first = 0;
    if (static_cast<size_t>(first) >= m_Text.size())
        return CString();
    return CString(m_Text.substr(static_cast<size_t>(first)));
}

// A negative first is moved to 0 without shortening count: Mid(-2, 3) of "abcdef" is "abc". A
// count past the end is cut by substr.
CString CString::Mid(int first, int count) const {
    if (first < 0)
        first = 0;
    if (count <= 0 || static_cast<size_t>(first) >= m_Text.size())
        return CString();
    return CString(m_Text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

// A start equal to the length is allowed, so an empty sub is found there; beyond it the result is
// -1.
int CString::Find(const CString& sub, int start) const {
    if (start < 0 || static_cast<size_t>(start) > m_Text.size())
        return -1;
    const size_t pos = m_Text.find(sub.m_Text, static_cast<size_t>(start));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(char16_t ch, int start) const {
    if (start < 0 || static_cast<size_t>(start) > m_Text.size())
        return -1;
    const size_t pos = m_Text.find(ch, static_cast<size_t>(start));
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char16_t ch) const {
    const size_t pos = m_Text.rfind(ch);
    return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(const CString& from, const CString& to) {
    // An empty pattern matches at every position, so the loop would never run out of matches.
    if (from.IsEmpty())
        return 0;
    int count = 0;
    size_t pos = 0;
    while ((pos = m_Text.find(from.m_Text, pos)) != std::u16string::npos) {
        m_Text.replace(pos, from.m_Text.size(), to.m_Text);
        // Stepping over the inserted text keeps it from being searched again; replacing "a" with
        // "aa" would otherwise never end.
        pos += to.m_Text.size();
        ++count;
    }
    return count;
}

int CString::Replace(char16_t from, char16_t to) {
    int count = 0;
    for (auto& ch : m_Text) {
        if (ch == from) {
            ch = to;
            ++count;
        }
    }
    return count;
}

CString& CString::MakeLower() {
    for (auto& ch : m_Text)
        ch = FoldCase(ch);
    return *this;
}

// Changes ASCII letters only, so it does not undo MakeLower for accented, Greek or Cyrillic
// letters.
CString& CString::MakeUpper() {
    for (auto& ch : m_Text) {
        if (ch >= u'a' && ch <= u'z')
            ch = static_cast<char16_t>(ch - 32);
    }
    return *this;
}

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_Text.size() && IsSpace(m_Text[i]))
        ++i;
    m_Text.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    while (!m_Text.empty() && IsSpace(m_Text.back()))
        m_Text.pop_back();
    return *this;
}

CString& CString::TrimRight(char16_t ch) {
    while (!m_Text.empty() && m_Text.back() == ch)
        m_Text.pop_back();
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

int CString::Compare(const CString& other) const { return m_Text.compare(other.m_Text) < 0 ? -1 : (m_Text == other.m_Text ? 0 : 1); }

// The first differing folded unit decides; if one text is a prefix of the other, the shorter sorts
// first, so "AB" against "abc" gives -1.
int CString::CompareNoCase(const CString& other) const {
    const size_t n = std::min(m_Text.size(), other.m_Text.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t a = FoldCase(m_Text[i]);
        const char16_t b = FoldCase(other.m_Text[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (m_Text.size() == other.m_Text.size())
        return 0;
    return m_Text.size() < other.m_Text.size() ? -1 : 1;
}

bool CString::EndsWith(const CString& tail) const {
    // The length test must come first, or the start position would wrap around and compare would
    // throw.
    return tail.m_Text.size() <= m_Text.size() &&
           m_Text.compare(m_Text.size() - tail.m_Text.size(), tail.m_Text.size(), tail.m_Text) == 0;
}

bool CString::StartsWith(const CString& head) const { return m_Text.compare(0, head.m_Text.size(), head.m_Text) == 0; }
