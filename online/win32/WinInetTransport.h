// CWinInetTransport: HTTP and HTTPS through the system's internet functions (proxy settings, TLS with
// certificate checks), never following a redirect.
#pragma once

#include "online/HttpTransport.h"

class CWinInetTransport : public IHttpTransport {
public:
    /// agent: the User-Agent the requests carry.
    explicit CWinInetTransport(const wchar_t* agent) : m_Agent(agent) {}
    /// Tries the system's proxy settings first, then a direct connection, both within the deadline.
    std::unique_ptr<IHttpStream> Open(const tagHttpUrl& url, const tagHttpLimits& limits) override;

private:
    const wchar_t* m_Agent;
};
