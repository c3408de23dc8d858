// The online services' Windows side under Wine, against the stand-in service: WinINet and the
// socket path, downloads, the registry, the pinned signature check and the daily check end to end.
#include "app/AppGlobals.h"
#include "app/win32/SignedLibrary.h"
#include "online/HttpClient.h"
#include "online/HttpDownloader.h"
#include "online/MachineUid.h"
#include "online/win32/PinnedSignature.h"
#include "online/win32/RegistryStore.h"
#include "online/win32/Update.h"
#include "online/win32/WinInetTransport.h"
#include "platform/FileOps.h"
#include "support/StandInService.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Test files are named relative to testdata/online/, so callers pass a bare file name such as
// "ca.der".
CString Artefact(const char* name) { return BuildPath((std::string("testdata/online/") + name).c_str()); }

/// Trusts the test authority in this prefix before the process checks its first signature.
class CTrustTestAuthority : public ::testing::Environment {
public:
    void SetUp() override {
        // A missing ca.der fails nothing here, so tests that need no signature still run;
        // PinTestPublisher asserts on its own artefact in the tests that do.
        const std::vector<uint8_t> der = ReadBytes(Artefact("ca.der"));
        if (der.empty())
            return;
        HCERTSTORE root = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
        // The certificate stays in the store after the run. Replacing an existing entry lets the
        // next run in the same prefix add it again.
        if (root) {
            ::CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                               CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
            ::CertCloseStore(root, 0);
        }
    }
};
// The call runs during static initialisation, so the environment is registered before any test
// starts. GoogleTest takes ownership of the object, so nothing here may delete it; the variable
// exists only to make the call happen.
const auto* const g_Trust = ::testing::AddGlobalTestEnvironment(new CTrustTestAuthority);

/// Gives this test program a current user's registry of its own: every test program of the build
/// shares one Wine prefix, and the update check's values and the machine identifier under the
/// current user would otherwise be written and deleted by the tests that run beside it.
class CPrivateUserRegistry : public ::testing::Environment {
public:
    void SetUp() override {
        m_Name = L"Software\\DravolinTests\\" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                 std::to_wstring(::GetTickCount64());
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, m_Name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &m_Key, nullptr) != ERROR_SUCCESS) {
            m_Key = nullptr;
            return;
        }
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, m_Key), ERROR_SUCCESS);
        // What the program writes under the current user now lands in this key.
        const DWORD one = 1;
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kProductKey, L"probe", REG_DWORD, &one, sizeof(one)),
                  ERROR_SUCCESS);
        DWORD value = 0, size = sizeof(value);
        ASSERT_EQ(::RegGetValueW(m_Key, kProductKey, L"probe", RRF_RT_REG_DWORD, nullptr, &value, &size),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        if (!m_Key)
            return;
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        ::RegCloseKey(m_Key);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_Name.c_str());
    }

private:
    std::wstring m_Name;
    HKEY m_Key = nullptr;
};
const auto* const g_Registry = ::testing::AddGlobalTestEnvironment(new CPrivateUserRegistry);

// Pins the publisher by the SHA-256, in hex, of the whole DER certificate. A failed ASSERT ends
// this helper only, not the test that called it.
void PinTestPublisher() {
    const std::vector<uint8_t> der = ReadBytes(Artefact("publisher.der"));
    ASSERT_FALSE(der.empty()) << "the signed test artefacts were not made";
    ASSERT_TRUE(PinPublisher(CString::FromUtf8(Sha256Hex(der))));
}

// Records every status and can cancel a download at a chosen progress call, by returning 1 from
// OnProgress instead of 0.
class CCancellingCallBack : public IDownLoadCallBack {
public:
    std::vector<int> statuses;
    int progress = 0;
    // The index, from 0, of the progress call that cancels. The counter starts at 0 and only
    // rises, so -1 matches no call.
    int cancelAt = -1;
    int OnStatus(int status) override { return statuses.push_back(status), 0; }
    int OnStart(const CString&, uint64_t) override { return 0; }
    // The counter is compared before it is incremented: with cancelAt 0, the first call compares 0
    // with 0 and returns 1.
    int OnProgress(int, int, uint64_t, uint64_t) override { return progress++ == cancelAt ? 1 : 0; }
    int OnFinish() override { return 0; }
};

// Stands in for the user interface: it counts the offers of a new version and keeps the message
// keys as UTF-8, which the tests compare with plain strings.
class CRecordingNotifier : public IUpdateNotifier {
public:
    int newVersions = 0;
    std::vector<std::string> messages;
    void NewVersionFound() override { ++newVersions; }
    void ShowMessage(const char16_t* key) override { messages.push_back(CString(key).ToUtf8()); }
};

} // namespace

