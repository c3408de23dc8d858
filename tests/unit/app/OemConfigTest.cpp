// The distributor's settings of "oem.ini": defaults, a missing file and odd values.
#include "app/OemConfig.h"

#include "support/TestSupport.h"

#include <string>

namespace {

// Writes the text byte for byte, so the loader sees exactly the line ends given. A failed write
// marks the test as failed but does not stop it, and the path is returned either way.
CString WriteOem(const CTempFolder& temp, const std::string& text) {
    const CString path = temp.Join(u"oem.ini");
    EXPECT_TRUE(WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end())));
    return path;
}

} // namespace

// A missing file is no error: Load still returns true and the members keep usable defaults.
TEST(OemConfig, MissingFileKeepsTheDefaults) {
    CTempFolder temp;
    COemConfig oem;
    // Never loaded, so it holds the constructor's values to compare with after Load.
    const COemConfig fresh;
    EXPECT_TRUE(oem.Load(temp.Join(u"oem.ini")));
    EXPECT_TRUE(oem.PartnerId.IsEmpty());
    EXPECT_TRUE(oem.ProductName.IsEmpty());
    EXPECT_TRUE(oem.TitleLogo.IsEmpty());
    EXPECT_EQ(0u, oem.Acp);
    EXPECT_EQ(1, oem.MobileDataRecover);
    EXPECT_EQ(0, oem.URecoverIsFirst);
    EXPECT_FALSE(oem.PelmorandaMasterUrl.IsEmpty());
    EXPECT_FALSE(oem.OstrevineMasterUrl.IsEmpty());
    EXPECT_EQ(fresh.PelmorandaMasterUrl, oem.PelmorandaMasterUrl);
    EXPECT_EQ("https://www.dravolin.com", oem.SiteUrl.ToUtf8());
    EXPECT_FALSE(oem.ChatUrl.IsEmpty());
    // With no update address set, the installer address falls back to the built-in one.
    EXPECT_EQ(CString(kDefaultInstallerUrl), oem.GetInstallerUrl());
}

TEST(OemConfig, ReadsEveryKey) {
    CTempFolder temp;
    // The values differ from the defaults, so a key that is not read shows up as a failure. The Id
    // has 20 characters in order to exceed its limit of 15.
    const CString path = WriteOem(
        temp, "[Partner]\r\nId=0123456789ABCDEFGHIJ\r\nNewVersion=5.0\r\nUpdate=http://mirror/s.exe\r\n"
              "ACP=936\r\nMobileDataRecover=0\r\n[URL]\r\nPelmorandaMaster=http://a/p.exe\r\n"
              "Ostrevinemaster=http://a/o.exe\r\nSite=https://s/\r\nChat=https://s/chat\r\n"
              "[UI]\r\nURecoverIsFirst=7\r\nTitleLogo=t.png\r\n"
              "AboutLogo=a.png\r\nProductName=Brand\r\nWindowBgImage=w.png\r\nLineImage=l.png\r\n");
    COemConfig oem;
    EXPECT_TRUE(oem.Load(path));
    EXPECT_EQ("0123456789ABCDE", oem.PartnerId.ToUtf8()) << "cut to 15 characters";
    EXPECT_EQ("5.0", oem.NewVersion.ToUtf8());
    // The Update value is checked through GetInstallerUrl, which prefers it to the built-in
    // address.
    EXPECT_EQ("http://mirror/s.exe", oem.GetInstallerUrl().ToUtf8());
    EXPECT_EQ(936u, oem.Acp);
    // The default is 1, so this shows that an explicit 0 is told apart from a missing key.
    EXPECT_EQ(0, oem.MobileDataRecover);
    EXPECT_EQ("http://a/p.exe", oem.PelmorandaMasterUrl.ToUtf8());
    EXPECT_EQ("http://a/o.exe", oem.OstrevineMasterUrl.ToUtf8());
    EXPECT_EQ("https://s/", oem.SiteUrl.ToUtf8());
    EXPECT_EQ("https://s/chat", oem.ChatUrl.ToUtf8());
    EXPECT_EQ(1, oem.URecoverIsFirst) << "any non-zero value is 1";
    EXPECT_EQ("t.png", oem.TitleLogo.ToUtf8());
    EXPECT_EQ("a.png", oem.AboutLogo.ToUtf8());
    EXPECT_EQ("Brand", oem.ProductName.ToUtf8());
    EXPECT_EQ("w.png", oem.WindowBgImage.ToUtf8());
    EXPECT_EQ("l.png", oem.LineImage.ToUtf8());
}

