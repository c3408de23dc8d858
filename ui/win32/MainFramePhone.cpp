// The main window's phone pages: the controller that drives the phone engine from them, their
// buttons, the engine's notifications, the dialogs the engine asks for, the deep scan of a phone's
// image and the carving of its databases once that scan has ended.
#include "ui/win32/MainFrame.h"

#include "app/AppGlobals.h"
#include "app/WindowMessages.h"
#include "app/win32/LangMessage.h"
#include "app/win32/WinUtils.h"
#include "dui/controls/list/ListUI.h"
#include "engine/RecoverMode.h"
#include "phone/PhonePageController.h"
#include "phone/win32/PhoneEngineWin32.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/System.h"
#include "ui/PhonePages.h"
#include "ui/win32/PhonePageView.h"

#include <commdlg.h>
#include <shlobj.h>

#include <utility>

namespace {

// The deep scan of a whole phone partition looks for these formats; of the databases alone, for
// SQLite files only.
const char16_t* const kPhoneImageFormats[] = {u"FILE_TYPE_MP3", u"FILE_TYPE_PNG", u"FILE_TYPE_JPG",
                                              u"FILE_TYPE_BMP", u"FILE_TYPE_RIFF", u"FILE_TYPE_SQLite"};

// The folder dialog opens on the folder of its data.
int CALLBACK SelectInitialFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data)
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

bool BrowseForFolderDialog(HWND owner, const CString& title, const CString& initial, CString* folder) {
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.lpszTitle = title.W();
    info.lpfn = &SelectInitialFolder;
    info.lParam = reinterpret_cast<LPARAM>(initial.W());
    // The edit box lets a folder be typed as well as picked in the tree.
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
    if (!chosen)
        return false;
    wchar_t path[MAX_PATH] = {};
    const bool ok = ::SHGetPathFromIDListW(chosen, path) != FALSE && path[0] != 0;
    ::CoTaskMemFree(chosen);
    if (ok)
        *folder = CString::FromW(path);
    return ok;
}

bool SaveTextFileDialog(HWND owner, CString* path) {
    wchar_t file[MAX_PATH] = {};
    // Pairs of description and pattern, ending in an empty pair.
    static const wchar_t kFilter[] = L"Text Files(*.txt)\0*.txt\0All Files(*.*)\0*.*\0";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"txt";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (!::GetSaveFileNameW(&dialog))
        return false;
    *path = CString::FromW(file);
    return true;
}

} // namespace

void CMainFrame::EnsurePhonePages() {
    if (m_Phone)
        return;
    CPhonePageView::tagFrame frame;
    frame.m_Window = m_hWnd;
    frame.m_Manager = &m_PaintManager;
    frame.m_SelectPage = [this](int page) {
        // The result trees are windows of their own over the page area: a phone page hides them.
        if (m_Results)
            m_Results->ShowFilterTree(3);
        SelectPage(page);
    };
    frame.m_StopBusyAnimation = [this] { ShowBusyAnimation(false); };
    frame.m_StartPhoneTypeScan = [this](const CString& image, bool sqliteOnly) { StartPhoneTypeScan(image, sqliteOnly); };
    auto view = std::make_shared<CPhonePageView>(std::move(frame));
    auto controller = std::make_shared<CPhonePageController>(view.get(), MakeWindowsPhoneEngineConfig(g_AppDir));
    HWND window = m_hWnd;
    // A partition image holds all of the phone's data: the dialog proposes the user's own private
    // folder of the phone copies, which the user may change.
    const CString imageFolder = GetAppDataFolder() + u"\\Dravolin\\Phone";
    controller->m_BrowseForFolder = [window, imageFolder](const CString& title, CString* folder) {
        (void)CreateFolders(imageFolder);
        return BrowseForFolderDialog(window, title, imageFolder, folder);
    };
    controller->m_ChooseExportFile = [window](CString* path) { return SaveTextFileDialog(window, path); };
    m_PhoneView = view;
    m_Phone = controller;
}

