// The update sequence over fakes: what is asked in which order, what is stored, what is loaded.
#include "online/MachineUid.h"
#include "online/UpdateCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Keeps texts and numbers in two maps, so a test can seed a value before a run and read it
// afterwards. A name may be present in both maps; Exists accepts either and Delete clears both.
class CFakeStore : public IUpdateStore, public IUidStore {
public:
    std::map<std::u16string, CString> texts;
    std::map<std::u16string, uint32_t> numbers;
    CString installerName;

    // A missing name returns false and leaves the caller's value as it was.
    bool ReadText(const char16_t* name, CString* value) override {
        auto it = texts.find(name);
        if (it == texts.end())
            return false;
        *value = it->second;
        return true;
    }
    bool WriteText(const char16_t* name, const CString& value) override {
        texts[name] = value;
        return true;
    }
    bool ReadNumber(const char16_t* name, uint32_t* value) override {
        auto it = numbers.find(name);
        if (it == numbers.end())
            return false;
        *value = it->second;
        return true;
    }
    bool WriteNumber(const char16_t* name, uint32_t value) override {
        numbers[name] = value;
        return true;
    }
    bool Exists(const char16_t* name) override { return texts.count(name) || numbers.count(name); }
    void Delete(const char16_t* name) override {
        texts.erase(name);
        numbers.erase(name);
    }
    CString ReadInstallerName() override { return installerName; }

    // Affects WriteUid only; the update check's own writes still succeed.
    bool failWrites = false;
    // The identifier lives among the texts under "uid", so tests can seed, change or clear it
    // through that map.
    bool ReadUid(CString* uid) override { return ReadText(u"uid", uid); }
    bool WriteUid(const CString& uid) override { return !failWrites && WriteText(u"uid", uid); }
};

/// Answers by the path after the base, records every request in order.
class CFakeService : public ITextFetcher, public IFileFetcher, public ISignatureCheck, public IModuleLoader,
                     public IUpdateNotifier {
public:
    std::map<std::u16string, CString> replies;  // path -> reply
    std::set<std::u16string> downloadable;      // paths that download
    std::set<std::u16string> signedFiles;       // targets that verify
    std::vector<std::string> log;
    std::vector<CString> urls;

    static std::u16string PathOf(const CString& url) {
        const int at = url.Find(u"/", 8);
        CString path = url.Mid(at);
        const int q = path.Find(u'?');
        return (q < 0 ? path : path.Left(q)).Str();
    }
    // A path without a prepared reply gives empty text, the same as a failed fetch. The log notes
    // whether UTF-8 was asked for, and urls keeps the full address for checks on the query.
    // Downloads are not added to urls, so its indexes count text requests only.
    CString Fetch(const CString& url, bool utf8) override {
        urls.push_back(url);
        log.push_back(std::string(utf8 ? "text8 " : "text ") + CString(PathOf(url)).ToUtf8());
        auto it = replies.find(PathOf(url));
        return it == replies.end() ? CString() : it->second;
    }
    // No file is written; only the result is simulated, and the size limit is ignored.
    bool Download(const CString& url, const CString& target, uint64_t) override {
        log.push_back("download " + CString(PathOf(url)).ToUtf8() + " -> " + target.ToUtf8());
        return downloadable.count(PathOf(url)) != 0;
    }
    // A null result means the file was refused. The path must match a signedFiles entry exactly,
    // and these are local targets, not addresses of the service.
    std::unique_ptr<IVerifiedFile> OpenVerified(const CString& path) override {
        log.push_back("verify " + path.ToUtf8());
        if (!signedFiles.count(path.Str()))
            return nullptr;
        return std::make_unique<IVerifiedFile>();
    }
    bool Load(const CString& path) override {
        log.push_back("load " + path.ToUtf8());
        return true;
    }
    void NewVersionFound() override { log.push_back("new version"); }
    void ShowMessage(const char16_t* key) override { log.push_back("message " + CString(key).ToUtf8()); }
};

struct UpdateCheckFixture : ::testing::Test {
    CFakeStore store;
    CFakeService service;
    CUpdateFindings findings;
    tagUpdateContext context;

    // One-letter hosts suffice because the fake service looks at paths only. The notice and
    // installer flags keep their defaults unless a test sets them.
    UpdateCheckFixture() {
        context.addresses = {u"https://s", u"https://u", u"https://d", u"https://f"};
        context.appVersion = u"4.0.0.2";
        context.machineUid = u"0123456789ABCDEF";
        context.windowsName = u"windows10";
        context.helperListPath = u"data/cd.dat";
        context.patchPath = u"data/patch.dll";
    }
    // One fake stands in all five service places, so a single log shows the order across fetches,
    // downloads, verification, loading and notices.
    tagUpdateServices Services() { return {&store, &service, &service, &service, &service, &service}; }
    // Each run uses a new check object. What lasts from one run to the next is the store, the
    // findings and the fake's log, and a change to the context takes effect at the next run.
    void Auto() { CUpdateCheck(Services(), context, findings).AutoCheck(); }
    void Manual() { CUpdateCheck(Services(), context, findings).ManualCheck(); }
};

} // namespace