// Counts requests to tell which path answered: 1 means the socket's answer was final, 2 means
// WinINet asked again. A 404 or a redirect is a complete answer, so it gives an empty text without
// a second request, while a half reply fails on both paths.
TEST(OnlineWin, FetchesEachReplyOnceAndFallsBackOnlyWhenTheSocketFails) {
    DRAVOLIN_REQUIRE_STANDIN(service);
    const struct {
        const char* options;
        const char16_t* reply;
        size_t requests;
    } cases[] = {
        {"ok", u"{\"result\":1}", 1},
        {"nobraces", u"ok", 1},
        {"split", u"{\"result\":1}", 1},
        {"404", u"", 1},
        {"redirect", u"", 1},
        // The socket cannot read a chunked reply: WinINet asks again and reads it.
        {"chunked", u"{\"result\":1}", 2},
        {"half", u"", 2},
    };
    for (const auto& c : cases) {
        // A new session for each case keeps its request count apart from those of the other cases.
        const std::string session = CStandInService::NewSession("wintext");
        EXPECT_EQ(GetStringFromUrl(service->Base(session, c.options) + u"/online.php?x=1", false), CString(c.reply))
            << c.options;
        EXPECT_EQ(service->Requests(session).size(), c.requests) << c.options;
        // No request may reach the redirect's target, whichever path made the fetch.
        EXPECT_EQ(service->Hits(session, "/moved/online.php"), 0);
    }
}

TEST(OnlineWin, WinInetKeepsTheAddressesPortAndFollowsNoRedirect) {
    DRAVOLIN_REQUIRE_STANDIN(service);
    CWinInetTransport wininet(L"MyDownLoad");
    tagTextTransports transports;
    transports.fallback = &wininet;
    const std::string session = CStandInService::NewSession("wininet");
    const CString notes = FetchTextReply(service->Base(session) + u"/update/newversionex.htm", true, transports);
    EXPECT_NE(notes.Find(u"\u65B0\u7248\u672C"), -1) << notes.ToUtf8();
    EXPECT_TRUE(FetchTextReply(service->Base(session, "redirect") + u"/online.php", false, transports).IsEmpty());
    // A head sent a line at a time (its good reply comes after 30 s) is cut at the deadline.
    transports.deadlineMs = 1500;
    EXPECT_TRUE(FetchTextReply(service->Base(session, "trickle") + u"/online.php", false, transports).IsEmpty());
    const std::vector<tagStandInRequest> requests = service->Requests(session);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].host, "127.0.0.1:" + std::to_string(service->Port()));
    EXPECT_EQ(requests[0].userAgent, "MyDownLoad");
    EXPECT_EQ(service->Hits(session, "/moved/online.php"), 0);
}

TEST(OnlineWin, DownloadsThroughWinInetAndKeepsNothingOfAFailure) {
    DRAVOLIN_REQUIRE_STANDIN(service);
    CTempFolder folder;
    const CString target = folder.Join(u"DravolinSetup.exe");
    const std::string session = CStandInService::NewSession("windownload");
    CCancellingCallBack done;
    ASSERT_EQ(CHttpDownloader(&done, GetSystemDownloadTransport())
                  .Download(service->Base(session) + u"/blob/50000", target, kMaxInstallerBytes),
              0);
    EXPECT_EQ(ReadBytes(target).size(), 50000u);
    EXPECT_EQ(done.statuses, std::vector<int>{200});
    // Every failure leaves the earlier file as it was: an empty reply is not a file, and a head
    // sent a line at a time is cut at the (short) deadline.
    const std::vector<uint8_t> earlier = ReadBytes(target);
    for (const char* options : {"404", "half", "ok", "zerolength", "trickle"}) {
        CCancellingCallBack callback;
        callback.cancelAt = std::string(options) == "ok" ? 0 : -1;
        CHttpDownloader downloader(&callback, GetSystemDownloadTransport());
        downloader.SetTimeLimits(kDownloadTimeoutMs, std::string(options) == "trickle" ? 1500 : kDownloadDeadlineMs);
        EXPECT_EQ(downloader.Download(service->Base(session, options) + u"/blob/50000", target, kMaxInstallerBytes),
                  kDownloadFailed)
            << options;
        EXPECT_EQ(ReadBytes(target), earlier) << options;
        EXPECT_FALSE(FileExists(target + u".upd")) << options;
        ASSERT_FALSE(callback.statuses.empty());
        EXPECT_EQ(callback.statuses.back(), 500);
    }
}