void CMainFrame::OpenPhonePages() {
    EnsurePhonePages();
    m_Phone->OnConnect();
}

bool CMainFrame::OnPhoneClick(const CString& name) {
    const EPhoneCommand command = PhoneCommandOfControl(name);
    if (command == EPhoneCommand::kNone || !m_Phone)
        return false;
    static const std::pair<EPhoneCommand, FPhoneHandler> kHandlers[] = {
        {EPhoneCommand::kHome,
         [](CMainFrame& f, EPhoneCommand) {
             f.m_Phone->OnCancel();
             f.m_Home->GoHome();
         }},
        {EPhoneCommand::kReconnect, [](CMainFrame& f, EPhoneCommand) { f.m_Phone->OnConnect(); }},
        {EPhoneCommand::kCancel, [](CMainFrame& f, EPhoneCommand) { f.m_Phone->OnCancel(); }},
        {EPhoneCommand::kConnectGuide,
         [](CMainFrame& f, EPhoneCommand) { f.ShowMessage(u"MobileConnectGuide", MB_ICONINFORMATION); }},
        {EPhoneCommand::kDownloadRoot, [](CMainFrame& f, EPhoneCommand c) { f.OpenPhoneHelperPage(c); }},
        {EPhoneCommand::kDownloadDriver, [](CMainFrame& f, EPhoneCommand c) { f.OpenPhoneHelperPage(c); }},
        {EPhoneCommand::kScanSms, [](CMainFrame& f, EPhoneCommand c) { f.ScanPhoneDatabase(c); }},
        {EPhoneCommand::kScanContacts, [](CMainFrame& f, EPhoneCommand c) { f.ScanPhoneDatabase(c); }},
        {EPhoneCommand::kScanCalls, [](CMainFrame& f, EPhoneCommand c) { f.ScanPhoneDatabase(c); }},
        {EPhoneCommand::kListDisks,
         [](CMainFrame& f, EPhoneCommand) {
             if (f.m_Phone->IsConnected())
                 f.m_Phone->OnListPartitions();
         }},
        {EPhoneCommand::kImageDisk, [](CMainFrame& f, EPhoneCommand) { f.m_Phone->OnImagePartition(); }},
        {EPhoneCommand::kBackToSelect,
         [](CMainFrame& f, EPhoneCommand) { f.SelectPage(kPagePhoneConnected); }},
        {EPhoneCommand::kDeepScan, [](CMainFrame& f, EPhoneCommand) { f.m_Phone->OnDeepScan(); }},
        {EPhoneCommand::kExport, [](CMainFrame& f, EPhoneCommand) { f.m_Phone->OnExport(); }},
        // The check box takes its new state after the click: the filter reads it from the queue.
        {EPhoneCommand::kShowDeleted,
         [](CMainFrame& f, EPhoneCommand) { f.PostMessageW(WM_PHONE_NOTIFY, 12, 0); }},
    };
    for (const auto& [handled, handler] : kHandlers)
        if (handled == command) {
            handler(*this, command);
            break;
        }
    return true;
}

void CMainFrame::OpenPhoneHelperPage(EPhoneCommand command) {
    // The addresses come from a downloaded list: only a web address goes to the browser.
    const CString url = command == EPhoneCommand::kDownloadRoot ? m_PhoneView->GetRootToolUrl()
                                                                : m_PhoneView->GetMobileHelperUrl();
    if (IsWebAddress(url))
        OpenUrlInBrowser(url, m_hWnd);
    else
        ShowMessage(u"MobileConnectGuide", MB_ICONINFORMATION);
}

void CMainFrame::ScanPhoneDatabase(EPhoneCommand command) {
    if (m_Phone->IsConnected())
        m_Phone->OnScanDatabase(DatabaseKindOfCommand(command));
}

void CMainFrame::OnPhoneNotifyMessage(WPARAM code, LPARAM value) {
    if (m_Phone)
        m_Phone->OnPhoneNotify(static_cast<int32_t>(code), static_cast<intptr_t>(value));
}

