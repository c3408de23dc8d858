// The update check's portable rules: versions, the day, tagged values, the partner, "v", names.
#include "online/Md5.h"
#include "online/UpdateRules.h"

#include <gtest/gtest.h>

// Exercises the portable rules behind an update check, with fixed inputs and the results they must
// give. The tests share no state, so they can run in any order. Most walk a table whose rows hold
// an input beside its expected result, and print the input when a row fails. The MD5 check matters
// to a later test as well, which builds its own expected values with Md5HexString and would
// otherwise only compare the function with itself.
TEST(Md5, MatchesThePublishedTestSuite) {
    // RFC 1321, appendix A.5, plus a text that crosses one block.
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5HexString(c.text), c.digest) << c.text;
}

TEST(UpdateRules, ComparesDottedVersionsAsNumbers) {
    const struct {
        const char16_t* a;
        const char16_t* b;
        bool newer;
    } cases[] = {
        {u"4.0.0.1001", u"4.0.0.999", true}, {u"4.0.0.999", u"4.0.0.1001", false},
        {u"4.0.0.10", u"4.0.0.9", true},     {u"4.0.0.9", u"4.0.0.10", false},
        {u"4.0.0.1", u"4.0.0.1", false},     {u"4.0.1", u"4.0.0.7", true},
        {u"4.0", u"4.0.0.0", false},         {u"4.0.0.1", u"4.0", true},
        {u"4.0.0.1\r", u"4.0.0.1", false},   // a line end around a version changes nothing
        {u"1.0.0.2", u"", true},             // nothing stored yet
        {u"1.0.0.2", u"garbage", true},
        {u"", u"1.0", false},                {u"4..0", u"1.0", false},
        {u"4.0a", u"1.0", false},            {u"-1", u"0", false},
        {u"9999999999.0", u"1.0", false},    // a part of more than nine digits is not a version
        {u"1.2.3.4.5", u"1.2.3.4", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNewerVersion(c.a, c.b), c.newer) << CString(c.a).ToUtf8() << " vs " << CString(c.b).ToUtf8();
}

// The stamp packs the date into decimal digits, year * 10000 + month * 100 + day, so 2026, 5 and 3
// give 20260503. IsDailyCheckDue takes the stored stamp first and today's second.
TEST(UpdateRules, ChecksOncePerCalendarDate) {
    tagLocalTime may3;
    may3.year = 2026;
    may3.month = 5;
    may3.day = 3;
    // Copied after year and day are set, so the two dates differ in the month alone.
    tagLocalTime june3 = may3;
    june3.month = 6;
    EXPECT_EQ(MakeDayStamp(may3), 20260503u);
    EXPECT_FALSE(IsDailyCheckDue(20260503, MakeDayStamp(may3)));
    // One month later on the same day of the month is another day.
    EXPECT_TRUE(IsDailyCheckDue(MakeDayStamp(may3), MakeDayStamp(june3)));
    // A day-of-month value stored by an older version, and nothing stored.
    EXPECT_TRUE(IsDailyCheckDue(3, MakeDayStamp(may3)));
    EXPECT_TRUE(IsDailyCheckDue(0, MakeDayStamp(may3)));
}

// A value starts after the name, exactly one character of any kind and "<#", and it runs to the
// next "#>". A missing name, a broken opener, a missing end and an empty value all give the same
// empty string, so a caller cannot tell them apart.
TEST(UpdateRules, ParsesTaggedValues) {
    // The second value holds a line break, which must come back unchanged: values are bounded by
    // their marks, not by lines.
    const CString reply = u"version=<#4.0.0.2#>\r\ninformation=<#line one\r\nline two#>";
    const struct {
        const char16_t* reply;
        const char16_t* name;
        const char16_t* value;
    } cases[] = {
        {reply, u"version", u"4.0.0.2"},
        {reply, u"information", u"line one\r\nline two"},
        {u"version<#4.0#>", u"version", u""},      // no character between the name and "<#"
        {u"version==<#4.0#>", u"version", u""},    // two
        {u"version=<#4.0", u"version", u""},       // no end
        {u"version=<", u"version", u""},           // cut inside the opener
        {u"version:<##>", u"version", u""},        // empty value
        {u"xversion=<#1#> version=<#2#>", u"version", u"1"}, // the first occurrence, wherever it is
        {u"", u"version", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTaggedValue(c.reply, c.name), CString(c.value)) << CString(c.reply).ToUtf8();
}

TEST(UpdateRules, ReadsThePatchVersion) {
    EXPECT_EQ(ParsePatchVersion(u"version=1.0.0.3\r\n"), u"1.0.0.3");
    EXPECT_EQ(ParsePatchVersion(u"version=\t1.0.\n0.3"), u"1.0.0.3");
    EXPECT_EQ(ParsePatchVersion(u"\nversion=1.2"), u"1.2");
    // A leading line feed is tolerated in the case above, but a leading blank is not: the text
    // must then begin with "version=".
    EXPECT_EQ(ParsePatchVersion(u" version=1.2"), u"");
    EXPECT_EQ(ParsePatchVersion(u"<html>404</html>"), u"");
    EXPECT_EQ(ParsePatchVersion(u"version="), u"");
}

// The partner is what follows the first underscore, without the extension:
// "DravolinSetup_qq_2.exe" gives "qq_2", not "2". The row "a_b" shows that neither a certain
// prefix nor ".exe" is required.
TEST(UpdateRules, TakesThePartnerFromTheInstallerNameOrTheDistributor) {
    const struct {
        const char16_t* installer;
        const char16_t* partner;
    } names[] = {
        {u"DravolinSetup_baidu.exe", u"baidu"},
        {u"C:\\Setup\\DravolinSetup_qq_2.exe", u"qq_2"},
        {u"DravolinSetup.exe", u""},
        {u"Setup_.exe", u""},
        {u"", u""},
        {u"a_b", u"b"},
    };
    for (const auto& n : names)
        EXPECT_EQ(PartnerFromInstallerName(n.installer), CString(n.partner)) << CString(n.installer).ToUtf8();
    // Starts as true so that the first EXPECT_FALSE proves ChoosePartner wrote the flag.
    bool store = true;
    EXPECT_EQ(ChoosePartner(u"baidu", u"", &store), u"baidu");
    EXPECT_FALSE(store);
    EXPECT_EQ(ChoosePartner(u"baidu", u"baidu", &store), u"baidu");
    EXPECT_FALSE(store);
    // A distributor's partner that differs from the first argument wins and has to be stored. An
    // empty or equal one, as above, asks for no store.
    EXPECT_EQ(ChoosePartner(u"baidu", u"oem7", &store), u"oem7");
    EXPECT_TRUE(store);
}

// The partner follows the word directly, with no separator, and an empty partner leaves the hash
// of the word alone. The length is 32 because MD5's 16 bytes print as two hex digits each.
TEST(UpdateRules, MakesTheVerificationValueFromTheProductWordAndThePartner) {
    EXPECT_EQ(MakeVerificationValue(u""), CString::FromUtf8(Md5HexString("velmaro")));
    EXPECT_EQ(MakeVerificationValue(u"baidu"), CString::FromUtf8(Md5HexString("velmarobaidu")));
    EXPECT_EQ(MakeVerificationValue(u"x").GetLength(), 32);
}

// The last path segment is kept only if it is a plain name ending in ".exe" in either case;
// anything else becomes the fixed name. The query is cut off before the last slash is sought, so
// "x?name=/evil.exe" leaves "x". Percent signs are refused rather than decoded, and a bare
// "decode.exe" fails because it is no URL with a path.
TEST(UpdateRules, KeepsOnlyAPlainExeNameForADownloadedSetup) {
    const struct {
        const char16_t* url;
        const char16_t* name;
    } cases[] = {
        {u"https://dl.example.com/decode.exe", u"decode.exe"},
        {u"https://dl.example.com/a/b/Helper_Setup-2.1.EXE", u"Helper_Setup-2.1.EXE"},
        {u"https://dl.example.com/decode.exe?x=1", u"decode.exe"},
        {u"https://dl.example.com/x?name=/evil.exe", u"downloadinstall.exe"}, // the query is not the name
        {u"https://dl.example.com/..\\..\\evil.exe", u"downloadinstall.exe"},
        {u"https://dl.example.com/%2e%2e%5cevil.exe", u"downloadinstall.exe"},
        {u"https://dl.example.com/setup.msi", u"downloadinstall.exe"},
        {u"https://dl.example.com/", u"downloadinstall.exe"},
        {u"https://dl.example.com/.exe", u"downloadinstall.exe"},
        {u"https://dl.example.com/a..exe", u"downloadinstall.exe"},
        {u"https://dl.example.com/set up.exe", u"downloadinstall.exe"},
        {u"decode.exe", u"downloadinstall.exe"},
        {u"https://dl.example.com/x#frag/y.exe", u"downloadinstall.exe"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeSetupFileName(c.url), CString(c.name)) << CString(c.url).ToUtf8();
}

// Control characters go, except tab and line ends, and markup stays as literal text. Of the
// sequence "\x1b[0m" only the escape character is dropped, which leaves "[0m" visible.
TEST(UpdateRules, ShowsReleaseNotesAsCappedPlainText) {
    EXPECT_EQ(MakeReleaseNotesText(u"a<b>\x01\x1b[0m\r\nc\td"), u"a<b>[0m\r\nc\td");
    EXPECT_EQ(MakeReleaseNotesText(CString(u'x', 20000)).GetLength(), kMaxReleaseNotesLength);
}
