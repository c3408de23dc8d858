// Windows backend of CTcpSocket: Winsock 2.2, started once per process, select for every wait.
#include "platform/Socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

namespace {

// Makes IPv4 TCP connections whose connect, send and receive waits are bounded by a timeout.
// Connect starts Winsock, resolves the host, switches the socket to non-blocking mode and stores
// the timeout that SendAll and Receive later use. The socket belongs to the object, and Close
// returns it to kInvalid, after which transfers fail until the next Connect.
bool StartWinsock() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        WSADATA data;
        started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started;
}

// A dotted address is parsed directly; any other text goes to the resolver, and the first IPv4
// result is taken.
bool ResolveIpv4(const std::string& host, in_addr* out) {
    if (::inet_pton(AF_INET, host.c_str(), out) == 1)
        return true;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    *out = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return true;
}

/// Waits until the socket can be read (write false) or written (write true), or has failed.
bool WaitFor(SOCKET s, bool write, uint32_t timeoutMs) {
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    // Splits milliseconds into seconds and microseconds: 2500 becomes 2 and 500000.
    timeval limit = {static_cast<long>(timeoutMs / 1000), static_cast<long>((timeoutMs % 1000) * 1000)};
    // Winsock ignores the first argument. It reports a failed connect in the third set, so that
    // wait ends early and returns false.
    const int n = ::select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &limit);
    return n > 0 && FD_ISSET(s, &ready);
}

} // namespace

CTcpSocket::~CTcpSocket() { Close(); }

void CTcpSocket::Close() {
    if (m_Socket != kInvalid)
        ::closesocket(static_cast<SOCKET>(m_Socket));
    m_Socket = kInvalid;
}

bool CTcpSocket::Connect(const CString& host, uint16_t port, uint32_t timeoutMs) {
    Close();
    if (!StartWinsock())
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(port);
    if (!ResolveIpv4(host.ToUtf8(), &address.sin_addr))
        return false;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return false;
    m_Socket = static_cast<intptr_t>(s);
    m_TimeoutMs = timeoutMs;
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (::WSAGetLastError() != WSAEWOULDBLOCK || !WaitFor(s, true, WaitBudget(timeoutMs))) {
            Close();
            return false;
        }
        int error = 0;
        int size = sizeof(error);
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 || error != 0) {
            Close();
            return false;
        }
    }
    return true;
}

bool CTcpSocket::SendAll(const void* data, size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const SOCKET s = static_cast<SOCKET>(m_Socket);
        if (m_Socket == kInvalid || PastDeadline() || !WaitFor(s, true, WaitBudget(m_TimeoutMs)))
            return false;
        const int n = ::send(s, bytes, static_cast<int>(length > 65536 ? 65536 : length), 0);
        if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool CTcpSocket::Receive(void* data, size_t capacity, size_t* received) {
    for (;;) {
        const SOCKET s = static_cast<SOCKET>(m_Socket);
        if (m_Socket == kInvalid || PastDeadline() || !WaitFor(s, false, WaitBudget(m_TimeoutMs)))
            return false;
        const int n = ::recv(s, static_cast<char*>(data), static_cast<int>(capacity > 65536 ? 65536 : capacity), 0);
        if (n == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (n < 0)
            return false;
        *received = static_cast<size_t>(n);
        return true;
    }
}
