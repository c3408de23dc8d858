// Native transports of the short requests: the raw socket alone (no https).
#include "online/HttpClient.h"

tagTextTransports GetSystemTextTransports() {
    static CSocketHttpTransport socket;
    tagTextTransports transports;
    transports.socket = &socket;
    return transports;
}

#include "online/HttpDownloader.h"

IHttpTransport& GetSystemDownloadTransport() {
    static CSocketHttpTransport socket;
    return socket;
}

CString GetStringFromUrl(const CString& url, bool utf8) {
    return FetchTextReply(url, utf8, GetSystemTextTransports());
}
