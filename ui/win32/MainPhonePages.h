// CMainPhonePages: the phone pages of the main window (pages 11 to 20): the controller that drives
// the phone engine from them, their buttons, the engine's notifications and the carving of a
// phone's databases once the deep scan of its image has ended.
#pragma once

#include "dui/core/PaintManagerUI.h"
#include "ui/PhonePages.h"
#include "ui/PhonePagesHost.h"

#include <memory>
#include <vector>

#include <windows.h>

class CPhonePageController;
class CPhonePageView;

/// Made on first use (the connecting page), stopped with the window's workers. The controller and
/// its view are shared, so that a worker waiting for the window keeps what it uses alive.
class CMainPhonePages {
public:
    CMainPhonePages(IPhonePagesHost* host, HWND window, DuiLib::CPaintManagerUI* manager)
        : m_Host(host), m_Window(window), m_Manager(manager) {}

    /// Shows the connecting page and connects to the phone (the controller is made on first use).
    void Open();
    /// A click on a control of the phone pages; false for the controls of other pages.
    bool OnClick(const CString& name);
    /// WM_PHONE_NOTIFY.
    void OnNotify(WPARAM code, LPARAM value);
    /// WM_PHONE_UI_WORK: the work the engine queued for the window.
    void RunQueuedWork();
    /// WM_SCAN_FINISHED: a scan of the databases alone hands its hits to the waiting database task.
    void OnScanFinished();
    /// Releases a worker waiting for the window, then stops the engine.
    void Stop();
    /// The rows of the phone result lists for the control dump: list, index, shown, deleted, cells.
    void AppendDump(std::vector<CString>* lines);

private:
    void Ensure();
    /// A phone command's handler in the table of OnClick.
    using FHandler = void (*)(CMainPhonePages& pages, EPhoneCommand command);
    /// "btn_DownloadRootTool" or "btn_DownloadDriveTool": the helper's page in the browser.
    void OpenHelperPage(EPhoneCommand command);
    /// A database scan button: the scan of its kind once the phone is connected.
    void ScanDatabase(EPhoneCommand command);
    /// The deep scan of a phone's image: every phone format, or the SQLite databases alone, whose
    /// hits are carved for the database task when the scan ends.
    void StartTypeScan(const CString& imagePath, bool databaseOnly);

    IPhonePagesHost* m_Host;
    HWND m_Window;
    DuiLib::CPaintManagerUI* m_Manager;
    std::shared_ptr<CPhonePageView> m_View;
    std::shared_ptr<CPhonePageController> m_Controller;
    CString m_ImagePath;
    bool m_CarvingScan = false;
};
