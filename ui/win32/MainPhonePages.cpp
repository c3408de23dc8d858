// The main window's phone pages: the controller that drives the phone engine from them, their
// buttons, the engine's notifications, the dialogs the engine asks for, the deep scan of a phone's
// image and the carving of its databases once that scan has ended.
#include "ui/win32/MainPhonePages.h"

#include "app/AppGlobals.h"
#include "app/WindowMessages.h"
#include "app/win32/WinUtils.h"
#include "dui/controls/list/ListUI.h"
#include "phone/PhonePageController.h"
#include "phone/win32/PhoneEngineWin32.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/System.h"
#include "ui/win32/PhonePageView.h"

#include <commdlg.h>
#include <shlobj.h>

#include <utility>

namespace {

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

void CMainPhonePages::Ensure() {
    if (m_Controller)
        return;
    CPhonePageView::tagFrame frame;
    frame.m_Window = m_Window;
    frame.m_Manager = m_Manager;
    frame.m_SelectPage = [this](int page) { m_Host->SelectPage(page); };
    frame.m_StopBusyAnimation = [this] { m_Host->StopBusyAnimation(); };
    frame.m_StartPhoneTypeScan = [this](const CString& image, bool sqliteOnly) {
        StartTypeScan(image, sqliteOnly);
    };
    auto view = std::make_shared<CPhonePageView>(std::move(frame));
    auto controller =
        std::make_shared<CPhonePageController>(view.get(), MakeWindowsPhoneEngineConfig(g_AppDir));
    HWND window = m_Window;
    // A partition image holds all of the phone's data: the dialog proposes the user's own private
    // folder of the phone copies, which the user may change.
    const CString imageFolder = GetAppDataFolder() + u"\\Dravolin\\Phone";
    controller->m_BrowseForFolder = [window, imageFolder](const CString& title, CString* folder) {
        (void)CreateFolders(imageFolder);
        return BrowseForFolderDialog(window, title, imageFolder, folder);
    };
    controller->m_ChooseExportFile = [window](CString* path) { return SaveTextFileDialog(window, path); };
    m_View = view;
    m_Controller = controller;
}

void CMainPhonePages::Open() {
    Ensure();
    m_Controller->OnConnect();
}

bool CMainPhonePages::OnClick(const CString& name) {
    const EPhoneCommand command = PhoneCommandOfControl(name);
    if (command == EPhoneCommand::kNone || !m_Controller)
        return false;
    static const std::pair<EPhoneCommand, FHandler> kHandlers[] = {
        {EPhoneCommand::kHome,
         [](CMainPhonePages& p, EPhoneCommand) {
             p.m_Controller->OnCancel();
             p.m_Host->GoHome();
         }},
        {EPhoneCommand::kReconnect, [](CMainPhonePages& p, EPhoneCommand) { p.m_Controller->OnConnect(); }},
        {EPhoneCommand::kCancel, [](CMainPhonePages& p, EPhoneCommand) { p.m_Controller->OnCancel(); }},
        {EPhoneCommand::kConnectGuide,
         [](CMainPhonePages& p, EPhoneCommand) { p.m_Host->ShowInfoMessage(u"MobileConnectGuide"); }},
        {EPhoneCommand::kDownloadRoot, [](CMainPhonePages& p, EPhoneCommand c) { p.OpenHelperPage(c); }},
        {EPhoneCommand::kDownloadDriver, [](CMainPhonePages& p, EPhoneCommand c) { p.OpenHelperPage(c); }},
        {EPhoneCommand::kScanSms, [](CMainPhonePages& p, EPhoneCommand c) { p.ScanDatabase(c); }},
        {EPhoneCommand::kScanContacts, [](CMainPhonePages& p, EPhoneCommand c) { p.ScanDatabase(c); }},
        {EPhoneCommand::kScanCalls, [](CMainPhonePages& p, EPhoneCommand c) { p.ScanDatabase(c); }},
        {EPhoneCommand::kListDisks,
         [](CMainPhonePages& p, EPhoneCommand) {
             if (p.m_Controller->IsConnected())
                 p.m_Controller->OnListPartitions();
         }},
        {EPhoneCommand::kImageDisk,
         [](CMainPhonePages& p, EPhoneCommand) { p.m_Controller->OnImagePartition(); }},
        {EPhoneCommand::kBackToSelect,
         [](CMainPhonePages& p, EPhoneCommand) { p.m_Host->SelectPage(kPagePhoneConnected); }},
        {EPhoneCommand::kDeepScan, [](CMainPhonePages& p, EPhoneCommand) { p.m_Controller->OnDeepScan(); }},
        {EPhoneCommand::kExport, [](CMainPhonePages& p, EPhoneCommand) { p.m_Controller->OnExport(); }},
        // The check box takes its new state after the click: the filter reads it from the queue.
        {EPhoneCommand::kShowDeleted,
         [](CMainPhonePages& p, EPhoneCommand) { ::PostMessageW(p.m_Window, WM_PHONE_NOTIFY, 12, 0); }},
    };
    for (const auto& [handled, handler] : kHandlers)
        if (handled == command) {
            handler(*this, command);
            break;
        }
    return true;
}

void CMainPhonePages::OpenHelperPage(EPhoneCommand command) {
    // The addresses come from a downloaded list: only a web address goes to the browser.
    const CString url =
        command == EPhoneCommand::kDownloadRoot ? m_View->GetRootToolUrl() : m_View->GetMobileHelperUrl();
    if (IsWebAddress(url))
        OpenUrlInBrowser(url, m_Window);
    else
        m_Host->ShowInfoMessage(u"MobileConnectGuide");
}

void CMainPhonePages::ScanDatabase(EPhoneCommand command) {
    if (m_Controller->IsConnected())
        m_Controller->OnScanDatabase(DatabaseKindOfCommand(command));
}

void CMainPhonePages::OnNotify(WPARAM code, LPARAM value) {
    if (m_Controller)
        m_Controller->OnPhoneNotify(static_cast<int32_t>(code), static_cast<intptr_t>(value));
}

void CMainPhonePages::RunQueuedWork() {
    if (m_View)
        m_View->RunQueuedWork();
}

void CMainPhonePages::StartTypeScan(const CString& imagePath, bool databaseOnly) {
    if (imagePath.IsEmpty())
        return;
    // The formats are this scan's alone, so that an earlier deep scan's choice does not widen it.
    m_ImagePath = imagePath;
    m_CarvingScan = databaseOnly;
    if (m_Host->StartImageScan(imagePath, PhoneScanFormats(m_Host->GetPluginNames(), databaseOnly)))
        return;
    if (databaseOnly && m_Controller) {
        // Without a scan there is nothing to carve: the waiting database task goes on at once.
        m_CarvingScan = false;
        m_Controller->StartCarving({}, imagePath);
    }
}

void CMainPhonePages::OnScanFinished() {
    if (!m_CarvingScan || !m_Controller)
        return;
    // The scan has ended and handed everything over: its hits are the databases to carve.
    std::vector<tagDeepScanHit> hits;
    if (!m_Host->TakeScanHits(&hits))
        return;
    m_CarvingScan = false;
    m_Controller->StartCarving(std::move(hits), m_ImagePath);
}

void CMainPhonePages::Stop() {
    // A worker waiting for the window is released first, then the engine stops.
    if (m_View)
        m_View->Detach();
    m_Controller.reset();
    m_View.reset();
}

void CMainPhonePages::AppendDump(std::vector<CString>* lines) {
    if (!m_View)
        return;
    for (const char16_t* list : kPhoneResultLists) {
        const size_t rows = m_View->GetListRowCount(list);
        for (size_t i = 0; i < rows; ++i) {
            const DuiLib::CControlUI* element = nullptr;
            if (auto* l = dynamic_cast<DuiLib::CListUI*>(m_Manager->FindControl(list)))
                element = l->GetItemAt(static_cast<int>(i));
            const PhoneRowRecord* row = m_View->GetListRowTag(list, i);
            CString cells;
            for (const CString& cell : m_View->GetListRowCells(list, i)) {
                CString one = cell;
                one.Replace(u'\t', u' ');
                one.Replace(u'\n', u' ');
                one.Replace(u'\r', u' ');
                cells += u"\t" + one;
            }
            lines->push_back(FormatText(u"#phonerow\t%s\t%d\t%d\t%d%s", list, static_cast<int>(i),
                                        element && element->IsVisible() ? 1 : 0,
                                        row && row->m_Deleted ? 1 : 0, cells));
        }
    }
}
