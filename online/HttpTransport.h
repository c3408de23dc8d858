// The seam between the online services and a way of making HTTP requests (a raw socket, WinINet).
#pragma once

#include "online/HttpUrl.h"
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <memory>

/// How long one request may take: each wait is bounded, and so is the whole request, so that a
/// server sending its reply a line at a time cannot hold the caller as long as it likes.
struct tagHttpLimits {
    uint32_t waitMs = 0;     ///< each wait: the connect, the send, each piece of the reply
    uint64_t deadlineMs = 0; ///< GetTickCountMs() at which the whole request ends; 0 for none

    /// Limits of a request that starts now and may take requestMs in all.
    static tagHttpLimits FromNow(uint32_t waitMs, uint32_t requestMs) {
        return tagHttpLimits{waitMs, GetTickCountMs() + requestMs};
    }
};

/// One request whose head has arrived: its status, its declared length and its body, read in pieces.
class IHttpStream {
public:
    virtual ~IHttpStream() = default;
    virtual int Status() const = 0;
    /// The Content-Length; false when the reply has none.
    virtual bool ContentLength(uint64_t* length) const = 0;
    /// Reads up to capacity bytes of the body; *got is 0 at its end. False when the transfer failed.
    [[nodiscard]] virtual bool Read(uint8_t* data, size_t capacity, size_t* got) = 0;
    /// Moves the end of the whole request (a download allows time for its declared length).
    virtual void SetDeadline(uint64_t deadlineMs) = 0;
};

/// Opens GET requests. Redirects are never followed: a redirect is a reply like any other.
class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    /// The stream once the reply's head has arrived; null when the transport failed (no connection,
    /// a time-out, the deadline, a head that cannot be read, an address it cannot serve).
    virtual std::unique_ptr<IHttpStream> Open(const tagHttpUrl& url, const tagHttpLimits& limits) = 0;
};

/// The raw-socket transport: plain http only, the address's own port, the body read to its
/// Content-Length or to the close. A chunked reply counts as a failed transport.
class CSocketHttpTransport : public IHttpTransport {
public:
    std::unique_ptr<IHttpStream> Open(const tagHttpUrl& url, const tagHttpLimits& limits) override;
};
