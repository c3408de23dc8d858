// CHttpDownloader: one file over HTTP into a temporary file, moved into place only when complete.
#pragma once

#include "online/DownLoadCallBack.h"
#include "online/HttpTransport.h"
#include "platform/String.h"

#include <cstdint>

/// The result of a download that did not put the file in place.
constexpr int32_t kDownloadFailed = static_cast<int32_t>(0x80004005); // E_FAIL

/// Size caps of the kinds of download.
constexpr uint64_t kMaxInstallerBytes = 512ull << 20;
constexpr uint64_t kMaxPatchBytes = 16ull << 20;
constexpr uint64_t kMaxHelperListBytes = 1ull << 20;
constexpr uint64_t kMaxSetupBytes = 256ull << 20;

/// How long each wait of a download may take.
constexpr uint32_t kDownloadTimeoutMs = 30000;
/// How long a download may take up to its head, and in all beyond the time its body needs at
/// kMinDownloadBytesPerSecond: one deadline for the whole request, so that a server that trickles
/// its reply cannot hold the download as long as it likes, while a slow line still completes.
constexpr uint32_t kDownloadDeadlineMs = 60000;
constexpr uint64_t kMinDownloadBytesPerSecond = 4096;

class CHttpDownloader {
public:
    /// callback may be null; transport is usually GetSystemDownloadTransport().
    CHttpDownloader(IDownLoadCallBack* callback, IHttpTransport& transport)
        : m_CallBack(callback), m_Transport(&transport) {}

    /// Downloads url to target: the body goes to target + ".upd", which replaces target only when
    /// exactly the declared length (not 0, at most maxBytes) arrived with status 200. The temporary
    /// file is removed after any failure or cancel. 0 when the file is in place, kDownloadFailed
    /// otherwise.
    int32_t Download(const CString& url, const CString& target, uint64_t maxBytes);
    /// Sets each wait and the whole request's time beyond its body's (kDownloadTimeoutMs and
    /// kDownloadDeadlineMs unless set).
    void SetTimeLimits(uint32_t waitMs, uint32_t deadlineMs) {
        m_WaitMs = waitMs;
        m_DeadlineMs = deadlineMs;
    }

private:
    /// 0 when the body reached filePath completely.
    int Request(const tagHttpUrl& url, const CString& filePath, uint64_t maxBytes);
    /// Whether exactly expected bytes were written to filePath.
    bool ReceiveToFile(IHttpStream& stream, const CString& filePath, uint64_t expected);

    IDownLoadCallBack* m_CallBack;
    IHttpTransport* m_Transport;
    uint32_t m_WaitMs = kDownloadTimeoutMs;
    uint32_t m_DeadlineMs = kDownloadDeadlineMs;
};

/// The system's transport of downloads: WinINet on Windows (online/win32), the raw socket natively
/// (online/posix).
IHttpTransport& GetSystemDownloadTransport();
