// Address splitting and the request line: every character that reaches the wire is checked here.
#include "online/HttpUrl.h"

namespace {

// Turns an address into checked parts, decides whether it may be contacted, and writes the request
// from those parts. SplitHttpUrl comes first: the character tests here let it refuse blanks and
// control characters, and BuildGetRequest copies host and path without testing them again.
// IsPermittedAddress is a separate step, so a successful split alone does not mean that the
// address may be used.
bool IsHostChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'-' || c == u'_';
}

/// Printable ASCII without the blank: no CR, LF, NUL or other control can end the request line.
bool IsPathChar(char16_t c) { return c > 0x20 && c < 0x7F; }

} // namespace

bool SplitHttpUrl(const CString& url, tagHttpUrl* out) {
    tagHttpUrl parts;
    int pos = 0;
    const CString head = url.Left(8);
    if (head.Left(7).CompareNoCase(u"http://") == 0) {
        pos = 7;
    } else if (head.CompareNoCase(u"https://") == 0) {
        pos = 8;
        parts.secure = true;
        parts.port = 443;
    } else {
        return false;
    }
    const int length = url.GetLength();
    int hostEnd = pos;
    while (hostEnd < length && IsHostChar(url[hostEnd]))
        ++hostEnd;
    parts.host = url.Mid(pos, hostEnd - pos);
    if (parts.host.IsEmpty() || parts.host.GetLength() > kMaxUrlPartLength)
        return false;
    pos = hostEnd;
    if (pos < length && url[pos] == u':') {
        ++pos;
        uint32_t port = 0;
        int digits = 0;
        // Six digits are enough to recognise a port that is too large, and 999999 still fits the
        // 32-bit sum. A seventh digit stays unread and fails the test for what may follow the
        // host.
        while (pos < length && url[pos] >= u'0' && url[pos] <= u'9' && digits < 6) {
            port = port * 10 + static_cast<uint32_t>(url[pos] - u'0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || port == 0 || port > 65535)
            return false;
        parts.port = static_cast<uint16_t>(port);
    }
    if (pos < length && url[pos] != u'/' && url[pos] != u'?' && url[pos] != u'#')
        return false; // "@", a blank or a control after the host
    int pathEnd = url.Find(u'#', pos);
    if (pathEnd < 0)
        pathEnd = length;
    parts.path = url.Mid(pos, pathEnd - pos);
    if (parts.path.IsEmpty() || parts.path[0] == u'?')
        parts.path = u"/" + parts.path;
    if (parts.path.GetLength() > kMaxUrlPartLength)
        return false;
    for (int i = 0; i < parts.path.GetLength(); ++i)
        if (!IsPathChar(parts.path[i]))
            return false;
    *out = parts;
    return true;
}

bool IsLoopbackHost(const CString& host) {
    if (host.CompareNoCase(u"localhost") == 0)
        return true;
    if (!host.StartsWith(u"127."))
        return false;
    // Four dotted numbers, each at most 255.
    int parts = 0, value = -1;
    for (int i = 0; i <= host.GetLength(); ++i) {
        const char16_t c = i < host.GetLength() ? host[i] : u'.';
        if (c == u'.') {
            // A value of -1 means no digit since the last dot, which refuses "127..0.1" and a
            // trailing dot.
            if (value < 0 || value > 255)
                return false;
            ++parts;
            value = -1;
        } else if (c >= u'0' && c <= u'9') {
            value = (value < 0 ? 0 : value) * 10 + (c - u'0');
            if (value > 255)
                return false;
        } else {
            return false;
        }
    }
    return parts == 4;
}

bool IsPermittedAddress(const tagHttpUrl& url) { return url.secure || IsLoopbackHost(url.host); }

// Host and path go in as they are, so url must come from SplitHttpUrl. A port is named only when
// it differs from the scheme's default, as in "localhost:8080".
std::string BuildGetRequest(const tagHttpUrl& url) {
    std::string host = url.host.ToUtf8();
    if (url.port != (url.secure ? 443 : 80))
        host += ":" + std::to_string(url.port);
    return "GET " + url.path.ToUtf8() + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
}
