// The new-version, helper-installer, About and feedback dialogs. Their workers only download, check
// and start programs; every change of a control happens here, on the user-interface thread, when
// the worker's posted message arrives.
#include "online/win32/OnlineDialogs.h"

#include "app/AppGlobals.h"
#include "app/FileNames.h"
#include "app/LangFile.h"
#include "app/LangTextCache.h"
#include "app/OemConfig.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/LangMessage.h"
#include "app/win32/WinUtils.h"
#include "dui/controls/text/LabelUI.h"
#include "dui/controls/progress/ProgressUI.h"
#include "dui/layout/TabLayoutUI.h"
#include "online/HttpClient.h"
#include "online/HttpDownloader.h"
#include "online/UpdateRules.h"
#include "online/win32/PinnedSignature.h"
#include "online/win32/Update.h"
#include "platform/FileOps.h"
#include "platform/System.h"

#include <shellapi.h>

using namespace DuiLib;

namespace {

/// How long closing waits for a worker before it leaves it to finish alone.
constexpr int64_t kWorkerWaitMs = 30000;

/// States a worker may ask a dialog to show (WM_DOWNLOAD_STATE).
constexpr WPARAM kStateInstalling = 1;

// Runs the modal dialogs and the downloads behind two of them. StartJob gives a worker its own
// copies of the inputs and a shared CDownloadJob; the worker's posts come back through
// HandleCustomMessage, which updates the progress or title or calls OnJobDone. The job must be
// detached before its window goes, because the worker may outlive the dialog. The feedback
// request, by contrast, runs directly on the user-interface thread.
void SelectPage(WindowImplBase& dialog, int page) {
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(dialog.FindControl(u"tabMain")))
        tab->SelectItem(page);
}

void SetProgress(WindowImplBase& dialog, int percent) {
    if (auto* progress = dynamic_cast<CProgressUI*>(dialog.FindControl(u"progress")))
        progress->SetValue(percent);
}

/// A new folder of this user's own for one downloaded setup, so nothing else already lies there.
CString MakePrivateSetupFolder() {
    const CString base = GetTempFolder() + u"Dravolin";
    (void)CreateFolders(base);
    // CreateDirectoryW fails on an existing name, so success proves the folder is new. The attempt
    // number varies the name while the tick count stands still; after 100 failures the empty
    // result makes StartInstall report a failed job.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const CString folder = FormatText(u"%s\\setup-%08x-%u", base, ::GetTickCount(), attempt);
        if (::CreateDirectoryW(folder.W(), nullptr))
            return folder;
    }
    return CString();
}

} // namespace

// Covers a dialog destroyed without passing through CancelAndClose or OnClose. The job itself
// lives on while the worker holds its own reference.
COnlineDialog::~COnlineDialog() {
    if (m_Job)
        m_Job->Detach();
}

void COnlineDialog::DoModal(HWND owner) {
    if (!Create(owner, u"", kDialogStyle, 0, 0, 0, 0, 0))
        return;
    CenterWindow();
    ShowModal();
}

const char16_t* COnlineDialog::GetWindowClassName() const { return kDialogClassName; }
UINT COnlineDialog::GetClassStyle() const { return kDialogClassStyle; }
CString COnlineDialog::GetSkinFolder() { return GetSkinFolderPath(); }
CString COnlineDialog::GetSkinFile() { return MakeSkinFileName(m_Layout); }

// Detaching comes before DestroyWindow so that a worker cannot post to a handle that is no longer
// valid or that Windows has given to another window. The job is not cancelled here.
LRESULT COnlineDialog::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (m_Job)
        m_Job->Detach();
    ::DestroyWindow(m_hWnd);
    handled = TRUE;
    return 0;
}

LRESULT COnlineDialog::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM, BOOL& handled) {
    if (message == WM_DOWNLOAD_PROGRESS) {
        SetProgress(*this, static_cast<int>(wParam));
    } else if (message == WM_DOWNLOAD_DONE) {
        OnJobDone(wParam != 0);
    } else if (message == WM_DOWNLOAD_STATE) {
        if (wParam == kStateInstalling)
            SetDlgItemTextW(u"Title", GetLangText(u"Installing"));
    } else {
        return 0;
    }
    handled = TRUE;
    return 0;
}

// Starts body on the worker thread and returns false if a job is still running, so a dialog has
// one job at a time. The body must not capture the dialog or its controls, since it can still run
// after they are gone.
bool COnlineDialog::StartJob(std::function<void(CDownloadJob&)> body) {
    if (m_Worker.IsRunning())
        return false;
    if (m_Worker.IsStarted())
        m_Worker.Wait(0);
    // Cuts the earlier job off from the window before its replacement takes over m_Job.
    if (m_Job)
        m_Job->Detach();
    m_Job = std::make_shared<CDownloadJob>(m_hWnd);
    // The lambda holds this copy, which keeps the job alive even when the dialog and its m_Job are
    // gone.
    std::shared_ptr<CDownloadJob> job = m_Job;
    return m_Worker.Start([job, body] { body(*job); });
}