void CMainFrame::OnPhoneUiWork() {
    if (m_PhoneView)
        m_PhoneView->RunQueuedWork();
}

void CMainFrame::StartPhoneTypeScan(const CString& imagePath, bool databaseOnly) {
    if (imagePath.IsEmpty() || !m_ScanEngine)
        return;
    // The image is read as a deep scan reads an image file; the formats are this scan's alone, so
    // that an earlier deep scan's choice does not widen it.
    g_RecoverMode = kRecoverModeDeepScan;
    m_ScanEngine->SetSourceKind(0);
    m_ScanEngine->SetImagePath(imagePath);
    // The plug-ins name their formats in their own case ("FILE_TYPE_SQLITE"); each wanted format
    // takes the name of the plug-in that serves it.
    const std::vector<CString> plugins = m_TypePlugins ? m_TypePlugins->GetNames() : std::vector<CString>();
    std::vector<CString> formats;
    for (const char16_t* wanted : kPhoneImageFormats) {
        if (databaseOnly && CString(wanted) != u"FILE_TYPE_SQLite")
            continue;
        CString name = wanted;
        for (const CString& plugin : plugins)
            if (plugin.CompareNoCase(name) == 0)
                name = plugin;
        formats.push_back(name);
    }
    m_ScanEngine->SetSelectedFormats(std::move(formats));
    m_ScannedSource = tagScannedSource::ImageFile();
    m_ListedPartition = nullptr;
    m_PhoneImagePath = imagePath;
    m_PhoneCarvingScan = databaseOnly;
    EnterResultsPage();
    if (m_ScanEngine->StartScan(CString(), true))
        m_ScanRunning = true;
    else if (databaseOnly && m_Phone) {
        // Without a scan there is nothing to carve: the waiting database task goes on at once.
        m_PhoneCarvingScan = false;
        m_Phone->StartCarving({}, imagePath);
    }
}

void CMainFrame::OnPhoneScanFinished() {
    if (!m_PhoneCarvingScan || !m_Phone || !m_Results)
        return;
    m_PhoneCarvingScan = false;
    // The scan has ended and handed everything over: its hits are the databases to carve.
    std::vector<tagDeepScanHit> hits;
    for (const auto& hit : m_Results->Model().GetHits())
        if (hit)
            hits.push_back(*hit);
    // The image's own results are not the user's: the page is left as its back button leaves it.
    (void)m_Results->LeaveResultsPage();
    m_ScanRunning = false;
    m_Phone->StartCarving(std::move(hits), m_PhoneImagePath);
}

void CMainFrame::StopPhonePages() {
    // A worker waiting for the window is released first, then the engine stops.
    if (m_PhoneView)
        m_PhoneView->Detach();
    m_Phone.reset();
    m_PhoneView.reset();
}

void CMainFrame::AppendPhoneDump(std::vector<CString>* lines) {
    if (!m_PhoneView)
        return;
    for (const char16_t* list : kPhoneResultLists) {
        const size_t rows = m_PhoneView->GetListRowCount(list);
        for (size_t i = 0; i < rows; ++i) {
            const DuiLib::CControlUI* element = nullptr;
            if (auto* l = dynamic_cast<DuiLib::CListUI*>(FindControl(list)))
                element = l->GetItemAt(static_cast<int>(i));
            const PhoneRowRecord* row = m_PhoneView->GetListRowTag(list, i);
            CString cells;
            for (const CString& cell : m_PhoneView->GetListRowCells(list, i)) {
                CString one = cell;
                one.Replace(u'\t', u' ');
                one.Replace(u'\n', u' ');
                one.Replace(u'\r', u' ');
                cells += u"\t" + one;
            }
            lines->push_back(FormatText(u"#phonerow\t%s\t%d\t%d\t%d%s", list, static_cast<int>(i),
                                        element && element->IsVisible() ? 1 : 0, row && row->m_Deleted ? 1 : 0, cells));
        }
    }
}
