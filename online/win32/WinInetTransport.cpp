// WinINet requests: one session per request, bounded time-outs, certificate checks left on.
#include "online/win32/WinInetTransport.h"

#include <windows.h>
#include <wininet.h>

#include <cwchar>

namespace {

/// Closes an internet handle.
struct CInternetHandle {
    // Null means nothing to close. A move empties its source, so each handle is closed once.
    HINTERNET handle = nullptr;
    CInternetHandle() = default;
    explicit CInternetHandle(HINTERNET h) : handle(h) {}
    ~CInternetHandle() {
        if (handle)
            ::InternetCloseHandle(handle);
    }
    CInternetHandle(CInternetHandle&& other) noexcept : handle(other.handle) { other.handle = nullptr; }
    CInternetHandle& operator=(CInternetHandle&& other) noexcept {
        // The old handle passes to other, whose destructor closes it.
        std::swap(handle, other.handle);
        return *this;
    }
};

class CWinInetStream : public IHttpStream {
public:
    CWinInetStream(CInternetHandle session, CInternetHandle connection, CInternetHandle request, int status,
                   bool hasLength, uint64_t length)
        : m_Session(std::move(session)), m_Connection(std::move(connection)), m_Request(std::move(request)),
          m_Status(status), m_HasLength(hasLength), m_Length(length) {}

    int Status() const override { return m_Status; }
    bool ContentLength(uint64_t* length) const override {
        if (!m_HasLength)
            return false;
        *length = m_Length;
        return true;
    }
    bool Read(uint8_t* data, size_t capacity, size_t* got) override {
        DWORD n = 0;
        // One call asks for at most 65536 bytes, so a larger capacity is filled over several
        // calls. Success with *got at 0 marks the end of the body; on failure *got is untouched.
        if (!::InternetReadFile(m_Request.handle, data, static_cast<DWORD>(capacity > 65536 ? 65536 : capacity), &n))
            return false;
        *got = n;
        return true;
    }

private:
    // Destroyed in reverse order: the request closes before its connection, and the connection
    // before its session.
    CInternetHandle m_Session, m_Connection, m_Request;
    int m_Status;
    bool m_HasLength;
    uint64_t m_Length;
};

bool ReadLength(HINTERNET request, uint64_t* length) {
    wchar_t text[32] = {};
    // One character is held back from the zeroed buffer, so the text stays terminated.
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (!::HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return false;
    uint64_t value = 0;
    int digits = 0;
    for (const wchar_t* p = text; *p; ++p) {
        // Nineteen digits are the limit because the largest such number, 9999999999999999999,
        // still fits in 64 bits, while twenty digits may not. A sign, a space or any other
        // character also fails, and the length then counts as unknown.
        if (*p < L'0' || *p > L'9' || ++digits > 19)
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - L'0');
    }
    if (digits == 0)
        return false;
    *length = value;
    return true;
}

std::unique_ptr<IHttpStream> OpenWith(DWORD access, const wchar_t* agent, const tagHttpUrl& url, uint32_t timeoutMs) {
    CInternetHandle session(::InternetOpenW(agent, access, nullptr, nullptr, 0));
    if (!session.handle)
        return nullptr;
    DWORD timeout = timeoutMs;
    // Set on the session before the connection is made, so that the connection and request opened
    // from it inherit the limits. Each limit applies to its own phase, so a whole request can take
    // longer than timeoutMs.
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
        ::InternetSetOptionW(session.handle, option, &timeout, sizeof(timeout));
    CInternetHandle connection(::InternetConnectW(session.handle, url.host.W(), url.port, nullptr, nullptr,
                                                  INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection.handle)
        return nullptr;
    // Without automatic redirects a 302 reaches the caller as a status, and the new address is not
    // fetched here. The cache flags make each request go to the server.
    DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD |
                  INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_PRAGMA_NOCACHE;
    if (url.secure)
        flags |= INTERNET_FLAG_SECURE;
    CInternetHandle request(
        ::HttpOpenRequestW(connection.handle, L"GET", url.path.W(), nullptr, nullptr, nullptr, flags, 0));
    if (!request.handle || !::HttpSendRequestW(request.handle, nullptr, 0, nullptr, 0))
        return nullptr;
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (!::HttpQueryInfoW(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return nullptr;
    uint64_t length = 0;
    // A missing or unreadable length does not fail the request; the stream just reports that it
    // has none.
    const bool hasLength = ReadLength(request.handle, &length);
    return std::make_unique<CWinInetStream>(std::move(session), std::move(connection), std::move(request),
                                            static_cast<int>(status), hasLength, length);
}

} // namespace

std::unique_ptr<IHttpStream> CWinInetTransport::Open(const tagHttpUrl& url, uint32_t timeoutMs) {
    if (!IsPermittedAddress(url))
        return nullptr;
    // Only a null result leads to the direct attempt. A reply such as 404 is already a stream and
    // is returned as it is, so an unreachable host can cost the time-outs twice.
    if (auto stream = OpenWith(INTERNET_OPEN_TYPE_PRECONFIG, m_Agent, url, timeoutMs))
        return stream;
    return OpenWith(INTERNET_OPEN_TYPE_DIRECT, m_Agent, url, timeoutMs);
}
