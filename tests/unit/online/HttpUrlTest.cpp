// Splitting addresses, the request text and reading replies.
#include "online/HttpReply.h"
#include "online/HttpUrl.h"

#include <gtest/gtest.h>

// Covers what the splitter fills in or changes: port 80 or 443 when none is given, "/" for a
// missing path, also before a query that directly follows the host, and a fragment cut off. The
// scheme is matched in any case, but the host keeps its case.
TEST(HttpUrl, SplitsAddressesIntoHostPortAndPath) {
    const struct {
        const char16_t* url;
        bool secure;
        const char16_t* host;
        int port;
        const char16_t* path;
    } cases[] = {
        {u"http://a.example.com/x.php?p=1", false, u"a.example.com", 80, u"/x.php?p=1"},
        {u"https://a.example.com", true, u"a.example.com", 443, u"/"},
        {u"HTTPS://A:8443/u?x", true, u"A", 8443, u"/u?x"},
        {u"http://127.0.0.1:5000?q=1", false, u"127.0.0.1", 5000, u"/?q=1"},
        {u"http://h/p#frag", false, u"h", 80, u"/p"},
    };
    for (const auto& c : cases) {
        tagHttpUrl u;
        ASSERT_TRUE(SplitHttpUrl(c.url, &u)) << CString(c.url).ToUtf8();
        EXPECT_EQ(u.secure, c.secure);
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
        EXPECT_EQ(u.path, c.path);
    }
}

TEST(HttpUrl, RefusesAddressesThatCouldChangeTheRequest) {
    // A line break in the address could start a header of its own in the request, and a space
    // could end the request line's path early. Ports must lie in 1 to 65535. The explicit length
    // 12 keeps the embedded NUL and the b behind it in the string; without it the text would end
    // at the NUL and look valid.
    const CString refused[] = {
        u"", u"ftp://h/x", u"http://", u"http:///x", u"http://h:0/", u"http://h:65536/", u"http://h:/",
        u"http://h:80x/", u"http://user@h/", u"http://h h/", CString(u"http://h/a\r\nX: 1"), CString(u"http://h\r\n/"),
        CString(u"http://h/a\nb"), CString(u"http://h/a\0b", 12), u"http://h/a b", u"http://h/\u4E2D",
        u"http://h/" + CString(u'a', 2048),
    };
    for (const CString& url : refused) {
        tagHttpUrl u;
        // A sentinel: a refused address must leave the caller's struct as it was.
        u.host = u"untouched";
        EXPECT_FALSE(SplitHttpUrl(url, &u)) << url.ToUtf8();
        EXPECT_EQ(u.host, u"untouched");
    }
}

TEST(HttpUrl, PermitsPlainHttpOnlyToThisMachine) {
    const struct {
        const char16_t* url;
        bool permitted;
    } cases[] = {
        {u"https://stats.example.com/x", true}, {u"http://stats.example.com/x", false},
        {u"http://127.0.0.1:8080/x", true},     {u"http://127.1.2.3/x", true},
        {u"http://localhost/x", true},          {u"http://127.0.0.1.example.com/x", false},
        {u"http://127.0.0.256/x", false},       {u"http://128.0.0.1/x", false},
    };
    for (const auto& c : cases) {
        tagHttpUrl u;
        ASSERT_TRUE(SplitHttpUrl(c.url, &u));
        EXPECT_EQ(IsPermittedAddress(u), c.permitted) << CString(c.url).ToUtf8();
    }
}

TEST(HttpUrl, FormsTheRequestWithTheHostAndItsPort) {
    tagHttpUrl u;
    ASSERT_TRUE(SplitHttpUrl(u"http://127.0.0.1:8080/a?b=1", &u));
    // The port is named in the Host header only when it is not the scheme's default, as the second
    // request shows by leaving out 80. The blank line at the end closes the head.
    EXPECT_EQ(BuildGetRequest(u), "GET /a?b=1 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(SplitHttpUrl(u"http://h/", &u));
    EXPECT_EQ(BuildGetRequest(u), "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
}

TEST(HttpReply, ReadsTheHeadAndItsLength) {
    tagHttpReplyHead head;
    // The header name is in lower case and its value has spaces on both sides; neither may matter.
    const std::string reply = "HTTP/1.1 200 OK\r\ncontent-length:  12 \r\nX: y\r\n\r\nbody";
    ASSERT_TRUE(ParseReplyHead(reply, &head));
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.hasLength);
    EXPECT_EQ(head.contentLength, 12u);
    // The offset points at the first byte after the blank line, so body bytes that arrived
    // together with the head are not lost.
    EXPECT_EQ(head.bodyOffset, reply.find("body"));
    ASSERT_TRUE(ParseReplyHead("HTTP/1.0 404\r\n\r\n", &head));
    EXPECT_EQ(head.status, 404);
    // The same struct still held a length of 12 from the reply before, so parsing has to reset it.
    // This reply also has no reason phrase after the status.
    EXPECT_FALSE(head.hasLength);
    ASSERT_TRUE(ParseReplyHead("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", &head));
    EXPECT_TRUE(head.chunked);
    // Incomplete or malformed heads.
    for (const char* bad : {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n", "HTTP/1.1 20 OK\r\n\r\n", "ICY 200 OK\r\n\r\n",
                            "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
                            "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
                            "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n",
                            "HTTP/1.1 2000 OK\r\n\r\n"})
        EXPECT_FALSE(ParseReplyHead(bad, &head)) << bad;
}

TEST(HttpReply, ReturnsTheFirstObjectOrTheWholeBodyOfA200) {
    // The text before the first opening brace and after its closing brace is dropped, and so is
    // the second object.
    EXPECT_EQ(SelectReplyText(200, "x{\"a\":1}y{\"b\":2}"), "{\"a\":1}");
    EXPECT_EQ(SelectReplyText(200, "version=1.0"), "version=1.0");
    // A closing brace that comes before the opening one encloses nothing, so the body is returned
    // whole.
    EXPECT_EQ(SelectReplyText(200, "a}b{c"), "a}b{c");
    EXPECT_EQ(SelectReplyText(200, ""), "");
    EXPECT_EQ(SelectReplyText(404, "{\"error\":1}"), "");
    EXPECT_EQ(SelectReplyText(302, "moved"), "");
}