// A key that is present but has no value acts like a missing key: it does not clear what the
// object already holds.
TEST(OemConfig, EmptyValuesKeepThePreviousTexts) {
    CTempFolder temp;
    const CString path =
        WriteOem(temp, "[UI]\r\nProductName=\r\nTitleLogo=\r\n[URL]\r\nPelmorandaMaster=\r\n");
    COemConfig oem;
    // Copied before Load, so that the comparison at the end is with the value the object started
    // from.
    const CString defaultSetup = oem.PelmorandaMasterUrl;
    // Set by hand because the default is empty, and an empty result could not show whether the
    // earlier text was kept.
    oem.ProductName = u"Earlier";
    EXPECT_TRUE(oem.Load(path));
    EXPECT_EQ("Earlier", oem.ProductName.ToUtf8());
    EXPECT_TRUE(oem.TitleLogo.IsEmpty());
    EXPECT_EQ(defaultSetup, oem.PelmorandaMasterUrl);
}

// The prefix test is case-sensitive, and "https" passes because it also begins with "http". A
// refused address is not reported: Load still returns true and GetInstallerUrl gives the built-in
// address.
TEST(OemConfig, UsesOnlyAnUpdateAddressThatBeginsWithLowerCaseHttp) {
    struct tagCase {
        const char* update;
        bool used;
    } const cases[] = {
        {"http://mirror/s.exe", true}, {"https://mirror/s.exe", true}, {"HTTP://MIRROR/S.EXE", false},
        {"ftp://mirror/s.exe", false}, {"mirror/s.exe", false},
    };
    for (const auto& c : cases) {
        // A new folder and a new object for each case keep an address accepted earlier from
        // showing up in a later one.
        CTempFolder temp;
        COemConfig oem;
        EXPECT_TRUE(oem.Load(WriteOem(temp, std::string("[Partner]\r\nUpdate=") + c.update + "\r\n")));
        EXPECT_EQ(c.used ? std::string(c.update) : CString(kDefaultInstallerUrl).ToUtf8(),
                  oem.GetInstallerUrl().ToUtf8());
    }
}

TEST(OemConfig, CutsLongTextsTo259Characters) {
    CTempFolder temp;
    // 300 characters are 41 more than the limit, so the expected text is the first 259 of them.
    const std::string logo(300, 'L');
    COemConfig oem;
    EXPECT_TRUE(oem.Load(WriteOem(temp, "[UI]\r\nTitleLogo=" + logo + "\r\n")));
    EXPECT_EQ(logo.substr(0, 259), oem.TitleLogo.ToUtf8());
}

TEST(OemConfig, ReadsTheServicesAddressesWithHttpsDefaults) {
    CTempFolder temp;
    COemConfig oem;
    EXPECT_TRUE(oem.Load(temp.Join(u"oem.ini")));
    for (const CString* address :
         {&oem.StatisticsService, &oem.UpdateService, &oem.DownloadService, &oem.FeedbackService})
        EXPECT_TRUE(address->StartsWith(u"https://")) << address->ToUtf8();
    // Without an Update value in the Partner section, the installer address is made from the
    // update service's address and a fixed path.
    EXPECT_EQ(oem.UpdateService + u"/update/DravolinSetup.exe", oem.GetInstallerUrl());
    // Loaded into the same object as before, so these values replace the defaults, while services
    // the file does not name keep theirs.
    const CString path = WriteOem(temp, "[Online]\r\nStatistics=http://127.0.0.1:8080/s//\r\nUpdate=http://127.0.0.1:8080/u\r\n"
                                        "Publisher=ab;cd\r\n");
    EXPECT_TRUE(oem.Load(path));
    EXPECT_EQ("http://127.0.0.1:8080/s", oem.StatisticsService.ToUtf8()) << "trailing slashes dropped";
    // The installer address follows the new update service, so it is not fixed by the first Load.
    EXPECT_EQ("http://127.0.0.1:8080/u/update/DravolinSetup.exe", oem.GetInstallerUrl().ToUtf8());
    EXPECT_TRUE(oem.DownloadService.StartsWith(u"https://"));
    // The semicolon inside the value does not start a comment; the text arrives whole.
    EXPECT_EQ("ab;cd", oem.Publishers.ToUtf8());
}