// Cancel only sets a flag, which the worker sees at its next progress call or its own check, so
// this blocks the user-interface thread for up to 30 seconds. A worker that is still busy then,
// for example in a setup, goes on detached and its result is not shown.
void COnlineDialog::CancelAndClose() {
    if (m_Job && m_Worker.IsRunning()) {
        const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        m_Job->Cancel();
        m_Worker.Wait(kWorkerWaitMs);
        ::SetCursor(previous);
    }
    if (m_Job)
        m_Job->Detach();
    Close(IDCANCEL);
}

// ---- the new-version dialog

void CUpdateDlg::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kWindowInit) {
        // Server text: plain, cut, never markup.
        if (auto* notes = dynamic_cast<CLabelUI*>(FindControl(u"updateContent"))) {
            notes->SetShowHtml(false);
            notes->SetText(MakeReleaseNotesText(g_Update.GetInformation()));
        }
        return;
    }
    if (msg.type != notify::kClick || !msg.sender)
        return;
    const CString& name = msg.sender->GetName();
    if (name == u"btnClose" || name == u"btnCancle")
        CancelAndClose();
    else if (name == u"btnUpdate")
        StartDownload();
    else if (name == u"btnInst")
        RunInstaller();
}

void CUpdateDlg::StartDownload() {
    if (g_DataDir.IsEmpty())
        return;
    SelectPage(*this, 1);
    ShowWindow(u"btnUpdate", false);
    const CString url = g_OemConfig.GetInstallerUrl();
    const CString target = MakeDataPath(kInstallerFileName);
    StartJob([url, target](CDownloadJob& job) {
        (void)DeleteFileAt(target);
        const bool ok = CHttpDownloader(&job, GetSystemDownloadTransport()).Download(url, target, kMaxInstallerBytes) == 0;
        job.Post(WM_DOWNLOAD_DONE, ok && !job.IsCancelled() ? 1 : 0);
    });
}

// Success only swaps the cancel button for the install button; the setup starts when the user
// clicks that one. The version is recorded at this point, after the download and before any
// installation.
void CUpdateDlg::OnJobDone(bool succeeded) {
    if (succeeded) {
        g_Update.SetHasNewInstaller();
        g_Update.SaveDownloadedUpdateVersion();
        ShowWindow(u"btnInst", true);
        ShowWindow(u"btnCancle", false);
        SetDlgItemTextW(u"Title", GetLangText(u"NowInstUpdate"));
    } else {
        ShowWindow(u"progress", false);
        SetDlgItemTextW(u"Title", GetLangText(u"DownloadErr"));
    }
}

// The owner is asked to close only if the setup was started, so a failed start leaves the program
// running. WM_CLOSE is posted, not sent, which lets this dialog close before the owner handles it.
void CUpdateDlg::RunInstaller() {
    if (!g_DataDir.IsEmpty() && StartVerifiedProgram(MakeDataPath(kInstallerFileName), CString(), false) && m_Owner)
        ::PostMessageW(m_Owner, WM_CLOSE, 0, 0);
    Close(IDOK);
}

// ---- the helper installer

CString GetDecoderSetupUrl() { return g_OemConfig.DownloadService + u"/decode.exe"; }

void CInstallAppDlg::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kWindowInit) {
        // Mode 3 needs no choice from the user and starts at once; otherwise the dialog waits for
        // one of the two buttons.
        if (m_Mode == 3) {
            SetDlgItemTextW(u"caption", u"Decoder");
            m_Url = GetDecoderSetupUrl();
            StartInstall();
        }
        return;
    }
    if (msg.type != notify::kClick || !msg.sender)
        return;
    const CString& name = msg.sender->GetName();
    if (name == u"btnClose")
        CancelAndClose();
    else if (name == u"btnAndroid")
        Choose(1);
    else if (name == u"btnIphone")
        Choose(2);
}

// A product that is already installed is opened instead of downloaded again.
void CInstallAppDlg::Choose(int mode) {
    const CString installed = GetSiblingProductPath(mode);
    if (!installed.IsEmpty()) {
        ::ShellExecuteW(m_hWnd, L"open", installed.W(), nullptr, nullptr, SW_SHOWNORMAL);
        Close(IDOK);
        return;
    }
    m_Mode = mode;
    m_Url = mode == 1 ? g_OemConfig.PelmorandaMasterUrl : g_OemConfig.OstrevineMasterUrl;
    StartInstall();
}

