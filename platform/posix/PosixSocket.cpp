// Native backend of CTcpSocket: BSD sockets, a non-blocking connect and poll for every wait.
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// A numeric address is taken by inet_pton without asking the resolver. Any other name goes to
// getaddrinfo, whose AF_INET hint makes the cast to sockaddr_in valid; the first address found is
// used.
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

// POLLHUP and POLLERR count as ready too, so the caller's next call on the socket reports the
// error itself. False means the time ran out or poll failed.
bool WaitFor(int fd, short events, uint32_t timeoutMs) {
    pollfd p = {fd, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, static_cast<int>(timeoutMs));
    } while (n < 0 && errno == EINTR);
    return n == 1 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
}

} // namespace

CTcpSocket::~CTcpSocket() { Close(); }

void CTcpSocket::Close() {
    if (m_Socket != kInvalid)
        ::close(static_cast<int>(m_Socket));
    m_Socket = kInvalid;
}

bool CTcpSocket::Connect(const CString& host, uint16_t port, uint32_t timeoutMs) {
    Close();
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (!ResolveIpv4(host.ToUtf8(), &address.sin_addr))
        return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    m_Socket = fd;
    m_TimeoutMs = timeoutMs;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno != EINPROGRESS || !WaitFor(fd, POLLOUT, WaitBudget(timeoutMs))) {
            Close();
            return false;
        }
        int error = 0;
        socklen_t size = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            Close();
            return false;
        }
    }
    return true;
}

bool CTcpSocket::SendAll(const void* data, size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        if (m_Socket == kInvalid || PastDeadline() || !WaitFor(static_cast<int>(m_Socket), POLLOUT, WaitBudget(m_TimeoutMs)))
            return false;
        const ssize_t n = ::send(static_cast<int>(m_Socket), bytes, length, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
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
        if (m_Socket == kInvalid || PastDeadline() || !WaitFor(static_cast<int>(m_Socket), POLLIN, WaitBudget(m_TimeoutMs)))
            return false;
        const ssize_t n = ::recv(static_cast<int>(m_Socket), data, capacity, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n < 0)
            return false;
        *received = static_cast<size_t>(n);
        return true;
    }
}
