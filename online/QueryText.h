// Query texts of the service's requests: every value percent-encoded, keys and their order kept.
#pragma once

#include "platform/String.h"

/// The UTF-8 bytes of text with every byte but the unreserved ones (letters, digits, "-", ".",
/// "_", "~") written as "%XX" (upper-case hexadecimal).
CString PercentEncode(const CString& text);

/// A path followed by "?key=value&key=value...", the values encoded as they are added.
class CQueryBuilder {
public:
    explicit CQueryBuilder(const CString& path) : m_Text(path) {}
    CQueryBuilder& Add(const char16_t* key, const CString& value);
    CQueryBuilder& Add(const char16_t* key, int value);
    const CString& Text() const { return m_Text; }

private:
    CString m_Text;
    bool m_HasQuery = false;
};