void CInstallAppDlg::StartInstall() {
    SelectPage(*this, 1);
    const int mode = m_Mode;
    const CString url = m_Url;
    StartJob([mode, url](CDownloadJob& job) {
        const CString folder = MakePrivateSetupFolder();
        if (folder.IsEmpty()) {
            job.Post(WM_DOWNLOAD_DONE, 0);
            return;
        }
        const CString target = JoinPath(folder, MakeSetupFileName(url));
        if (CHttpDownloader(&job, GetSystemDownloadTransport()).Download(url, target, kMaxSetupBytes) != 0 ||
            job.IsCancelled()) {
            job.Post(WM_DOWNLOAD_DONE, 0);
            return;
        }
        job.Post(WM_DOWNLOAD_STATE, kStateInstalling);
        const CString arguments =
            mode == 3 ? CString(u"/VERYSILENT /NORESTART /NOCLOSEAPPLICATIONS /NORESTARTAPPLICATIONS /SUPPRESSMSGBOXES")
                      : CString(u"/S");
        if (!StartVerifiedProgram(target, arguments, true)) {
            job.Post(WM_DOWNLOAD_DONE, 0);
            return;
        }
        if (mode == 3) {
            const DWORD zero = 0;
            ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Dravolin", L"Decode", REG_DWORD, &zero,
                              sizeof(zero));
        } else {
            const CString installed = GetSiblingProductPath(mode);
            if (!installed.IsEmpty())
                ::ShellExecuteW(nullptr, L"open", installed.W(), nullptr, nullptr, SW_SHOWNORMAL);
        }
        job.Post(WM_DOWNLOAD_DONE, 1);
    });
}

void CInstallAppDlg::OnJobDone(bool succeeded) {
    if (succeeded) {
        Close(IDOK);
        return;
    }
    // On failure the dialog stays open with the error as its title, so the user closes it.
    ShowWindow(u"progress", false);
    SetDlgItemTextW(u"Title", GetLangText(u"DownloadErr"));
}

// ---- About and feedback

void CAboutDlg::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kWindowInit) {
        SetDlgItemTextW(u"ProductName", g_LangTextCache.ProductName);
        SetDlgItemTextW(u"LabelVersion", GetOwnFileVersion());
        // Without a configured logo the control keeps the image its skin gives it.
        if (!g_OemConfig.AboutLogo.IsEmpty())
            SetControlBkImage(u"AboutLogo", g_OemConfig.AboutLogo);
        SetDlgItemTextW(u"buttonSite", kVendorSite);
        return;
    }
    if (msg.type != notify::kClick || !msg.sender)
        return;
    const CString& name = msg.sender->GetName();
    if (name == u"btnClose")
        Close(IDOK);
    else if (name == u"buttonSite" || name == u"buttonSiteEn")
        OpenUrlInBrowser(kVendorSite, m_hWnd);
}

void CFeedbackDlg::Notify(tagNotifyUI& msg) {
    if (msg.type != notify::kClick || !msg.sender)
        return;
    const CString& name = msg.sender->GetName();
    if (name == u"btnClose")
        Close(IDOK);
    else if (name == u"btnSubmit")
        SubmitFeedback();
}

// Only the message is required; the contact may be empty. The request blocks this thread until it
// returns, hence the wait cursor.
void CFeedbackDlg::SubmitFeedback() {
    const CString message = GetDlgItemTextW(u"Feedback");
    const CString contact = GetDlgItemTextW(u"contact");
    if (message.IsEmpty()) {
        ShowLangMessage(u"inputSuggest", m_hWnd, MB_ICONINFORMATION, false);
        SetFocus(u"Feedback");
        return;
    }
    const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    const CString reply = GetStringFromUrl(MakeFeedbackUrl(g_OemConfig.FeedbackService, message, contact), false);
    ::SetCursor(previous);
    // The service signals success with a reply text that begins with "501"; this is the body, not
    // an HTTP status. Anything else, an empty reply included, shows the failure text.
    ShowLangMessage(reply.Left(3) == u"501" ? u"suggestOK" : u"suggestFail", m_hWnd, MB_ICONINFORMATION, false);
    Close(IDOK);
}

namespace {

// The dialog lives on the heap for just as long as DoModal runs, and its destructor then detaches
// a job that is left. If the allocation fails, no dialog appears.
template <class D, class... A> void RunDialog(HWND owner, A... args) {
    std::unique_ptr<D> dialog(new (std::nothrow) D(args...));
    if (dialog)
        dialog->DoModal(owner);
}

} // namespace

// The owner is passed twice: first for DoModal, then for the constructor, as RunInstaller later
// needs it to close the main window.
void ShowUpdateDialog(HWND owner) { RunDialog<CUpdateDlg>(owner, owner); }
void ShowInstallAppDialog(HWND owner, int mode) { RunDialog<CInstallAppDlg>(owner, mode); }
void ShowAboutDialog(HWND owner) { RunDialog<CAboutDlg>(owner); }
void ShowFeedbackDialog(HWND owner) { RunDialog<CFeedbackDlg>(owner); }
