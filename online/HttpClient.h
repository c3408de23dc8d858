// GetStringFromUrl: one short text reply of the service (pings, version files, feedback).
#pragma once

#include "online/HttpTransport.h"
#include "platform/String.h"

/// How long each wait of a short request may take.
constexpr uint32_t kTextRequestTimeoutMs = 20000;
/// How long a short request may take in all, through each transport.
constexpr uint32_t kTextRequestDeadlineMs = 30000;
/// Longest text reply read; a longer one is cut.
constexpr size_t kMaxTextReplyBytes = 65536;

/// The transports GetStringFromUrl uses: the raw socket first for plain http, the fallback (WinINet
/// on Windows, none natively) for https and when the socket's transport failed.
struct tagTextTransports {
    IHttpTransport* socket = nullptr;
    IHttpTransport* fallback = nullptr;
    uint32_t timeoutMs = kTextRequestTimeoutMs;
    uint32_t deadlineMs = kTextRequestDeadlineMs; ///< the whole request, through one transport
};

/// The reply text of url: empty unless the address is permitted (https, or http to this machine)
/// and the status is 200; the first brace-delimited object when the body holds one, else the whole
/// body (at most kMaxTextReplyBytes), decoded as UTF-8 when utf8 is set, else as ANSI text. A reply
/// that arrived is never fetched a second time: the fallback runs only when a transport failed.
CString FetchTextReply(const CString& url, bool utf8, const tagTextTransports& transports);

/// The reply text of url through the system's transports (FetchTextReply); defined beside them.
CString GetStringFromUrl(const CString& url, bool utf8);

/// The system's transports (online/win32: the socket and WinINet; online/posix: the socket alone).
tagTextTransports GetSystemTextTransports();
