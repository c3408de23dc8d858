// CUpdateCheck: the steps of the daily and the manual update check over small interfaces, so the
// order, the pings and the patch rules run the same against fakes in tests and against the system.
#pragma once

#include "online/UpdateRules.h"
#include "platform/Mutex.h"
#include "platform/String.h"

#include <cstdint>
#include <memory>

/// The values the check keeps ("Software\Dravolin" of the current user on Windows).
class IUpdateStore {
public:
    virtual ~IUpdateStore() = default;
    virtual bool ReadText(const char16_t* name, CString* value) = 0;
    virtual bool WriteText(const char16_t* name, const CString& value) = 0;
    virtual bool ReadNumber(const char16_t* name, uint32_t* value) = 0;
    virtual bool WriteNumber(const char16_t* name, uint32_t value) = 0;
    /// Whether the value exists, whatever its type.
    virtual bool Exists(const char16_t* name) = 0;
    virtual void Delete(const char16_t* name) = 0;
    /// The installation program's "InstallerName" (of the machine), or empty.
    virtual CString ReadInstallerName() = 0;
};

/// Short text requests (GetStringFromUrl).
class ITextFetcher {
public:
    virtual ~ITextFetcher() = default;
    virtual CString Fetch(const CString& url, bool utf8) = 0;
};

/// Downloads (CHttpDownloader without a callback).
class IFileFetcher {
public:
    virtual ~IFileFetcher() = default;
    virtual bool Download(const CString& url, const CString& target, uint64_t maxBytes) = 0;
};

/// A file held open so that nobody can change or delete it, after its signature was verified.
class IVerifiedFile {
public:
    virtual ~IVerifiedFile() = default;
};

/// The signature check of downloaded code: the file is opened denying writes and deletes and that
/// handle is verified (an intact Authenticode signature, a trusted chain, a pinned publisher).
class ISignatureCheck {
public:
    virtual ~ISignatureCheck() = default;
    /// The held file when it verifies, else null.
    virtual std::unique_ptr<IVerifiedFile> OpenVerified(const CString& path) = 0;
};

/// Loads a library into the process (while the caller holds its verified file).
class IModuleLoader {
public:
    virtual ~IModuleLoader() = default;
    virtual bool Load(const CString& path) = 0;
};

/// How the check reaches the user: the new-version notice and the manual check's messages.
class IUpdateNotifier {
public:
    virtual ~IUpdateNotifier() = default;
    /// A newer version was found (the main window opens the new-version dialog).
    virtual void NewVersionFound() = 0;
    /// An information message by key ("NoVersion", "NotUpdate").
    virtual void ShowMessage(const char16_t* key) = 0;
};

/// The services one check uses.
struct tagUpdateServices {
    IUpdateStore* store = nullptr;
    ITextFetcher* text = nullptr;
    IFileFetcher* files = nullptr;
    ISignatureCheck* signature = nullptr;
    IModuleLoader* loader = nullptr;
    IUpdateNotifier* notifier = nullptr;
};

/// What a check needs to know of the program; fixed after start-up.
struct tagUpdateContext {
    tagServiceAddresses addresses;
    CString appVersion;
    CString machineUid;
    CString windowsName;
    CString oemPartnerId;
    bool noticeAllowed = true;
    bool installerPending = false;
    CString helperListPath; ///< "cd.dat" of the data folder
    CString patchPath;      ///< "patch.dll" of the data folder
};

/// The two texts a check found, read by the new-version dialog: kept apart from the check so that a
/// dialog and a worker never share anything one of them may free.
class CUpdateFindings {
public:
    void Set(const CString& newVersion, const CString& information);
    void Clear() { Set(CString(), CString()); }
    CString NewVersion() const;
    CString Information() const;

private:
    mutable CMutex m_Lock;
    CString m_NewVersion;
    CString m_Information;
};

/// Registry value names.
constexpr char16_t kUpdateDayValue[] = u"UpdateDay";
constexpr char16_t kPartnerValue[] = u"partner";
constexpr char16_t kPatchValue[] = u"patch";
constexpr char16_t kSendInstallMessageValue[] = u"SendInstallMessage";
constexpr char16_t kDownloadedUpdateVersionValue[] = u"DownloadedUpdateVersion";

class CUpdateCheck {
public:
    CUpdateCheck(const tagUpdateServices& services, const tagUpdateContext& context, CUpdateFindings& findings)
        : m_Services(services), m_Context(context), m_Findings(findings) {}

    /// Whether the daily check runs today (todayStamp as yyyymmdd); when it does, today is stored
    /// first, so a second start the same day does nothing even if this check fails.
    static bool TakeDailyTurn(IUpdateStore& store, uint32_t todayStamp);
    /// The stored partner, else the one of the installer's name (then stored), else empty.
    static CString GetPartner(IUpdateStore& store);

    /// The daily check: the pings, the helper list, the patch and the new version, in that order.
    void AutoCheck();
    /// The user's check: only the new version, answered with a message.
    void ManualCheck();

    /// The patch step alone (part of AutoCheck): downloads and loads a newer signed patch.
    void UpdatePatch();

private:
    void DownloadHelperList();
    /// The version file's "version" and "information"; true when it offers a newer version.
    bool ReadNewVersion(bool stripLineBreaks, bool* answered);

    tagUpdateServices m_Services;
    tagUpdateContext m_Context;
    CUpdateFindings& m_Findings;
};
