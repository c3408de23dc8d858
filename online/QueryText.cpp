// Percent-encoding (RFC 3986's unreserved set kept) and the query builder.
#include "online/QueryText.h"

#include <string>

// Builds a query piece by piece. Both Add overloads end in PercentEncode, so a "&" or "=" inside a
// value cannot split it, while the path and the keys are appended as given.
CString PercentEncode(const CString& text) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::string bytes = text.ToUtf8();
    CString out;
    // Unsigned, so that a byte such as 0xC3 indexes kHex with 12 and 3 and gives "%C3".
    for (unsigned char c : bytes) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char16_t>(c);
        } else {
            out += u'%';
            out += static_cast<char16_t>(kHex[c >> 4]);
            out += static_cast<char16_t>(kHex[c & 15]);
        }
    }
    return out;
}

CQueryBuilder& CQueryBuilder::Add(const char16_t* key, const CString& value) {
    // The flag starts false whatever the path holds, so the path must not already contain a "?".
    m_Text += m_HasQuery ? u'&' : u'?';
    m_HasQuery = true;
    m_Text += key;
    m_Text += u'=';
    m_Text += PercentEncode(value);
    return *this;
}

CQueryBuilder& CQueryBuilder::Add(const char16_t* key, int value) {
    return Add(key, CString::FromUtf8(std::to_string(value)));
}
