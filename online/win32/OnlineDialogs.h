// The online services' dialogs, each a skinned modal dialog over its owner.
#pragma once

#include "dui/win32/WindowImplBase.h"
#include "online/win32/DownloadJob.h"
#include "platform/Thread.h"

#include <memory>

/// What every one of these dialogs shares: the window conventions and a download worker whose state
/// outlives the dialog.
class COnlineDialog : public DuiLib::WindowImplBase {
public:
    explicit COnlineDialog(const char16_t* layout) : m_Layout(layout) {}
    ~COnlineDialog() override;
    /// Creates the dialog over owner, centres it and runs it modally.
    void DoModal(HWND owner);

protected:
    const char16_t* GetWindowClassName() const override;
    UINT GetClassStyle() const override;
    CString GetSkinFolder() override;
    CString GetSkinFile() override;
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

    /// Starts body on the worker with a fresh job attached to this dialog.
    bool StartJob(std::function<void(CDownloadJob&)> body);
    /// Cancels a running job, waits up to 30 s for it under the wait cursor, then closes.
    void CancelAndClose();
    /// The job's end, on the user-interface thread.
    virtual void OnJobDone(bool succeeded) = 0;

private:
    const char16_t* m_Layout;
    std::shared_ptr<CDownloadJob> m_Job;
    CThread m_Worker;
};

/// The new-version dialog: the release notes, the installer's download, and its start.
class CUpdateDlg : public COnlineDialog {
public:
    explicit CUpdateDlg(HWND owner) : COnlineDialog(u"dlg_findnewversion"), m_Owner(owner) {}
    void Notify(DuiLib::tagNotifyUI& msg) override;

private:
    void StartDownload();
    void RunInstaller();
    void OnJobDone(bool succeeded) override;
    HWND m_Owner;
};

/// The helper installer: mode 0 the chooser, 1 the Android product, 2 the iPhone product, 3 the decoder.
class CInstallAppDlg : public COnlineDialog {
public:
    explicit CInstallAppDlg(int mode) : COnlineDialog(u"dlg_install_app"), m_Mode(mode) {}
    void Notify(DuiLib::tagNotifyUI& msg) override;

private:
    void Choose(int mode);
    void StartInstall();
    void OnJobDone(bool succeeded) override;
    int m_Mode;
    CString m_Url;
};

class CAboutDlg : public COnlineDialog {
public:
    CAboutDlg() : COnlineDialog(u"dlg_about") {}
    void Notify(DuiLib::tagNotifyUI& msg) override;

private:
    void OnJobDone(bool) override {}
};

class CFeedbackDlg : public COnlineDialog {
public:
    CFeedbackDlg() : COnlineDialog(u"dlg_feedback") {}
    void Notify(DuiLib::tagNotifyUI& msg) override;

private:
    void SubmitFeedback();
    void OnJobDone(bool) override {}
};

/// The address the decoder's setup is downloaded from.
CString GetDecoderSetupUrl();
/// The vendor's web site, opened from the About dialog.
constexpr char16_t kVendorSite[] = u"https://www.dravolin.com";

/// The dialogs' openers for the main window's commands and the media player.
void ShowUpdateDialog(HWND owner);
void ShowInstallAppDialog(HWND owner, int mode);
void ShowAboutDialog(HWND owner);
void ShowFeedbackDialog(HWND owner);
