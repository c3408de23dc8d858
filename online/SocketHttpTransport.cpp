// HTTP over a raw socket: the request, the head read in pieces until its blank line, then the body.
#include "online/HttpTransport.h"

#include "online/HttpReply.h"
#include "platform/Socket.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

/// Longest head accepted; a server that sends more is not one the program talks to.
constexpr size_t kMaxHeadBytes = 16384;

class CSocketHttpStream : public IHttpStream {
public:
    CSocketHttpStream(std::unique_ptr<CTcpSocket> socket, const tagHttpReplyHead& head, std::string early)
        : m_Socket(std::move(socket)), m_Head(head), m_Early(std::move(early)) {}

    int Status() const override { return m_Head.status; }
    bool ContentLength(uint64_t* length) const override {
        if (!m_Head.hasLength)
            return false;
        *length = m_Head.contentLength;
        return true;
    }

    bool Read(uint8_t* data, size_t capacity, size_t* got) override {
        *got = 0;
        if (capacity == 0)
            return true;
        if (m_Head.hasLength) {
            const uint64_t left = m_Head.contentLength - m_Delivered;
            if (left == 0)
                return true;
            if (capacity > left)
                capacity = static_cast<size_t>(left);
        }
        if (m_EarlyUsed < m_Early.size()) {
            size_t n = m_Early.size() - m_EarlyUsed;
            if (n > capacity)
                n = capacity;
            std::memcpy(data, m_Early.data() + m_EarlyUsed, n);
            m_EarlyUsed += n;
            m_Delivered += n;
            *got = n;
            return true;
        }
        size_t n = 0;
        if (!m_Socket->Receive(data, capacity, &n))
            return false;
        m_Delivered += n;
        *got = n;
        // A close before the declared length is a cut transfer, which the caller sees as a short body.
        return true;
    }

    void SetDeadline(uint64_t deadlineMs) override { m_Socket->SetDeadline(deadlineMs); }

private:
    std::unique_ptr<CTcpSocket> m_Socket;
    tagHttpReplyHead m_Head;
    std::string m_Early; ///< body bytes that came with the head
    size_t m_EarlyUsed = 0;
    uint64_t m_Delivered = 0;
};

} // namespace

std::unique_ptr<IHttpStream> CSocketHttpTransport::Open(const tagHttpUrl& url, const tagHttpLimits& limits) {
    if (url.secure)
        return nullptr;
    auto socket = std::make_unique<CTcpSocket>();
    socket->SetDeadline(limits.deadlineMs);
    if (!socket->Connect(url.host, url.port, limits.waitMs))
        return nullptr;
    const std::string request = BuildGetRequest(url);
    if (!socket->SendAll(request.data(), request.size()))
        return nullptr;
    std::string bytes;
    tagHttpReplyHead head;
    char buffer[4096];
    // The head may come in several pieces: read until its blank line.
    while (!ParseReplyHead(bytes, &head)) {
        if (bytes.size() > kMaxHeadBytes)
            return nullptr;
        size_t n = 0;
        if (!socket->Receive(buffer, sizeof(buffer), &n) || n == 0)
            return nullptr;
        bytes.append(buffer, n);
    }
    if (head.chunked)
        return nullptr;
    std::string early = bytes.substr(head.bodyOffset);
    if (head.hasLength && early.size() > head.contentLength)
        early.resize(static_cast<size_t>(head.contentLength));
    return std::make_unique<CSocketHttpStream>(std::move(socket), head, std::move(early));
}
