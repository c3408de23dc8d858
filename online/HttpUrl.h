// Splitting the service's addresses and forming the request text of one HTTP GET.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <string>

/// Longest host name and longest path (with its query) that an address may carry.
constexpr int kMaxUrlPartLength = 2048;

/// An address split into its parts; the path keeps the query and always begins with "/".
struct tagHttpUrl {
    bool secure = false; ///< https
    CString host;
    uint16_t port = 80;
    CString path;
};

/// Splits "http://host[:port][/path][?query]" or the same with "https". The host holds only
/// letters, digits, "." , "-" and "_"; the path only printable ASCII without blanks (queries are
/// percent-encoded before they get here), so nothing pasted into an address can add a header or a
/// second request. A fragment is dropped. False for anything else; *out is written only on success.
[[nodiscard]] bool SplitHttpUrl(const CString& url, tagHttpUrl* out);

/// "localhost" or an address of 127.0.0.0/8.
bool IsLoopbackHost(const CString& host);

/// Whether the program may speak to the address: https always, plain http only to this machine
/// (the tests' stand-in service), since the pings and the feedback must not go out in the clear.
bool IsPermittedAddress(const tagHttpUrl& url);

/// The request: "GET path HTTP/1.1", the Host header (with the port when it is not 80), and
/// "Connection: close", in ASCII.
std::string BuildGetRequest(const tagHttpUrl& url);
