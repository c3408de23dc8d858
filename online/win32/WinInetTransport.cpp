// WinINet requests: one session per request, bounded time-outs, one deadline for the whole request,
// certificate checks left on.
#include "online/win32/WinInetTransport.h"

#include "platform/Thread.h"

#include <windows.h>
#include <wininet.h>

#include <cwchar>

namespace {

/// The longest the next wait may take: waitMs, cut to what is left before the deadline; 0 when
/// the deadline has passed.
DWORD WaitBudget(const tagHttpLimits& limits) {
    if (limits.deadlineMs == 0)
        return limits.waitMs;
    const uint64_t now = GetTickCountMs();
    if (now >= limits.deadlineMs)
        return 0;
    return limits.deadlineMs - now < limits.waitMs ? static_cast<DWORD>(limits.deadlineMs - now) : limits.waitMs;
}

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
                   bool hasLength, uint64_t length, const tagHttpLimits& limits)
        : m_Session(std::move(session)), m_Connection(std::move(connection)), m_Request(std::move(request)),
          m_Status(status), m_HasLength(hasLength), m_Length(length), m_Limits(limits) {}

    int Status() const override { return m_Status; }
    bool ContentLength(uint64_t* length) const override {
        if (!m_HasLength)
            return false;
        *length = m_Length;
        return true;
    }
    bool Read(uint8_t* data, size_t capacity, size_t* got) override {
        // Each read waits at most what is left of the request; a server that keeps sending a byte
        // now and then is cut at the deadline.
        DWORD timeout = WaitBudget(m_Limits);
        if (timeout == 0)
            return false;
        ::InternetSetOptionW(m_Request.handle, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout));
        DWORD n = 0;
        if (!::InternetReadFile(m_Request.handle, data, static_cast<DWORD>(capacity > 65536 ? 65536 : capacity), &n))
            return false;
        *got = n;
        return true;
    }
    void SetDeadline(uint64_t deadlineMs) override { m_Limits.deadlineMs = deadlineMs; }

private:
    CInternetHandle m_Session, m_Connection, m_Request;
    int m_Status;
    bool m_HasLength;
    uint64_t m_Length;
    tagHttpLimits m_Limits;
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

std::unique_ptr<IHttpStream> OpenWith(DWORD access, const wchar_t* agent, const tagHttpUrl& url,
                                      const tagHttpLimits& limits) {
    DWORD timeout = WaitBudget(limits);
    if (timeout == 0)
        return nullptr;
    CInternetHandle session(::InternetOpenW(agent, access, nullptr, nullptr, 0));
    if (!session.handle)
        return nullptr;
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
        ::InternetSetOptionW(session.handle, option, &timeout, sizeof(timeout));
    CInternetHandle connection(::InternetConnectW(session.handle, url.host.W(), url.port, nullptr, nullptr,
                                                  INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection.handle)
        return nullptr;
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
    const bool hasLength = ReadLength(request.handle, &length);
    return std::make_unique<CWinInetStream>(std::move(session), std::move(connection), std::move(request),
                                            static_cast<int>(status), hasLength, length, limits);
}

/// OpenWith on a thread of its own, waited for until the deadline: WinINet reads the head inside
/// one call, whose time-out only bounds each piece, so a head sent a line at a time is cut here. A
/// thread that outlives the deadline closes its handles when the server lets it go.
std::unique_ptr<IHttpStream> OpenWithin(DWORD access, const wchar_t* agent, const tagHttpUrl& url,
                                        const tagHttpLimits& limits) {
    if (limits.deadlineMs == 0)
        return OpenWith(access, agent, url, limits);
    auto opened = std::make_shared<std::unique_ptr<IHttpStream>>();
    CThread worker;
    if (!worker.Start([opened, access, agent, url, limits] { *opened = OpenWith(access, agent, url, limits); }))
        return nullptr;
    const uint64_t now = GetTickCountMs();
    if (!worker.Wait(now >= limits.deadlineMs ? 0 : static_cast<int64_t>(limits.deadlineMs - now)))
        return nullptr;
    return std::move(*opened);
}

} // namespace

std::unique_ptr<IHttpStream> CWinInetTransport::Open(const tagHttpUrl& url, const tagHttpLimits& limits) {
    if (!IsPermittedAddress(url))
        return nullptr;
    if (auto stream = OpenWithin(INTERNET_OPEN_TYPE_PRECONFIG, m_Agent, url, limits))
        return stream;
    return OpenWithin(INTERNET_OPEN_TYPE_DIRECT, m_Agent, url, limits);
}
