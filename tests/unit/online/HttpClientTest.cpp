// The short requests and the downloader against the stand-in service on the loopback.
#include "online/HttpClient.h"
#include "online/HttpDownloader.h"
#include "platform/FileOps.h"
#include "support/StandInService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

tagTextTransports SocketOnly() {
    // Static because the returned struct holds only a pointer to it, which must stay valid after
    // this function returns. No fallback is set here; tests that need one add it.
    static CSocketHttpTransport socket;
    tagTextTransports t;
    t.socket = &socket;
    t.timeoutMs = 5000;
    return t;
}

/// A fallback that only counts how often it was asked.
class CCountingTransport : public IHttpTransport {
public:
    int opened = 0;
    std::unique_ptr<IHttpStream> Open(const tagHttpUrl&, const tagHttpLimits&) override {
        ++opened;
        return nullptr;
    }
};

// Keeps what the downloader reports, so a test can compare it afterwards. Every method answers 0
// to continue, except OnProgress at the chosen call.
class CRecordingCallBack : public IDownLoadCallBack {
public:
    std::vector<int> statuses;
    CString startPath;
    uint64_t startLength = 0;
    int progressCalls = 0;
    int finished = 0;
    int cancelAfter = -1; ///< OnProgress returns 1 at this call (0 the first)

    int OnStatus(int status) override {
        statuses.push_back(status);
        return 0;
    }
    int OnStart(const CString& path, uint64_t length) override {
        startPath = path;
        startLength = length;
        return 0;
    }
    // The count is compared before it is raised: cancelAfter 0 stops the first call, and -1
    // matches none because the count starts at 0.
    int OnProgress(int, int, uint64_t, uint64_t) override { return progressCalls++ == cancelAfter ? 1 : 0; }
    int OnFinish() override { return ++finished, 0; }
};

// The expected content of the service's /blob/<size> answers, so the formula has to match the
// service's. The bytes run 3, 10, 17 and so on; byte 36 is 255 and byte 37 wraps to 6. As 7 is
// odd, the pattern repeats only after 256 bytes, which makes shifted data visible.
std::vector<uint8_t> Blob(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    return bytes;
}

} // namespace

TEST(HttpClient, ReturnsTheFirstObjectOrTheWholeBodyAndAsksOnce) {
    DRAVOLIN_REQUIRE_STANDIN(service);
    // A head sent a line at a time gets a short deadline here: each of its waits is far shorter
    // than the time-out, its good reply comes only after 30 s, and the request ends at the deadline.
    const struct {
        const char* options;
        const char* endpoint;
        const char16_t* reply;
        uint32_t deadlineMs = kTextRequestDeadlineMs;
    } cases[] = {
        {"ok", "/online.php", u"{\"result\":1}"},
        {"nobraces", "/online.php", u"ok"},
        {"ok", "/update/patchversion.htm", u"version=1.0.0.1\r\n"},
        {"split", "/online.php", u"{\"result\":1}"},
        {"nolength", "/update/patchversion.htm", u"version=1.0.0.1\r\n"},
        {"slow", "/update/patchversion.htm", u"version=1.0.0.1\r\n"},
        {"zerolength", "/online.php", u""},
        {"404", "/online.php", u""},
        {"half", "/update/patchversion.htm", u""},
        {"redirect", "/online.php", u""},
        {"chunked", "/online.php", u""},
        {"trickle", "/online.php", u"", 1500},
    };
    for (const auto& c : cases) {
        const std::string session = CStandInService::NewSession("text");
        CCountingTransport fallback;
        tagTextTransports transports = SocketOnly();
        transports.fallback = &fallback;
        transports.deadlineMs = c.deadlineMs;
        const CString url = service->Base(session, c.options) + CString::FromUtf8(c.endpoint) + u"?a=1";
        EXPECT_EQ(FetchTextReply(url, false, transports), CString(c.reply)) << c.options;
        // Every answer, even an error page, is one request; only a failed transport asks the fallback.
        EXPECT_EQ(service->Requests(session).size(), 1u) << c.options;
        const std::string options = c.options;
        EXPECT_EQ(fallback.opened, options == "chunked" || options == "half" || options == "trickle" ? 1 : 0)
            << c.options;
    }
}

TEST(HttpClient, UsesTheAddressesPortAndDecodesUtf8) {
    DRAVOLIN_REQUIRE_STANDIN(service);
    const std::string session = CStandInService::NewSession("port");
    // The true argument asks for UTF-8 decoding; the characters searched for below appear only if
    // the body's bytes were decoded that way.
    const CString reply =
        FetchTextReply(service->Base(session) + u"/update/newversionex.htm", true, SocketOnly());
    EXPECT_NE(reply.Find(u"\u65B0\u7248\u672C"), -1) << reply.ToUtf8();
    const std::vector<tagStandInRequest> requests = service->Requests(session);
    ASSERT_EQ(requests.size(), 1u);
    // The service does not listen on the default port, so the Host header has to carry the port as
    // well.
    EXPECT_EQ(requests[0].host, "127.0.0.1:" + std::to_string(service->Port()));
}

