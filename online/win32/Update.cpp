// The update check on Windows: the registry, GetStringFromUrl, WinINet downloads, the pinned
// signature check and the owner window. The worker holds only what it shares with the program by
// ownership (the findings) and copies of fixed values, so it never reaches a freed object.
#include "online/win32/Update.h"

#include "app/AppGlobals.h"
#include "app/ConfigSetting.h"
#include "app/MessageKeys.h"
#include "app/OemConfig.h"
#include "app/Trace.h"
#include "app/win32/LangMessage.h"
#include "app/win32/SEHException.h"
#include "app/win32/SehTranslator.h"
#include "app/win32/WinUtils.h"
#include "online/HttpClient.h"
#include "online/HttpDownloader.h"
#include "online/MachineUid.h"
#include "online/win32/PinnedSignature.h"
#include "online/win32/RegistryStore.h"
#include "online/win32/WindowsVersion.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"

// Runs the update check on a worker thread and handles the installer it may leave in the data
// folder. Both the daily and the manual path go through StartCheck, which copies the settings into
// a context on the calling thread and passes them to RunCheck with shared ownership of the
// findings. RunCheck turns exceptions into trace lines around RunUpdateCheck, which wires the
// system's services into a CUpdateCheck. Results come back through the findings, a posted window
// message or a message box. One worker object serves both paths, so a second check is refused
// while one runs.
CUpdate g_Update;

namespace {

class CSystemFetchers : public ITextFetcher, public IFileFetcher {
public:
    CString Fetch(const CString& url, bool utf8) override { return GetStringFromUrl(url, utf8); }
    bool Download(const CString& url, const CString& target, uint64_t maxBytes) override {
        // The downloader reports 0 for success, which becomes true here.
        return CHttpDownloader(nullptr, GetSystemDownloadTransport()).Download(url, target, maxBytes) == 0;
    }
};

class CWindowNotifier : public IUpdateNotifier {
public:
    CWindowNotifier(HWND owner, UINT newVersionMessage) : m_Owner(owner), m_NewVersionMessage(newVersionMessage) {}
    void NewVersionFound() override {
        if (m_Owner)
            ::PostMessageW(m_Owner, m_NewVersionMessage, 0, 0);
    }
    void ShowMessage(const char16_t* key) override {
        // Over the owner when it still exists; the box runs on this worker, which is allowed.
        ShowLangMessage(key, ::IsWindow(m_Owner) ? m_Owner : nullptr, MB_ICONINFORMATION, false);
    }

private:
    HWND m_Owner;
    UINT m_NewVersionMessage;
};

void RunCheck(bool automatic, HWND owner, UINT newVersionMessage, tagUpdateContext context,
              std::shared_ptr<CUpdateFindings> findings) {
    CSehTranslatorScope translator;
    CWindowNotifier notifier(owner, newVersionMessage);
    try {
        RunUpdateCheck(automatic, context, *findings, notifier);
    } catch (const CSEHException& fault) {
        TraceDebug(u"Type=%d File=%s Line=%d ExceptCode=%x Address=%x", 1, u"Update", automatic ? 338 : 498,
                   fault.GetCode(), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fault.GetAddress())));
    } catch (...) {
        TraceDebug(u"Type=%d File=%s Line=%d", 5, u"Update", automatic ? 339 : 498);
    }
}

} // namespace

void RunUpdateCheck(bool automatic, const tagUpdateContext& context, CUpdateFindings& findings,
                    IUpdateNotifier& notifier) {
    CRegistryStore store;
    CSystemFetchers fetchers;
    CPinnedSignatureCheck signature;
    CProcessModuleLoader loader;
    // Filled by position, so the order must match the structure's members. fetchers appears twice
    // because it serves as both text and file fetcher. These locals are declared before check and
    // so outlive it.
    const tagUpdateServices services = {&store, &fetchers, &fetchers, &signature, &loader, &notifier};
    CUpdateCheck check(services, context, findings);
    if (automatic)
        check.AutoCheck();
    else
        check.ManualCheck();
}

CUpdate::CUpdate() : m_Findings(std::make_shared<CUpdateFindings>()) {}

CUpdate::~CUpdate() = default;

tagUpdateContext CUpdate::MakeContext() {
    tagUpdateContext context;
    context.addresses = {g_OemConfig.StatisticsService, g_OemConfig.UpdateService, g_OemConfig.DownloadService,
                         g_OemConfig.FeedbackService};
    context.appVersion = GetAppVersion();
    context.machineUid = g_MachineUid;
    (void)GetWindowsVersionName(&context.windowsName);
    context.oemPartnerId = g_OemConfig.PartnerId;
    context.noticeAllowed = g_Update.IsNoticeAllowed();
    context.installerPending = g_Update.HasDownloadedInstaller();
    // Without a data folder both paths stay unset.
    if (!g_DataDir.IsEmpty()) {
        context.helperListPath = MakeDataPath(u"cd.dat");
        context.patchPath = MakeDataPath(u"patch.dll");
    }
    return context;
}

void CUpdate::CheckDaily(HWND owner, UINT newVersionMessage) {
    CRegistryStore store;
    if (!CUpdateCheck::TakeDailyTurn(store, MakeDayStamp(GetLocalTimeNow())))
        return;
    StartCheck(true, owner, newVersionMessage);
}

bool CUpdate::StartCheck(bool automatic, HWND owner, UINT newVersionMessage) {
    if (IsChecking())
        return false;
    if (m_Worker.IsStarted())
        m_Worker.Wait(0);
    tagUpdateContext context = MakeContext();
    std::shared_ptr<CUpdateFindings> findings = m_Findings;
    return m_Worker.Start([automatic, owner, newVersionMessage, context, findings] {
        RunCheck(automatic, owner, newVersionMessage, context, findings);
    });
}

bool CUpdate::IsChecking() { return m_Worker.IsRunning(); }

void CUpdate::CheckForUpdate(HWND owner, UINT newVersionMessage, HICON icon) {
    if (IsChecking()) {
        ShowLangMessageB64(g_MessageKeyTable.Updating, owner, MB_ICONINFORMATION, false);
        return;
    }
    if (HasDownloadedInstaller()) {
        (void)RunDownloadedInstaller();
        return;
    }
    m_Icon = icon;
    StartCheck(false, owner, newVersionMessage);
}

bool CUpdate::IsNoticeAllowed() const { return g_ConfigSetting.IsNoticeAllowed(); }

bool CUpdate::HasDownloadedInstaller() const {
    // The setting alone is not enough: if it is 1 but the file has been deleted, the answer is
    // false and the update command starts a check again.
    return !g_DataDir.IsEmpty() && g_ConfigSetting.ReadInt(u"main", u"HasNewInstaller", 0) != 0 &&
           FileExists(MakeDataPath(kInstallerFileName));
}

void CUpdate::SetHasNewInstaller() { (void)g_ConfigSetting.WriteInt(u"main", u"HasNewInstaller", 1); }

bool CUpdate::RunDownloadedInstaller() {
    if (g_DataDir.IsEmpty())
        return false;
    const CString path = MakeDataPath(kInstallerFileName);
    if (!FileExists(path))
        return false;
    if (ShowLangMessageB64(g_MessageKeyTable.HasUpdate, nullptr, MB_YESNO, false) != IDYES)
        return false;
    // The signature is checked here, at the moment of starting, because the file may have lain in
    // the data folder since an earlier run.
    return StartVerifiedProgram(path, CString(), false);
}

void CUpdate::SaveDownloadedUpdateVersion() {
    CRegistryStore store;
    store.WriteText(kDownloadedUpdateVersionValue, GetNewVersion());
}
