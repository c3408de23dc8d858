// Reading the head of an HTTP reply and choosing the text a short request returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// The head of a reply: status, the declared length and where the body begins.
struct tagHttpReplyHead {
    int status = 0;
    bool hasLength = false;
    uint64_t contentLength = 0;
    bool chunked = false;
    size_t bodyOffset = 0; ///< just after the blank line that ends the head
};

/// Parses "HTTP/1.x NNN ..." and the headers up to the blank line. False while the head is not
/// complete, or when the status line or a Content-Length cannot be read (two different lengths,
/// digits past 64 bits).
[[nodiscard]] bool ParseReplyHead(std::string_view bytes, tagHttpReplyHead* out);

/// The text from the first "{" to the first "}" after it, both included; empty without them.
std::string_view ExtractBraces(std::string_view body);

/// What a short request answers: nothing unless the status is 200; then the first brace-delimited
/// object of the body when it holds one, else the whole body.
std::string SelectReplyText(int status, std::string_view body);
