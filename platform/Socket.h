// CTcpSocket: one outgoing TCP connection with bounded waits, for the program's short HTTP requests.
#pragma once

#include "platform/Clock.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>

/// A client TCP connection (IPv4). Every wait (connect, send, receive) is bounded by the time-out
/// given to Connect, so a silent peer costs at most that long per call, and by the deadline when
/// one is set, so that a peer sending a byte now and then cannot hold the connection past it.
class CTcpSocket {
public:
    CTcpSocket() = default;
    ~CTcpSocket();
    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;

    /// Resolves host (a dotted address as it is, else the first IPv4 address of a lookup) and
    /// connects to port within timeoutMs. False on any failure.
    [[nodiscard]] bool Connect(const CString& host, uint16_t port, uint32_t timeoutMs);
    /// Sends all the bytes; false on a failure or a time-out.
    [[nodiscard]] bool SendAll(const void* data, size_t length);
    /// Receives up to capacity bytes into data; *received is 0 when the peer closed the connection.
    /// False on a failure or a time-out.
    [[nodiscard]] bool Receive(void* data, size_t capacity, size_t* received);
    void Close();
    bool IsOpen() const { return m_Socket != kInvalid; }
    /// Ends every wait from now on at deadlineMs of GetTickCountMs (0: no deadline); a call made
    /// after it fails at once.
    void SetDeadline(uint64_t deadlineMs) { m_DeadlineMs = deadlineMs; }

private:
    bool PastDeadline() const { return m_DeadlineMs != 0 && GetTickCountMs() >= m_DeadlineMs; }
    /// The longest the next wait may take: timeoutMs, cut to what is left before the deadline.
    uint32_t WaitBudget(uint32_t timeoutMs) const {
        if (m_DeadlineMs == 0)
            return timeoutMs;
        const uint64_t now = GetTickCountMs();
        if (now >= m_DeadlineMs)
            return 0;
        return m_DeadlineMs - now < timeoutMs ? static_cast<uint32_t>(m_DeadlineMs - now) : timeoutMs;
    }

    static constexpr intptr_t kInvalid = -1;
    intptr_t m_Socket = kInvalid;
    uint32_t m_TimeoutMs = 0;
    uint64_t m_DeadlineMs = 0;
};
