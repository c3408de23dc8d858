// The reply head and the text of a short request.
#include "online/HttpReply.h"

namespace {

// Reads the head of a reply that may still be arriving, and picks the text of a short reply once
// its body is there. ParseReplyHead keeps no state between calls and writes *out only on success,
// so a caller can repeat it on a growing buffer until the blank line has come. Header names are
// compared without regard to ASCII case or surrounding blanks. SelectReplyText works on the body
// alone and takes the status as an argument.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool ParseReplyHead(std::string_view bytes, tagHttpReplyHead* out) {
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos)
        return false;
    // Keeps the CRLF of the last header line, so every line in head has its own terminator. The
    // searches below then cannot return npos, and the loop ends with an empty view.
    std::string_view head = bytes.substr(0, end + 2);
    size_t lineEnd = head.find("\r\n");
    const std::string_view statusLine = head.substr(0, lineEnd);
    // "HTTP/1.1 200 OK": the version, one blank, three digits.
    if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || statusLine[8] != ' ')
        return false;
    int status = 0;
    for (size_t i = 9; i < 12; ++i) {
        if (statusLine[i] < '0' || statusLine[i] > '9')
            return false;
        status = status * 10 + (statusLine[i] - '0');
    }
    // Refuses a longer number such as "HTTP/1.1 2000", while a line that ends right after the
    // three digits passes.
    if (statusLine.size() > 12 && statusLine[12] != ' ')
        return false;
    tagHttpReplyHead parsed;
    parsed.status = status;
    parsed.bodyOffset = end + 4;
    head.remove_prefix(lineEnd + 2);
    while (!head.empty()) {
        lineEnd = head.find("\r\n");
        const std::string_view line = head.substr(0, lineEnd);
        head.remove_prefix(lineEnd + 2);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(line.substr(0, colon));
        const std::string_view value = TrimBlanks(line.substr(colon + 1));
        if (EqualsNoCase(name, "Content-Length")) {
            // Nineteen digits give at most 9999999999999999999, below the 64-bit limit of
            // 18446744073709551615, so the sum below cannot wrap.
            if (value.empty() || value.size() > 19)
                return false;
            uint64_t length = 0;
            for (char c : value) {
                if (c < '0' || c > '9')
                    return false;
                length = length * 10 + static_cast<uint64_t>(c - '0');
            }
            if (parsed.hasLength && parsed.contentLength != length)
                return false;
            parsed.hasLength = true;
            parsed.contentLength = length;
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            // Any coding other than "identity" sets the flag, so "gzip" counts here just as
            // "chunked" does.
            parsed.chunked = !EqualsNoCase(value, "identity");
        }
    }
    *out = parsed;
    return true;
}

std::string_view ExtractBraces(std::string_view body) {
    const size_t open = body.find('{');
    if (open == std::string_view::npos)
        return {};
    // Nesting is not counted: "x{a{b}c}" yields "{a{b}".
    const size_t close = body.find('}', open + 1);
    if (close == std::string_view::npos)
        return {};
    return body.substr(open, close - open + 1);
}

std::string SelectReplyText(int status, std::string_view body) {
    if (status != 200)
        return std::string();
    const std::string_view object = ExtractBraces(body);
    return std::string(object.empty() ? body : object);
}
