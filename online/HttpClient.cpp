// The short text requests: which transport serves which address, and what the reply yields.
#include "online/HttpClient.h"

#include "online/HttpReply.h"
#include "platform/System.h"

#include <string>

namespace {

/// The reply's text through one transport; false when that transport failed before an answer.
bool FetchThrough(IHttpTransport* transport, const tagHttpUrl& url, const tagTextTransports& transports,
                  std::string* text) {
    if (!transport)
        return false;
    std::unique_ptr<IHttpStream> stream =
        transport->Open(url, tagHttpLimits::FromNow(transports.timeoutMs, transports.deadlineMs));
    if (!stream)
        return false;
    std::string body;
    uint8_t buffer[8192];
    while (body.size() < kMaxTextReplyBytes) {
        size_t got = 0;
        if (!stream->Read(buffer, sizeof(buffer), &got))
            return false;
        if (got == 0)
            break;
        body.append(reinterpret_cast<const char*>(buffer), got);
    }
    if (body.size() > kMaxTextReplyBytes)
        body.resize(kMaxTextReplyBytes);
    uint64_t length = 0;
    // A body cut short of its declared length is not an answer.
    if (stream->ContentLength(&length) && body.size() < length && body.size() < kMaxTextReplyBytes)
        return false;
    *text = SelectReplyText(stream->Status(), body);
    return true;
}

} // namespace

CString FetchTextReply(const CString& url, bool utf8, const tagTextTransports& transports) {
    tagHttpUrl parts;
    if (!SplitHttpUrl(url, &parts) || !IsPermittedAddress(parts))
        return CString();
    std::string text;
    bool answered = !parts.secure && FetchThrough(transports.socket, parts, transports, &text);
    if (!answered)
        answered = FetchThrough(transports.fallback, parts, transports, &text);
    if (!answered)
        return CString();
    return utf8 ? CString::FromUtf8(text) : AnsiToWide(text);
}

