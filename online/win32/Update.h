// CUpdate: the program's one update check and statistics object, g_Update.
#pragma once

#include "online/UpdateCheck.h"
#include "platform/String.h"
#include "platform/Thread.h"

#include <windows.h>

#include <memory>

class CUpdate {
public:
    CUpdate();
    ~CUpdate();
    CUpdate(const CUpdate&) = delete;
    CUpdate& operator=(const CUpdate&) = delete;

    /// Called on the user-interface thread.
    /// Starts the daily check on a worker when today's has not run yet; owner is posted
    /// newVersionMessage (0 / 0) when a new version is found.
    void CheckDaily(HWND owner, UINT newVersionMessage);
    /// Whether a check is running.
    bool IsChecking();
    /// The update command: "Updating" while a check runs; else the pending installer's question;
    /// else a manual check whose answer is a message over owner.
    void CheckForUpdate(HWND owner, UINT newVersionMessage, HICON icon);
    bool IsNoticeAllowed() const;
    /// Whether "Config.ini" [main] "HasNewInstaller" is set and "DravolinSetup.exe" is in the data folder.
    bool HasDownloadedInstaller() const;
    void SetHasNewInstaller();
    /// Asks "HasUpdate" and, on yes, starts the downloaded installer when it verifies. True when started.
    bool RunDownloadedInstaller();
    /// Stores the version the check found as "DownloadedUpdateVersion".
    void SaveDownloadedUpdateVersion();

    /// The texts of the last check (the new-version dialog reads them).
    CString GetNewVersion() const { return m_Findings->NewVersion(); }
    CString GetInformation() const { return m_Findings->Information(); }

    /// The findings a check fills and the new-version dialog reads.
    CUpdateFindings& Findings() { return *m_Findings; }

    /// The services' context of a check, as start-up fixed it.
    static tagUpdateContext MakeContext();

private:
    bool StartCheck(bool automatic, HWND owner, UINT newVersionMessage);

    std::shared_ptr<CUpdateFindings> m_Findings;
    CThread m_Worker;
    HICON m_Icon = nullptr;
};

extern CUpdate g_Update;

/// One check on the calling thread with the system's services (the registry, GetStringFromUrl,
/// WinINet downloads, the pinned signature check, the process's loader) and the given notifier.
void RunUpdateCheck(bool automatic, const tagUpdateContext& context, CUpdateFindings& findings,
                    IUpdateNotifier& notifier);

/// The installer's name in the data folder.
constexpr char16_t kInstallerFileName[] = u"DravolinSetup.exe";
