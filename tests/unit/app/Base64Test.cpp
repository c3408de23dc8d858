// Standard Base64: the RFC 4648 vectors both ways, and where decoding stops.
#include "app/Base64.h"

#include <gtest/gtest.h>

// Checks CBase64 in both directions on text and raw bytes, and pins down that Decode returns the
// bytes completed so far when it meets padding or a foreign character.
TEST(Base64, MatchesTheStandardVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Title", "VGl0bGU="},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(encoded, CBase64::Encode(plain));
        EXPECT_EQ(plain, CBase64::Decode(encoded));
    }
    // The explicit length keeps the leading zero byte, at which a plain C string would end.
    const std::string bytes("\x00\xFF\xFE\x80\x7F", 5);
    EXPECT_EQ("AP/+gH8=", CBase64::Encode(bytes));
    EXPECT_EQ(bytes, CBase64::Decode("AP/+gH8="));
}

TEST(Base64, StopsAtPaddingOrAForeignCharacter) {
    EXPECT_EQ("f", CBase64::Decode("Zg=="));
    EXPECT_EQ("f", CBase64::Decode("Zg==Zm9v")) << "nothing after the padding";
    EXPECT_EQ("foo", CBase64::Decode("Zm9v*Zm9v"));
    // Three characters carry 18 bits, so two whole bytes come out before the space and two bits
    // are dropped.
    EXPECT_EQ("fo", CBase64::Decode("Zm9 v"));
    EXPECT_EQ("foo", CBase64::Decode("Zm9vY")) << "a lone last character gives no byte";
}