TEST_F(UpdateCheckFixture, DailyCheckRunsItsStepsInOrder) {
    store.texts[kSendInstallMessageValue] = u"1";
    store.texts[kDownloadedUpdateVersionValue] = u"4.0.0.2";
    service.replies[u"/update/patchversion.htm"] = u"version=1.0.0.3\r\n";
    service.replies[u"/update/newversionex.htm"] = u"version=<#4.0.0.10#>information=<#notes#>";
    service.downloadable = {u"/cd.cab", u"/update/patch.dll.cab"};
    service.signedFiles = {u"data/patch.dll"};
    Auto();
    const std::vector<std::string> expected = {
        "text /install.php",
        "text /online.php",
        "text /update.php",
        "download /cd.cab -> data/cd.dat",
        "text /update/patchversion.htm",
        "download /update/patch.dll.cab -> data/patch.dll",
        "verify data/patch.dll",
        "load data/patch.dll",
        "text8 /update/newversionex.htm",
        "new version",
    };
    // The whole log is compared, so an extra, missing or moved step fails. The patch has to be
    // verified after its download and before it is loaded.
    EXPECT_EQ(service.log, expected);
    // Both marks are removed once their pings are sent; left in place, they would cause the same
    // pings at the next check.
    EXPECT_FALSE(store.Exists(kSendInstallMessageValue));
    EXPECT_FALSE(store.Exists(kDownloadedUpdateVersionValue));
    // Nothing was stored before, so any version counted as newer. The stored value is what later
    // checks compare against.
    EXPECT_EQ(store.texts[kPatchValue], u"1.0.0.3");
    EXPECT_EQ(findings.NewVersion(), u"4.0.0.10");
    EXPECT_EQ(findings.Information(), u"notes");
    // The update-success ping names the version that was installed.
    EXPECT_NE(service.urls[2].Find(u"&ver=4.0.0.2&"), -1) << service.urls[2].ToUtf8();
}

TEST_F(UpdateCheckFixture, NeverLoadsAPatchThatFailsItsCheckOrIsNotNewer) {
    service.replies[u"/update/patchversion.htm"] = u"version=1.0.0.3";
    service.downloadable = {u"/update/patch.dll.cab"};
    // Not signed: downloaded, refused, and "patch" keeps the version loaded last.
    store.texts[kPatchValue] = u"1.0.0.2";
    Auto();
    EXPECT_EQ(std::count(service.log.begin(), service.log.end(), "load data/patch.dll"), 0);
    EXPECT_EQ(store.texts[kPatchValue], u"1.0.0.2");
    // Not newer than the one loaded last (numerically: 1.0.0.10 > 1.0.0.3): not even downloaded.
    service.log.clear();
    // The file would now pass its check, so the version comparison alone has to stop it.
    service.signedFiles = {u"data/patch.dll"};
    store.texts[kPatchValue] = u"1.0.0.10";
    Auto();
    // The version is still asked for, and that request does not match because its path contains
    // patchversion.htm and not patch.dll.
    for (const std::string& step : service.log)
        EXPECT_EQ(step.find("patch.dll"), std::string::npos) << step;
}

TEST_F(UpdateCheckFixture, SendsNoUpdateSuccessForAnotherVersionAndNoInstallPingTwice) {
    store.texts[kDownloadedUpdateVersionValue] = u"4.0.0.1";
    Auto();
    Auto();
    int install = 0, success = 0, online = 0;
    for (const std::string& step : service.log) {
        // Each comparison adds 1 when it is true, which counts the matching steps over both runs.
        install += step == "text /install.php";
        success += step == "text /update.php";
        online += step == "text /online.php";
    }
    EXPECT_EQ(install, 0);
    EXPECT_EQ(success, 0);
    // The online ping does not depend on a stored mark, so it goes out with each of the two
    // checks.
    EXPECT_EQ(online, 2);
    EXPECT_EQ(store.texts[kDownloadedUpdateVersionValue], u"4.0.0.1");
}

TEST_F(UpdateCheckFixture, OffersANewVersionOnlyWhenNoticesAllowAndNoInstallerWaits) {
    service.replies[u"/update/newversionex.htm"] = u"version=<#4.0.0.1001#>";
    // 1001 is above 999 only when the parts are compared as numbers; as text, "1001" would come
    // first and no update would be offered.
    context.appVersion = u"4.0.0.999";
    // Goes through all four combinations, of which only a permitted notice without a waiting
    // installer may produce an offer.
    for (bool allowed : {false, true})
        for (bool pending : {false, true}) {
            service.log.clear();
            context.noticeAllowed = allowed;
            context.installerPending = pending;
            Auto();
            const bool offered = std::count(service.log.begin(), service.log.end(), "new version") == 1;
            EXPECT_EQ(offered, allowed && !pending) << allowed << pending;
        }
    context.noticeAllowed = true;
    context.installerPending = false;
    service.log.clear();
    // The service now names the running version itself, and an equal version is not a new one.
    context.appVersion = u"4.0.0.1001";
    Auto();
    EXPECT_EQ(std::count(service.log.begin(), service.log.end(), "new version"), 0);
}

