// The stand-in web service (tests/online/standin.py) for the online services' tests: started once
// per test program on the loopback, its requests read back from its log.
#pragma once

#include "platform/String.h"

#include <map>
#include <string>
#include <vector>

/// One request the service received.
struct tagStandInRequest {
    std::string endpoint;                       ///< the path after the session and the options
    std::vector<std::string> keys;              ///< the query's keys, in order
    std::string host;                           ///< the Host header
    std::string userAgent;
    std::string rawQuery;
    std::map<std::string, std::string> values;  ///< decoded UTF-8 values
};

class CStandInService {
public:
    /// The running service, started on first use; null (with the reason) when it cannot start.
    static CStandInService* Get(std::string* reason);

    int Port() const { return m_Port; }
    /// "http://127.0.0.1:PORT/SESSION/OPTIONS", the base address of a session with its modes.
    CString Base(const std::string& session, const std::string& options = "ok") const;
    /// Every request of the session so far, in the order received.
    std::vector<tagStandInRequest> Requests(const std::string& session) const;
    /// How many requests of the session went to endpoint.
    int Hits(const std::string& session, const std::string& endpoint) const;
    /// A session name no other test uses, in this program or in any other beside it or before it.
    static std::string NewSession(const char* name);

private:
    int m_Port = 0;
    std::string m_LogDir; ///< as a Linux path
};

/// Skips the test when the service cannot run.
#define DRAVOLIN_REQUIRE_STANDIN(var)                                                                     \
    std::string standInReason;                                                                           \
    CStandInService* var = CStandInService::Get(&standInReason);                                          \
    if (!var)                                                                                            \
    GTEST_SKIP() << standInReason
