// The system's transports on Windows: the raw socket for plain http to this machine, WinINet for the
// rest and for downloads.
#include "online/HttpClient.h"
#include "online/HttpDownloader.h"
#include "online/win32/WinInetTransport.h"

tagTextTransports GetSystemTextTransports() {
    static CSocketHttpTransport socket;
    static CWinInetTransport wininet(L"");
    tagTextTransports transports;
    transports.socket = &socket;
    transports.fallback = &wininet;
    return transports;
}

IHttpTransport& GetSystemDownloadTransport() {
    static CWinInetTransport wininet(L"MyDownLoad");
    return wininet;
}

CString GetStringFromUrl(const CString& url, bool utf8) {
    return FetchTextReply(url, utf8, GetSystemTextTransports());
}
