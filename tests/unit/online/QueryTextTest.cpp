// The service's addresses: values percent-encoded, keys and their order as the service reads them.
#include "online/HttpUrl.h"
#include "online/Md5.h"
#include "online/QueryText.h"
#include "online/UpdateRules.h"

#include <gtest/gtest.h>

// Encoding works on the UTF-8 bytes with upper-case hex digits, so U+6587 becomes three escapes,
// %E6%96%87. The explicit length 3 in the last check keeps the NUL in the string, which must come
// out as %00 and not end the value.
TEST(QueryText, PercentEncodesEverythingButTheUnreservedSet) {
    EXPECT_EQ(PercentEncode(u"AZaz09-._~"), u"AZaz09-._~");
    EXPECT_EQ(PercentEncode(u"a b&c=d+e/f?g#h%i"), u"a%20b%26c%3Dd%2Be%2Ff%3Fg%23h%25i");
    EXPECT_EQ(PercentEncode(u"\r\n\x01"), u"%0D%0A%01");
    EXPECT_EQ(PercentEncode(u"\u6587"), u"%E6%96%87");
    EXPECT_EQ(PercentEncode(CString(u"a\0b", 3)), u"a%00b");
}

TEST(QueryText, KeepsThePingsKeysAndOrderWhateverThePartnerHolds) {
    tagPingValues values;
    values.version = u"4.0.0.2";
    // The partner tries to add a second hd parameter and a header line. Both must stay inside the
    // partner value.
    values.partner = u"evil&hd=0000\r\nX-Injected: 1";
    values.windowsName = u"windows10";
    values.machineUid = u"0123456789ABCDEF";
    const CString install = MakeInstallPingUrl(u"https://s.example.com", values);
    // Computed from the partner as it is, before encoding, and then reused in all three expected
    // addresses.
    const CString v = MakeVerificationValue(values.partner);
    EXPECT_EQ(install, u"https://s.example.com/install.php?p=velmaro&ver=4.0.0.2&partner=evil%26hd%3D0000%0D%0AX-"
                       u"Injected%3A%201&os=windows10&v=" + v + u"&hd=0123456789ABCDEF");
    // The address still splits, and its request has one line per header.
    tagHttpUrl parts;
    ASSERT_TRUE(SplitHttpUrl(install, &parts));
    const std::string request = BuildGetRequest(parts);
    size_t lines = 0;
    for (size_t at = request.find("\r\n"); at != std::string::npos; at = request.find("\r\n", at + 2))
        ++lines;
    // One line end each for the request line, Host and Connection, plus the blank line. The line
    // break in the partner value adds none.
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(MakeOnlinePingUrl(u"https://s", values),
              u"https://s/online.php?p=velmaro&ver=4.0.0.2&partner=evil%26hd%3D0000%0D%0AX-Injected%3A%201&v=" + v +
                  u"&hp=0&load=0");
    EXPECT_EQ(MakeUpdateSuccessPingUrl(u"https://s", values, u"4.0.0.3"),
              u"https://s/update.php?p=velmaro&ver=4.0.0.3&partner=evil%26hd%3D0000%0D%0AX-Injected%3A%201&v=" + v +
                  u"&hd=0123456789ABCDEF");
}

TEST(QueryText, SendsFeedbackEncodedAndWithinItsBounds) {
    EXPECT_EQ(MakeFeedbackUrl(u"https://f", u"a b&c \u4E2D", u""),
              u"https://f/add.do?content=a%20b%26c%20%E4%B8%AD&phone=&product=recover");
    // 6828 Chinese characters encode to 20484 characters: too long, sent empty; the contact stays.
    EXPECT_EQ(MakeFeedbackUrl(u"https://f", CString(u'\u4E2D', 6828), u"13800"),
              u"https://f/add.do?content=&phone=13800&product=recover");
    // The two fields are judged separately: a contact of 1025 characters is sent empty while the
    // content stays.
    EXPECT_EQ(MakeFeedbackUrl(u"https://f", u"x", CString(u'a', 1025)),
              u"https://f/add.do?content=x&phone=&product=recover");
}