TEST_F(UpdateCheckFixture, ManualCheckAnswersWithAMessage) {
    // An empty reply or one without the equals sign contains no version at all. An equal or older
    // version is answered differently, with NotUpdate. The last row has line breaks inside the
    // reply, which must not hinder reading it.
    const struct {
        const char16_t* reply;
        const char* answer;
    } cases[] = {
        {u"", "message NoVersion"},
        {u"version<#4.0.0.9#>", "message NoVersion"},
        {u"version=<#4.0.0.2#>", "message NotUpdate"},
        {u"version=<#4.0.0.1#>", "message NotUpdate"},
        {u"version=\n<#4.0.0.10#>\ninformation=<#a\nb#>", "new version"},
    };
    for (const auto& c : cases) {
        service.log.clear();
        service.replies[u"/update/newversionex.htm"] = c.reply;
        Manual();
        ASSERT_FALSE(service.log.empty());
        EXPECT_EQ(service.log.back(), c.answer) << CString(c.reply).ToUtf8();
        // Searching backwards from position 0 tests for a prefix. A manual check may fetch the
        // version page and cd.cab and show its answer, but it sends no pings and leaves the patch
        // alone.
        for (const std::string& step : service.log)
            EXPECT_TRUE(step.rfind("text8 /update/newversionex.htm", 0) == 0 || step.rfind("download /cd.cab", 0) == 0 ||
                        step.rfind("message", 0) == 0 || step == "new version")
                << step;
    }
    // The line break inside the information is dropped, so "a" and "b" join. Only the last row
    // carries information, and its findings are what remains after the loop.
    EXPECT_EQ(findings.Information(), u"ab");
}

TEST_F(UpdateCheckFixture, TakesItsTurnOncePerDate) {
    // The date is a number in the form year, month, day. The first call stores it, which makes the
    // second call on the same date return false.
    EXPECT_TRUE(CUpdateCheck::TakeDailyTurn(store, 20260503));
    EXPECT_EQ(store.numbers[kUpdateDayValue], 20260503u);
    EXPECT_FALSE(CUpdateCheck::TakeDailyTurn(store, 20260503));
    // The same day of the month one month later still gets its turn, so the full date must be
    // compared.
    EXPECT_TRUE(CUpdateCheck::TakeDailyTurn(store, 20260603));
    // A bare day number such as 3 never equals a full date, so the check runs and the old value
    // does not block it.
    store.numbers[kUpdateDayValue] = 3; // an older day-of-month value
    EXPECT_TRUE(CUpdateCheck::TakeDailyTurn(store, 20260603));
}

TEST_F(UpdateCheckFixture, ReportsTheDistributorsPartnerAndKeepsIt) {
    // With no partner stored, it is taken from the installer's name, between the underscore and
    // .exe, and saved for later calls.
    store.installerName = u"DravolinSetup_baidu.exe";
    EXPECT_EQ(CUpdateCheck::GetPartner(store), u"baidu");
    EXPECT_EQ(store.texts[kPartnerValue], u"baidu");
    // The OEM identifier takes precedence over the partner already stored and replaces it. It is
    // stored as it is, and its & becomes %26 only in the address.
    context.oemPartnerId = u"oem&7";
    Auto();
    EXPECT_EQ(store.texts[kPartnerValue], u"oem&7");
    EXPECT_NE(service.urls[0].Find(u"&partner=oem%267&"), -1) << service.urls[0].ToUtf8();
}

TEST(MachineUid, IsRandomOnceThenKept) {
    CFakeStore store;
    CString first;
    // The source fills the buffer with 0, 1, 2 and so on, which makes the result repeatable. The
    // identifier must be 16 upper-case hex digits, and the stored text must equal the one
    // returned.
    ASSERT_TRUE(ObtainMachineUid(
        store, [](uint8_t* b, size_t n) { for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i); return true; },
        &first));
    EXPECT_EQ(first.GetLength(), 16);
    for (int i = 0; i < first.GetLength(); ++i)
        EXPECT_TRUE((first[i] >= u'0' && first[i] <= u'9') || (first[i] >= u'A' && first[i] <= u'F'));
    EXPECT_EQ(store.texts[u"uid"], first);
    // The stored value is used as it is, whatever its form; the random source is not asked.
    store.texts[u"uid"] = u"abc";
    CString second;
    ASSERT_TRUE(ObtainMachineUid(store, [](uint8_t*, size_t) { return false; }, &second));
    EXPECT_EQ(second, u"abc");
    // No random source: no identifier. A store that cannot keep it: used for this run only.
    store.texts.clear();
    CString none;
    EXPECT_FALSE(ObtainMachineUid(store, [](uint8_t*, size_t) { return false; }, &none));
    EXPECT_TRUE(none.IsEmpty());
    // The result is false but the identifier is filled in, so a false result alone does not mean
    // there is none. The string was still empty after the failed random source above, so its 16
    // characters come from this call.
    store.failWrites = true;
    EXPECT_FALSE(ObtainMachineUid(store, [](uint8_t* b, size_t n) { std::fill(b, b + n, 7); return true; }, &none));
    EXPECT_EQ(none.GetLength(), 16);
}