TEST(OnlineWin, MakesTheMachineIdentifierOnceAndKeepsIt) {
    CRegistryStore store;
    // Starts without a stored identifier, so the first call has to make one.
    store.Delete(u"uid");
    ASSERT_TRUE(GetMachineUid());
    const CString first = g_MachineUid;
    // Fatal, because the loop below reads exactly 16 characters, each an upper-case hex digit.
    ASSERT_EQ(first.GetLength(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE((first[i] >= u'0' && first[i] <= u'9') || (first[i] >= u'A' && first[i] <= u'F'));
    CString stored;
    ASSERT_TRUE(store.ReadUid(&stored));
    EXPECT_EQ(stored, first);
    // The second call finds the stored identifier and has to return it unchanged. Since deleting
    // it then gives a different one, the value cannot be computed from fixed traits of the machine
    // alone.
    ASSERT_TRUE(GetMachineUid());
    EXPECT_EQ(g_MachineUid, first);
    // Another machine (a fresh store) gets another identifier.
    store.Delete(u"uid");
    ASSERT_TRUE(GetMachineUid());
    EXPECT_NE(g_MachineUid, first);
}

TEST(OnlineWin, RunsOnlyCodeOfThePinnedPublisher) {
    PinTestPublisher();
    CTempFolder folder;
    const struct {
        const char* name;
        bool verifies;
    } cases[] = {{"patch-signed.dll", true},   {"patch-other.dll", false},  {"patch-unsigned.dll", false},
                 {"patch-tampered.dll", false}, {"setup-signed.exe", true}, {"setup-other.exe", false}};
    for (const auto& c : cases) {
        // The checks work on copies in a temporary folder, so the ".ran" marker looked for below
        // appears there and not among the artefacts.
        const CString copy = folder.Join(CString::FromUtf8(c.name));
        ASSERT_TRUE(WriteBytes(copy, ReadBytes(Artefact(c.name))));
        // The result is a temporary that is destroyed within this statement, so a file that
        // verified is not held when the next case starts.
        EXPECT_EQ(OpenVerifiedFile(copy) != nullptr, c.verifies) << c.name;
    }
    // The second publisher's chain is trusted: only the pin tells it apart.
    HANDLE other = ::CreateFileW(folder.Join(u"patch-other.dll").W(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // The same file was refused by OpenVerifiedFile in the loop above, so this success shows that
    // its signature was not the reason.
    EXPECT_TRUE(VerifyAuthenticodeSigner(other, folder.Join(u"patch-other.dll"), true, nullptr));
    ::CloseHandle(other);
    // While verified and held, nobody can replace the file.
    std::unique_ptr<CVerifiedFile> held = OpenVerifiedFile(folder.Join(u"patch-signed.dll"));
    ASSERT_TRUE(held);
    // The writer itself shares both reading and writing, so a refusal has to come from the way the
    // verified file is held open.
    HANDLE writer = ::CreateFileW(folder.Join(u"patch-signed.dll").W(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE)
        ::CloseHandle(writer);
    held.reset();
    // A setup is started by its full path and waited for; the second publisher's is never started.
    EXPECT_TRUE(StartVerifiedProgram(folder.Join(u"setup-signed.exe"), u"/S", true));
    // The marker can be looked for at once because the call waited for the setup to end.
    EXPECT_TRUE(FileExists(folder.Join(u"setup-signed.exe.ran")));
    EXPECT_FALSE(StartVerifiedProgram(folder.Join(u"setup-other.exe"), u"/S", true));
    // The missing marker proves more than the false result: the program was not run at all.
    EXPECT_FALSE(FileExists(folder.Join(u"setup-other.exe.ran")));
}

// Runs the whole daily check once for each patch file. Only the signed patch may be loaded, but a
// refused one must not stop the rest: the pings, the helper list and the offer of the new version
// are expected in every pass.
TEST(OnlineWin, DailyCheckPingsLoadsTheSignedPatchAndOffersTheNewVersion) {
    DRAVOLIN_REQUIRE_STANDIN(service);
    PinTestPublisher();
    CRegistryStore store;
    const struct {
        const char* patchFile;
        bool loads;
    } patches[] = {{"patch-signed.dll", true}, {"patch-unsigned.dll", false}, {"patch-tampered.dll", false},
                   {"patch-other.dll", false}};
    int n = 0;
    for (const auto& p : patches) {
        CTempFolder data;
        // Clears what an earlier pass stored. The first pass loads its patch and records
        // kPatchValue, which would otherwise still be there when the second pass expects none.
        for (const char16_t* name : {kPatchValue, kDownloadedUpdateVersionValue, kPartnerValue})
            store.Delete(name);
        // Asks for the install message; the check has to send it and then remove the value, as
        // verified below.
        store.WriteText(kSendInstallMessageValue, u"1");
        const std::string session = CStandInService::NewSession("daily");
        const std::string options = std::string("ok,ver=9.0.0.1,patch=1.0.0.") + std::to_string(++n) +
                                    ",patchfile=" + p.patchFile;
        const CString base = service->Base(session, options);
        tagUpdateContext context;
        context.addresses = {base, base, base, base};
        context.appVersion = u"4.0.0.2";
        context.machineUid = u"0123456789ABCDEF";
        context.helperListPath = data.Join(u"cd.dat");
        context.patchPath = data.Join(u"patch.dll");
        CUpdateFindings findings;
        CRecordingNotifier notifier;
        RunUpdateCheck(true, context, findings, notifier);

        // The patch is fetched once in every pass, even when it is refused, because its signature
        // can only be judged after the download.
        for (const char* endpoint : {"/install.php", "/online.php", "/cd.cab", "/update/patchversion.htm",
                                     "/update/patch.dll.cab", "/update/newversionex.htm"})
            EXPECT_EQ(service->Hits(session, endpoint), 1) << endpoint << " " << p.patchFile;
        EXPECT_FALSE(store.Exists(kSendInstallMessageValue));
        EXPECT_TRUE(FileExists(data.Join(u"cd.dat")));
        // The ".loaded" marker and the stored patch value have to agree: a refused patch leaves
        // neither.
        EXPECT_EQ(FileExists(data.Join(u"patch.dll.loaded")), p.loads) << p.patchFile;
        CString loaded;
        EXPECT_EQ(store.ReadText(kPatchValue, &loaded), p.loads) << p.patchFile;
        EXPECT_EQ(notifier.newVersions, 1);
        EXPECT_EQ(findings.NewVersion(), u"9.0.0.1");
        EXPECT_NE(findings.Information().Find(u"<b>"), -1); // shown as text, markup and all
        const std::vector<tagStandInRequest> requests = service->Requests(session);
        ASSERT_FALSE(requests.empty());
        // Compares the names and also their order, so adding, dropping or moving a parameter of
        // the first request fails here.
        EXPECT_EQ(requests[0].keys, (std::vector<std::string>{"p", "ver", "partner", "os", "v", "hd"}));
        EXPECT_EQ(requests[0].values.at("hd"), "0123456789ABCDEF");
    }
    // The second start of the day sends nothing.
    store.WriteNumber(kUpdateDayValue, 0);
    // The stored day of 0 lets the first call take the turn. That call has to store the day it was
    // given, or the second would not be refused.
    EXPECT_TRUE(CUpdateCheck::TakeDailyTurn(store, 20260503));
    EXPECT_FALSE(CUpdateCheck::TakeDailyTurn(store, 20260503));
}

TEST(OnlineWin, StaysQuickAndQuietWithNoServiceReachable) {
    // A closed loopback port: both paths give up at once, nothing is shown.
    EXPECT_TRUE(GetStringFromUrl(u"http://127.0.0.1:9/online.php", false).IsEmpty());
    CTempFolder folder;
    // A null callback is allowed: the downloader then reports through its result alone.
    EXPECT_EQ(CHttpDownloader(nullptr, GetSystemDownloadTransport())
                  .Download(u"http://127.0.0.1:9/cd.cab", folder.Join(u"cd.dat"), kMaxHelperListBytes),
              kDownloadFailed);
    EXPECT_FALSE(FileExists(folder.Join(u"cd.dat")));
}

TEST(OnlineWin, ManualCheckAnswersWithAMessageAndSendsNoPing) {
    DRAVOLIN_REQUIRE_STANDIN(service);
    const struct {
        const char* options;
        int newVersions;
        const char* message;
    } cases[] = {{"ok,ver=4.0.0.1001", 1, ""}, {"ok,ver=4.0.0.999", 0, "NotUpdate"}, {"404", 0, "NoVersion"}};
    for (const auto& c : cases) {
        CTempFolder data;
        const std::string session = CStandInService::NewSession("manual");
        const CString base = service->Base(session, c.options);
        // No machine identifier is set, since a manual check sends no ping that would carry it.
        tagUpdateContext context;
        context.addresses = {base, base, base, base};
        context.appVersion = u"4.0.0.999";
        context.helperListPath = data.Join(u"cd.dat");
        context.patchPath = data.Join(u"patch.dll");
        CUpdateFindings findings;
        CRecordingNotifier notifier;
        RunUpdateCheck(false, context, findings, notifier);
        EXPECT_EQ(notifier.newVersions, c.newVersions) << c.options;
        // An empty message in the table means that nothing may be shown, so it becomes an empty
        // list and not a list holding an empty text.
        EXPECT_EQ(notifier.messages, c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.options;
        std::vector<std::string> endpoints;
        for (const tagStandInRequest& r : service->Requests(session))
            endpoints.push_back(r.endpoint);
        // The exact list in its order, the same even when the service answers 404. It contains no
        // install, online or patch address, which is what shows that no ping was sent.
        EXPECT_EQ(endpoints, (std::vector<std::string>{"/update/newversionex.htm", "/cd.cab"})) << c.options;
        EXPECT_FALSE(FileExists(data.Join(u"patch.dll")));
    }
}
