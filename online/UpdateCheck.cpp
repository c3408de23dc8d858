// The update check's sequence. Every request is bounded and every failure only means "no answer":
// nothing is retried, and no step depends on an earlier one having reached the service.
#include "online/UpdateCheck.h"

#include "app/Trace.h"
#include "online/HttpDownloader.h"

// Runs the update check in an automatic and a manual form. The automatic one settles the partner
// text, sends the pings, fetches the helper list and the patch, and only then looks for a newer
// version. The manual one looks for the version first and tells the user about each outcome. Both
// go through ReadNewVersion, which leaves a newer version and its notes in CUpdateFindings, where
// one lock guards the two texts.
void CUpdateFindings::Set(const CString& newVersion, const CString& information) {
    CMutexLock lock(m_Lock);
    m_NewVersion = newVersion;
    m_Information = information;
}

// Returned by value: the copy is made while the lock is still held, so a Set running at the same
// time cannot change the text under the reader.
CString CUpdateFindings::NewVersion() const {
    CMutexLock lock(m_Lock);
    return m_NewVersion;
}

CString CUpdateFindings::Information() const {
    CMutexLock lock(m_Lock);
    return m_Information;
}

bool CUpdateCheck::TakeDailyTurn(IUpdateStore& store, uint32_t todayStamp) {
    uint32_t stored = 0;
    if (!store.ReadNumber(kUpdateDayValue, &stored))
        stored = 0;
    if (!IsDailyCheckDue(stored, todayStamp))
        return false;
    // The day is stamped before any check has run, so a check that then fails has still used up
    // the day's turn.
    store.WriteNumber(kUpdateDayValue, todayStamp);
    return true;
}

// A stored partner wins, and the installer's name is read only without one. A name that yields a
// partner is stored for the next call; an empty result is not, so the next call tries again.
CString CUpdateCheck::GetPartner(IUpdateStore& store) {
    CString partner;
    if (store.ReadText(kPartnerValue, &partner) && !partner.IsEmpty())
        return partner;
    partner = PartnerFromInstallerName(store.ReadInstallerName());
    if (!partner.IsEmpty())
        store.WriteText(kPartnerValue, partner);
    return partner;
}

void CUpdateCheck::AutoCheck() {
    IUpdateStore& store = *m_Services.store;
    tagPingValues values;
    values.version = m_Context.appVersion;
    values.machineUid = m_Context.machineUid;
    values.windowsName = m_Context.windowsName;
    bool storePartner = false;
    values.partner = ChoosePartner(GetPartner(store), m_Context.oemPartnerId, &storePartner);
    if (storePartner)
        store.WriteText(kPartnerValue, values.partner);
    const CString& statistics = m_Context.addresses.statistics;

    if (store.Exists(kSendInstallMessageValue)) {
        const CString url = MakeInstallPingUrl(statistics, values);
        const CString reply = m_Services.text->Fetch(url, false);
        // Deleted whatever the reply was, so the install ping is attempted once and not repeated
        // at the next check.
        store.Delete(kSendInstallMessageValue);
        TraceDebug(u"[Quelvar install] url=%s return=%s\n", url, reply);
    }
    {
        const CString url = MakeOnlinePingUrl(statistics, values);
        const CString reply = m_Services.text->Fetch(url, false);
        TraceDebug(u"[Dravolin active] url=%s, return %s\n", url, reply);
    }
    CString downloaded;
    if (store.ReadText(kDownloadedUpdateVersionValue, &downloaded) && !downloaded.IsEmpty() &&
        downloaded == m_Context.appVersion) {
        // The installer that was downloaded is the version running now: it was installed.
        const CString url = MakeUpdateSuccessPingUrl(statistics, values, downloaded);
        const CString reply = m_Services.text->Fetch(url, false);
        TraceDebug(u"[Dravolin update success] url=%s, return %s\n", url, reply);
        // Removing the value keeps the success ping from being sent again. While a different
        // version is running the value stays, and a later check compares it again.
        store.Delete(kDownloadedUpdateVersionValue);
    }
    DownloadHelperList();
    UpdatePatch();

    // Cleared before the early return, so a finding of an earlier check does not remain when no
    // notice may be shown.
    m_Findings.Clear();
    if (!m_Context.noticeAllowed || m_Context.installerPending)
        return;
    bool answered = false;
    // The automatic check stays silent without an answer, so answered is not looked at here.
    if (ReadNewVersion(false, &answered))
        m_Services.notifier->NewVersionFound();
}

void CUpdateCheck::ManualCheck() {
    m_Findings.Clear();
    bool answered = false;
    const bool newer = ReadNewVersion(true, &answered);
    DownloadHelperList();
    if (!answered)
        m_Services.notifier->ShowMessage(u"NoVersion");
    else if (newer)
        m_Services.notifier->NewVersionFound();
    else
        m_Services.notifier->ShowMessage(u"NotUpdate");
}

void CUpdateCheck::DownloadHelperList() {
    if (!m_Context.helperListPath.IsEmpty())
        m_Services.files->Download(m_Context.addresses.update + u"/cd.cab", m_Context.helperListPath,
                                   kMaxHelperListBytes);
}

// Passes its gates in order: a published version newer than the last one loaded, a finished
// download, a verified signature, a successful load. A failure at one of them ends the attempt.
void CUpdateCheck::UpdatePatch() {
    if (m_Context.patchPath.IsEmpty())
        return;
    IUpdateStore& store = *m_Services.store;
    const CString version =
        ParsePatchVersion(m_Services.text->Fetch(m_Context.addresses.update + u"/update/patchversion.htm", false));
    CString loaded;
    if (!store.ReadText(kPatchValue, &loaded))
        loaded.Empty();
    if (version.IsEmpty() || !IsNewerVersion(version, loaded))
        return;
    if (!m_Services.files->Download(m_Context.addresses.update + u"/update/patch.dll.cab", m_Context.patchPath,
                                    kMaxPatchBytes))
        return;
    // The file stays held from the check through the load, so what was checked is what is loaded.
    std::unique_ptr<IVerifiedFile> held = m_Services.signature->OpenVerified(m_Context.patchPath);
    if (!held) {
        TraceDebug(u"[update] patch %s refused: its signature does not verify\n", version);
        return;
    }
    // Recorded only after the load succeeded, so a patch that was refused or did not load is tried
    // again at the next check.
    if (m_Services.loader->Load(m_Context.patchPath))
        store.WriteText(kPatchValue, version);
}

// Gives three outcomes through two values: *answered is false when the reply holds no version, and
// otherwise the result says whether that version is newer than the running one. ManualCheck turns
// them into "NoVersion", the notice or "NotUpdate".
bool CUpdateCheck::ReadNewVersion(bool stripLineBreaks, bool* answered) {
    CString reply = m_Services.text->Fetch(m_Context.addresses.update + u"/update/newversionex.htm", true);
    // Works on the whole reply before parsing, so the release notes lose these characters as well
    // as the version.
    if (stripLineBreaks) {
        reply.Replace(u"\n", u"");
        reply.Replace(u"\t", u"");
    }
    const CString version = ParseTaggedValue(reply, u"version").Trim();
    *answered = !version.IsEmpty();
    if (!*answered || !IsNewerVersion(version, m_Context.appVersion))
        return false;
    m_Findings.Set(version, MakeReleaseNotesText(ParseTaggedValue(reply, u"information")));
    return true;
}
