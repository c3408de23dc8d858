// IDownLoadCallBack: what a download reports to its caller while it runs.
#pragma once

#include "platform/String.h"

#include <cstdint>

/// Called on the downloading thread, never on the user-interface thread as such.
class IDownLoadCallBack {
public:
    virtual ~IDownLoadCallBack() = default;
    /// The HTTP status, or 500 after any failure.
    virtual int OnStatus(int status) = 0;
    /// The requested path and the reply's Content-Length.
    virtual int OnStart(const CString& path, uint64_t length) = 0;
    /// After every step: failed 1 when the last read or write failed; 1 stops the transfer.
    virtual int OnProgress(int failed, int reserved, uint64_t done, uint64_t total) = 0;
    virtual int OnFinish() = 0;
};