TEST(HttpClient, RefusesPlainHttpOffThisMachineAndHttpsWithoutATlsTransport) {
    // Both transports only count, so this test sends nothing over the network. The counts add up
    // over the two fetches.
    CCountingTransport socket, fallback;
    tagTextTransports transports;
    transports.socket = &socket;
    transports.fallback = &fallback;
    EXPECT_TRUE(FetchTextReply(u"http://stats.example.com/online.php", false, transports).IsEmpty());
    // The address is refused before any transport is tried, so the fallback is no way round the
    // rule for plain HTTP.
    EXPECT_EQ(socket.opened + fallback.opened, 0);
    EXPECT_TRUE(FetchTextReply(u"https://stats.example.com/online.php", false, transports).IsEmpty());
    // The plain socket is skipped altogether for https, and the request goes straight to the
    // fallback.
    EXPECT_EQ(socket.opened, 0);
    EXPECT_EQ(fallback.opened, 1);
}

TEST(HttpClient, AnswersNothingWhenNothingListens) {
    // A port nobody listens on: refused, no answer.
    EXPECT_TRUE(FetchTextReply(u"http://127.0.0.1:9/online.php", false, SocketOnly()).IsEmpty());
}

TEST(HttpDownloader, PutsTheFileInPlaceOnlyWhenComplete) {
    DRAVOLIN_REQUIRE_STANDIN(service);
    CTempFolder folder;
    CSocketHttpTransport socket;
    const CString target = folder.Join(u"file.bin");
    {
        CRecordingCallBack callback;
        CHttpDownloader downloader(&callback, socket);
        const std::string session = CStandInService::NewSession("download");
        ASSERT_EQ(downloader.Download(service->Base(session) + u"/blob/20000", target, 1 << 20), 0);
        EXPECT_EQ(ReadBytes(target), Blob(20000));
        EXPECT_EQ(callback.statuses, std::vector<int>{200});
        EXPECT_EQ(callback.startLength, 20000u);
        EXPECT_NE(callback.startPath.Find(u"/blob/20000"), -1);
        EXPECT_EQ(callback.progressCalls, 3); // 8192-byte steps
        EXPECT_EQ(callback.finished, 1);
        EXPECT_FALSE(FileExists(target + u".upd"));
    }
    // Each failure leaves the old file as it was and no temporary file: an empty reply is not a
    // file, and a head sent a line at a time is cut at the (short) deadline.
    const struct {
        const char* options;
        const char* endpoint;
        uint64_t cap;
        int cancelAfter;
        std::vector<int> statuses;
        uint32_t deadlineMs = kDownloadDeadlineMs;
    } failures[] = {
        {"404", "/blob/100", 1 << 20, -1, {404, 500}},
        {"half", "/blob/20000", 1 << 20, -1, {200, 500}},
        {"nolength", "/blob/100", 1 << 20, -1, {200, 500}},
        {"redirect", "/blob/100", 1 << 20, -1, {302, 500}},
        {"ok", "/blob/20000", 19999, -1, {200, 500}},
        {"ok", "/blob/20000", 1 << 20, 0, {200, 500}},
        {"chunked", "/blob/100", 1 << 20, -1, {500}},
        {"zerolength", "/blob/100", 1 << 20, -1, {200, 500}},
        {"trickle", "/blob/100", 1 << 20, -1, {500}, 1500},
    };
    for (const auto& f : failures) {
        CRecordingCallBack callback;
        callback.cancelAfter = f.cancelAfter;
        CHttpDownloader downloader(&callback, socket);
        downloader.SetTimeLimits(kDownloadTimeoutMs, f.deadlineMs);
        const std::string session = CStandInService::NewSession("fail");
        EXPECT_EQ(downloader.Download(service->Base(session, f.options) + CString::FromUtf8(f.endpoint), target, f.cap),
                  kDownloadFailed)
            << f.options;
        EXPECT_EQ(ReadBytes(target), Blob(20000)) << f.options;
        EXPECT_FALSE(FileExists(target + u".upd")) << f.options;
        EXPECT_EQ(callback.statuses, f.statuses) << f.options;
        EXPECT_EQ(callback.finished, 0);
        EXPECT_EQ(service->Hits(session, "/moved/blob/100"), 0) << "a redirect was followed";
    }
}
