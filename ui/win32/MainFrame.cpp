// The main window: start-up of the pages, navigation, the next buttons and closing.
#include "ui/win32/MainFrame.h"

#include "app/AppGlobals.h"
#include "app/ConfigSetting.h"
#include "app/FileNames.h"
#include "app/LangFile.h"
#include "app/LangTextCache.h"
#include "app/MessageKeys.h"
#include "app/OemConfig.h"
#include "app/Trace.h"
#include "app/WindowMessages.h"
#include "app/win32/CloseRequest.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/LangMessage.h"
#include "app/win32/MessageDlg.h"
#include "app/win32/ResourceIds.h"
#include "app/win32/TestHooks.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/controls/progress/ProgressUI.h"
#include "dui/controls/scroll/ScrollBarUI.h"
#include "dui/layout/TabLayoutUI.h"
#include "dui/win32/WaitCursor.h"
#include "engine/RecoverMode.h"
#include "engine/scan/VolumeGeometryReader.h"
#include "online/win32/OnlineDialogs.h"
#include "platform/Clock.h"
#include "preview/win32/PreViewWindow.h"
#include "ui/PageContainers.h"

#include <algorithm>
#include <new>
#include <utility>

using namespace DuiLib;

namespace {

// Holds the address of the frame now in existence, or null. The constructor stores it and the
// destructor clears it, so IsAlive can judge a pointer by comparing addresses, without reading
// through a frame that may already be deleted.
const CMainFrame* g_Frame = nullptr;

// The volume and drive calls of the lists (the tests' build lets a fixture image stand for a drive).
IVolumeApi& MainVolumeApi() {
    return GetTestHooks().GetVolumeApi();
}

// The registry value that switches the close question off.
constexpr wchar_t kHintKey[] = L"Software\\Microsoft\\Dravolin";
constexpr wchar_t kHintValue[] = L"hint";

// The busy picture's place: centred, 220 pixels from the top, 140 x 114.
constexpr int kBusyTop = 220;
constexpr int kBusyWidth = 140;
constexpr int kBusyHeight = 114;

// The close question's text colour.
constexpr uint32_t kCloseQuestionColor = 0xFF2244BB;

struct tagMediaExtension {
    // Spelled in lower case and without a dot, because GetMediaKind lowers its argument and then
    // looks for exactly this text.
    const char16_t* m_Extension;
    // 1 for the video extensions of the table and 0 for the audio ones; GetMediaKind answers 2 for
    // an extension the table does not hold.
    int m_Kind;
};

constexpr tagMediaExtension kMediaExtensions[] = {
    {u"avi", 1}, {u"mov", 1}, {u"mp4", 1}, {u"wmv", 1}, {u"rm", 1},  {u"mkv", 1},  {u"3gp", 1},
    {u"swf", 1}, {u"mpg", 1}, {u"rmvb", 1}, {u"m2ts", 1}, {u"webm", 1}, {u"m4v", 1}, {u"mp3", 0},
    {u"wav", 0}, {u"wma", 0}, {u"pcm", 0}, {u"aif", 0},  {u"au", 0},   {u"wv", 0},   {u"mp2", 0},
    {u"amr", 0}, {u"flac", 0}, {u"ape", 0}, {u"ac3", 0}, {u"mmf", 0},
};

// The close question stays on unless the registry clearly says otherwise. A missing key, a missing
// value or a value that is not a DWORD makes RegGetValueW fail, and the answer is then 1, the same
// as if the question had not been switched off.
DWORD ReadHint() {
    DWORD value = 1;
    DWORD bytes = sizeof(value);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kHintKey, kHintValue, RRF_RT_REG_DWORD, nullptr, &value, &bytes) !=
        ERROR_SUCCESS)
        return 1;
    return value;
}

// Stores the zero that makes ReadHint return 0 at the next close. A failure is not reported: when
// the key cannot be opened for writing, nothing is stored and the close question appears again
// next time.
void WriteHintOff() {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHintKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    const DWORD zero = 0;
    ::RegSetValueExW(key, kHintValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof(zero));
    ::RegCloseKey(key);
}

// Carries over just the root path and the file system name; whatever else tagScanVolume holds
// keeps its default. The scan callbacks and the preview both use it, so they describe a volume to
// the engine in the same way.
tagScanVolume ToScanVolume(const VolumeInfo& volume) {
    tagScanVolume v;
    v.m_RootPath = volume.m_Root;
    v.m_FileSystemName = volume.m_FileSystem;
    return v;
}

} // namespace

// Runs before there is a window: the plug-in registry's error box therefore gets a null owner, and
// the engine, the scanner and the home and lost-partition pages are still null until OnCreate. The
// pages made here may hold callbacks that use those objects, provided that none of the callbacks
// runs before OnCreate.
CMainFrame::CMainFrame()
    : m_TypePlugins(std::make_unique<CTypePluginRegistry>(
          g_AppDir,
          // The registry names the message as the key table stores it.
          [](const CString& entry) {
              ShowLangMessage(DecodeMessageKey(entry.ToUtf8().c_str()), nullptr, MB_ICONERROR, false);
          })) {
    for (const tagMediaExtension& e : kMediaExtensions)
        m_MediaExtensions[e.m_Extension] = e.m_Kind;
    CreateSourcePages();
    CreateTypePage();
    // Set last, so that IsAlive does not answer true for a frame whose source and type pages are
    // still being built.
    g_Frame = this;
}

// In the usual close path StopWorkers has already run and returns at once here; the call matters
// for a frame destroyed by another route. Posting the quit message ends the thread's message loop,
// so deleting the frame ends the program's user interface.
CMainFrame::~CMainFrame() {
    // The comparison keeps a frame that is going away from clearing the pointer when a later frame
    // has already taken its place.
    if (g_Frame == this)
        g_Frame = nullptr;
    // The workers were stopped in the close path; whatever still runs keeps its owner and its lists
    // (StopWorkers leaves them to the process's end rather than free them under a live thread).
    StopWorkers();
    ::PostQuitMessage(0);
}

// Compares addresses and reads nothing through the pointer, so a stale pointer may be passed. The
// first test makes null answer false even while g_Frame itself is null.
bool CMainFrame::IsAlive(const CMainFrame* frame) {
    return frame && frame == g_Frame;
}

const char16_t* CMainFrame::GetWindowClassName() const {
    return kMainWindowClassName;
}

CString CMainFrame::GetSkinFolder() {
    return GetSkinFolderPath();
}

CString CMainFrame::GetSkinFile() {
    return MakeSkinFileName(u"skin");
}

// The frame owns itself: it has to be created with new, and no member may be touched after this
// call. The base handler runs first because it still needs the object.
void CMainFrame::OnFinalMessage(HWND hWnd) {
    WindowImplBaseShw::OnFinalMessage(hWnd);
    delete this;
}

// "MP4" is lowered to "mp4" and gives 1, "wav" gives 0 and "txt" gives 2. The match is exact, so
// ".mp4" with its dot also gives 2. The argument is copied first, which leaves the caller's text
// in its own case.
int CMainFrame::GetMediaKind(const CString& extension) const {
    CString lower = extension;
    lower.MakeLower();
    const auto it = m_MediaExtensions.find(lower);
    return it == m_MediaExtensions.end() ? 2 : it->second;
}

// The leading :: reaches the free function of the same name, which this member would otherwise
// hide. The answer depends on the recover mode, the current volume and the listed lost partition,
// so the last two have to be up to date before it is asked for.
int CMainFrame::GetFileSystemCode() const {
    return ::GetFileSystemCode(g_RecoverMode.load(), m_Sources->CurrentVolume(),
                               m_LostPage->ListedPartition());
}

CControlUI* CMainFrame::CreateControl(const char16_t* className) {
    return CreateMainPageControl(className, &m_PaintManager);
}

// The order here follows what each object needs: the owner takes the window handle, the scanner
// and the engine take the owner, and the pages take the scanner and the handle. The base call
// comes after them because OnWindowInit, reached once the layout is up, uses the home and
// lost-partition pages without testing for null.
LRESULT CMainFrame::OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // The owner exists before the layout is built, so that every engine object has its window.
    m_Owner = MakeScanOwner(m_hWnd);
    // The scanner borrows the owner through a plain pointer and so must stop before the owner
    // goes. The engine gets a shared pointer instead and can keep the owner alive beyond the
    // frame.
    m_PartitionScanner = std::make_unique<CPartitionScanControl>(m_Owner.get());
    m_ScanEngine = std::make_unique<CScanDiskDlg>(m_Owner);
    m_ScanEngine->SetTypePlugins(m_TypePlugins.get());
    CreateHomePage();
    CreateLostPartitionPage();
    CreatePhonePages();
    const LRESULT result = WindowImplBaseShw::OnCreate(message, wParam, lParam, handled);
    // A picture that cannot be created or loaded does not stop the start-up; result is still the
    // base's answer. ShowBusyAnimation and OnSize test the window handle, so they do nothing when
    // there is no picture window.
    if (m_BusyAnimation.Create(m_hWnd, 0) &&
        m_BusyAnimation.LoadFromResource(MAKEINTRESOURCEW(IDR_BUSY_GIF), L"GIF"))
        m_BusyAnimation.SetBkColor(RGB(255, 255, 255));
    return result;
}

LRESULT CMainFrame::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    const LRESULT result = WindowImplBaseShw::OnDestroy(message, wParam, lParam, handled);
    if (HWND busy = m_BusyAnimation.GetHWND())
        ::DestroyWindow(busy);
    return result;
}

LRESULT CMainFrame::OnSize(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    const LRESULT result = WindowImplBaseShw::OnSize(message, wParam, lParam, handled);
    const int width = LOWORD(lParam);
    const int height = HIWORD(lParam);
    // A client width of 1000 puts the picture's left edge at 500 - 70 = 430. Zero sizes leave it
    // where it is: they come from minimising and from the WM_SIZE that OnFilterWidth posts with an
    // lParam of 0.
    if (HWND busy = m_BusyAnimation.GetHWND())
        if (width > 0 && height > 0)
            ::SetWindowPos(busy, HWND_TOP, width / 2 - kBusyWidth / 2, kBusyTop, kBusyWidth, kBusyHeight,
                           SWP_NOACTIVATE);
    // Sizes arrive before OnWindowInit has made the results page, and there are no trees to place
    // until then.
    if (m_Results && m_Initialised) {
        // The trees lie in "filterCtl": the layout places it at the next paint, and the trees follow.
        if (m_PaintManager.IsUpdateNeeded()) {
            // The rectangle is read from the window and not taken from lParam, because the WM_SIZE
            // posted by OnFilterWidth carries zeros and would collapse the layout.
            RECT client;
            ::GetClientRect(m_hWnd, &client);
            m_PaintManager.UpdateLayout({client.left, client.top, client.right, client.bottom});
        }
        m_Results->LayoutTrees(width, height);
    }
    return result;
}

// The thumbnail check is offered the timer first, then the results page's fill timer; an id that
// neither of them uses goes on to the base class. Both branches mark the message handled, so the
// base does not see a timer that was already served.
LRESULT CMainFrame::OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (OnThumbCheckTimer(wParam)) {
        handled = TRUE;
        return 0;
    }
    if (wParam == CResultsPage::kFillTimerId) {
        ++m_FillTicks;
        if (m_Results)
            m_Results->OnFillTimer();
        handled = TRUE;
        return 0;
    }
    return WindowImplBaseShw::OnTimer(message, wParam, lParam, handled);
}

LRESULT CMainFrame::OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    TraceDebug(u"OnSysCommand = %x\n", static_cast<uint32_t>(wParam));
    // The state is compared before and after the base has acted, instead of decoding the command.
    // The buttons thus follow the window's real state, and a command that changes nothing, such as
    // maximising a window that is already maximised, leaves them alone.
    const bool wasZoomed = ::IsZoomed(m_hWnd) != FALSE;
    (void)WindowImplBaseShw::OnSysCommand(message, wParam, lParam, handled);
    const bool zoomed = ::IsWindow(m_hWnd) && ::IsZoomed(m_hWnd);
    if (zoomed != wasZoomed)
        ShowMaximisedButtons(zoomed);
    return 0;
}

// Shows one of the two buttons and hides the other, so they can share the same place in the title
// bar.
void CMainFrame::ShowMaximisedButtons(bool maximised) {
    ShowWindow(u"btnMax", !maximised);
    ShowWindow(u"btnRestore", maximised);
}

LRESULT CMainFrame::ResponseDefaultKeyEvent(WPARAM key) {
    // Esc never closes the main window; Enter is left to the focused control.
    return key == VK_ESCAPE ? TRUE : FALSE;
}

LRESULT CMainFrame::OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Every way of closing (the close button, Alt+F4, the system menu, another instance) stops the
    // workers here, before the window and its lists go and before the quit message is posted.
    m_Closing = true;
    // When the close came from OnCloseButton the workers are stopped already and this call returns
    // at once. For the other ways of closing it does the work, and the window is still there while
    // it waits.
    StopWorkers();
    return WindowImplBaseShw::OnClose(message, wParam, lParam, handled);
}

// Runs its steps once, however many of the close button, OnClose and the destructor call it. The
// flag is set before the first wait, so a call that arrives while a wait is still going on returns
// instead of starting the shutdown a second time.
void CMainFrame::StopWorkers() {
    if (m_WorkersStopped)
        return;
    m_WorkersStopped = true;
    // Raised before the wait below begins. EnterResultsPage sets it back to 0 when the next scan
    // or listing opens the results page.
    m_ThumbStop = 1;
    WaitForHelperThreads(false);
    ShowBusyAnimation(false);
    // When the wait fails, m_ScanEngine is null from here on, since release empties the pointer
    // without deleting the engine. That is why OnScanFinished and WriteTestDump test it before
    // use, and code that can run after the shutdown has to do the same.
    if (m_ScanEngine && !m_ScanEngine->WaitThreadEnd()) {
        // A worker stuck in a slow read: its context keeps the owner and the hand-over lists alive;
        // the engine object stays too, so that nothing it shares is freed under the thread.
        TraceDebug(u"the scan worker did not end; it is left to the process's end\n");
        (void)m_ScanEngine.release();
    }
    if (m_PartitionScanner)
        m_PartitionScanner->Stop();
    if (m_Phone)
        m_Phone->Stop();
    // Detached last, because the partition scanner works through a plain pointer to this owner and
    // has to be stopped first. A scan worker that did not end still shares the owner, so the
    // object itself may outlive the frame.
    if (m_Owner)
        m_Owner->Detach();
}

void CMainFrame::WaitForHelperThreads(bool) {
    // The thumbnail worker ends within its bound (it only posts, so the wait needs no pumping); the
    // delayed visibility check is a timer.
    StopThumbnails();
    TraceDebug(u"Draw completed!\n");
    TraceDebug(u"Check completed!\n");
}

// The tick in the box is stored whatever the answer is: ticking it and answering no keeps the
// window open, and the next press of the close button closes without asking. Alt+F4 and requests
// from another instance do not pass through here, so they are not asked about at this point.
void CMainFrame::OnCloseButton() {
    if (ReadHint() != 0) {
        // Held by a unique_ptr, because the box and the answer are read from the dialog object
        // after ShowModal has returned.
        auto dialog = std::make_unique<CMessageDlg>(GetLangText(u"CloseProgram"), CString(), MB_YESNO, false,
                                                    kCloseQuestionColor);
        dialog->Create(m_hWnd, u"", kDialogStyle, 0, 0, 0, 0, 0);
        dialog->ShowRemainPathCheck(true);
        dialog->SetRemainPathCheckText(u"DontShowAgain");
        dialog->SetRemainPathChecked(false);
        dialog->CenterWindow();
        dialog->ShowModal();
        if (dialog->IsRemainPathChecked())
            WriteHintOff();
        // Any result other than IDYES keeps the program open, so a dialog dismissed without an
        // answer counts as no.
        if (dialog->GetResult() != IDYES)
            return;
    }
    m_Closing = true;
    StopWorkers();
    Close();
}

void CMainFrame::ShowMessage(const char16_t* key, UINT icon) {
    // Recorded before the box is shown, so the key is already in place while the message is on the
    // screen.
    m_LastMessageKey = key;
    ShowLangMessage(key, m_hWnd, icon, false);
}

// --- start-up of the pages -------------------------------------------------------------------

void CMainFrame::Notify(tagNotifyUI& msg) {
    // Handled before the sender test, so the start-up runs even when the notice names no control.
    // The branches after the test work on msg.sender and need it to be set.
    if (msg.type == notify::kWindowInit) {
        OnWindowInit();
        return;
    }
    if (!msg.sender)
        return;
    if (msg.type == notify::kClick)
        OnClick(msg);
    else if (msg.type == u"itemactivate")
        OnItemActivate(msg);
    else if (msg.type == notify::kMenu)
        OnMenu(msg);
    else if (msg.type == notify::kItemClick) {
        // The type list's rows first; the menus' items otherwise.
        if (const int row = m_TypeHost->RowOfItemClick(msg.sender); row >= 0)
            m_TypePage->ToggleRow(static_cast<size_t>(row));
        else
            OnItemClick(msg);
    } else if (msg.type == notify::kTextChanged && msg.sender->GetName() == u"NameFilter" && m_Results)
        m_Results->OnTextChanged(msg.sender->GetText());
    else if (msg.type == notify::kHeaderClick)
        OnHeaderClick(msg.sender);
    else if (msg.type == notify::kScroll)
        OnListScroll(msg.sender, false);
}

// Fills the window once its layout exists, and the order matters. The drives are enumerated before
// the lists are filled and before the lost-partition page receives the disks and volumes. The
// first page is selected at the end, when what it shows is ready.
void CMainFrame::OnWindowInit() {
    m_Initialised = true;
    if (CControlUI* title = FindControl(u"title"))
        title->SetText(g_LangTextCache.ProductName);
    // Texts of the layouts that name a language key take the key's text.
    if (CControlUI* root = m_PaintManager.GetRoot())
        root->ForEach([](CControlUI* control) {
            // A text that names no language key makes LangKeyOfLayoutText answer false, and the
            // control keeps the text the layout gave it.
            CString key;
            if (LangKeyOfLayoutText(control->GetText(), &key))
                control->SetText(GetLangText(key));
        });
    m_Sources->Enumerate();
    m_Sources->FillLists();
    m_LostPage->SearchAtStart(m_Sources->Disks(), m_Sources->Volumes());
    // Has to come before CreateResultsPage: it looks up m_ListFile, and CreateResultsPage copies
    // that pointer into its parts. In the other order the results page would be given a null list.
    ApplyOemUiOverrides();
    StyleListScrollBars();
    m_Sources->UpdateRemovableEmptyState();
    CreateResultsPage();
    SelectPage(kPageHome);
}

// Ties the lost-partition page to this window through callbacks, so the page does not need to know
// the frame. It is called after the scanner exists, since the parts take the scanner's plain
// pointer at once and not when a callback runs.
void CMainFrame::CreateLostPartitionPage() {
    CMainLostPartitionHost::tagParts parts;
    parts.m_Manager = &m_PaintManager;
    parts.m_Scanner = m_PartitionScanner.get();
    parts.m_VolumeApi = &MainVolumeApi();
    parts.m_SelectPage = [this](int page) { SelectPage(page); };
    parts.m_ShowInfo = [this](const char16_t* key) { ShowMessage(key, MB_ICONINFORMATION); };
    parts.m_StartListing = [this](const PartitionEntry& partition) {
        // The listing reads the partition's own disk, and saves that disk's record with its results.
        m_PartitionScanner->SetDisk(partition.m_DiskNumber,
                                    m_Sources->Disks().FindByDriveNumber(partition.m_DiskNumber));
        m_ScannedSource = tagScannedSource::LostPartition(partition.m_DiskNumber);
        // The results page is opened before the listing starts, and m_ScanRunning becomes true
        // only if the start is accepted. A refused start leaves the page open and the flag as it
        // was.
        EnterResultsPage();
        if (m_PartitionScanner->StartListPartition(partition))
            m_ScanRunning = true;
    };
    // Differs from the callback above: the scanner keeps the disk it already has, m_ScannedSource
    // is left as it is, and the page shown is kPageScan, selected after the start whether or not
    // it succeeded.
    parts.m_StartFoundListing = [this](const PartitionEntry& partition) {
        if (m_PartitionScanner->StartListPartition(partition))
            m_ScanRunning = true;
        SelectPage(kPageScan);
    };
    m_LostHost = std::make_unique<CMainLostPartitionHost>(std::move(parts));
    // The page borrows its host through a plain pointer, so the host is made first and has to
    // outlive the page. The home and source pages follow the same pattern.
    m_LostPage = std::make_unique<CLostPartitionPage>(m_LostHost.get());
}

// Called from OnCreate and not from the constructor, because the parts copy m_hWnd by value; made
// earlier, the host would keep a null handle.
void CMainFrame::CreateHomePage() {
    CMainHomeHost::tagParts parts;
    parts.m_Manager = &m_PaintManager;
    parts.m_Window = m_hWnd;
    parts.m_SelectPage = [this](int page) { SelectPage(page); };
    parts.m_UpdateRemovable = [this] { m_Sources->UpdateRemovableEmptyState(); };
    parts.m_StartRecycleScan = [this] { StartRecycleBinScan(); };
    m_HomeHost = std::make_unique<CMainHomeHost>(std::move(parts));
    m_Home = std::make_unique<CHomePage>(m_HomeHost.get());
}

// Can run in the constructor because its callbacks look up m_ScanEngine, m_LostPage and m_TypePage
// when they run, not when they are made. Copying one of those pointers into the parts here would
// capture null.
void CMainFrame::CreateSourcePages() {
    CMainSourcesHost::tagParts parts;
    parts.m_Manager = &m_PaintManager;
    parts.m_ShowInfo = [this](const char16_t* key) { ShowMessage(key, MB_ICONINFORMATION); };
    parts.m_ShowError = [this](const char16_t* key) { ShowLangError(key, m_hWnd); };
    parts.m_SetScanVolume = [this](const VolumeInfo& volume) {
        const tagScanVolume scanVolume = ToScanVolume(volume);
        // The volume is set before the question is asked, since the engine judges the file system
        // of the volume it currently holds. The engine therefore keeps this volume even when the
        // answer is false.
        m_ScanEngine->SetVolume(&scanVolume);
        return m_ScanEngine->IsSupportedFileSystem();
    };
    parts.m_StartVolumeScan = [this](const VolumeInfo& volume) {
        // The source is recorded and the partition listed earlier is forgotten before the page
        // opens, so that what describes the results belongs to this scan and not to the one
        // before.
        m_ScannedSource = tagScannedSource::Volume(volume);
        m_LostPage->ClearListed();
        EnterResultsPage();
        if (m_ScanEngine->StartScan(CString(), true))
            m_ScanRunning = true;
    };
    parts.m_ChooseDrive = [this](int drive) {
        m_ScanEngine->SetDiskNumber(drive);
        // Kind 2 stands for a whole physical drive and kind 1, set below, for a volume.
        // DeepScanSourcePath reads the kind later to decide which path the preview opens, so the
        // kind and the number or volume must be set together.
        m_ScanEngine->SetSourceKind(2);
        m_ScannedSource = tagScannedSource::PhysicalDrive(drive);
        ShowDeepScanTypes();
    };
    parts.m_ChooseVolume = [this](const VolumeInfo& volume) {
        const tagScanVolume scanVolume = ToScanVolume(volume);
        m_ScanEngine->SetVolume(&scanVolume);
        m_ScanEngine->SetSourceKind(1);
        m_ScannedSource = tagScannedSource::Volume(volume);
        ShowDeepScanTypes();
    };
    m_SourcesHost = std::make_unique<CMainSourcesHost>(std::move(parts));
    m_Sources = std::make_unique<CSourcePages>(m_SourcesHost.get(), MainVolumeApi(), &GetVolumeGeometryReader());
}

// Both deep-scan sources end here before the type list is shown. The listed partition is forgotten
// and the advanced settings are reset, so nothing chosen for an earlier source carries over, and
// the plug-in formats are listed afresh on each visit.
void CMainFrame::ShowDeepScanTypes() {
    m_LostPage->ClearListed();
    ResetAdvancedSettings();
    std::vector<CString> names;
    ListPluginFormats(g_AppDir, &names);
    m_ScanEngine->SetFormatNames(std::move(names));
    m_TypePage->Show();
}

void CMainFrame::CreateResultsPage() {
    CMainResultsHost::tagParts parts;
    parts.m_Window = m_hWnd;
    parts.m_ListFile = m_ListFile;
    parts.m_Owner = m_Owner.get();
    parts.m_ScanEngine = m_ScanEngine.get();
    parts.m_PartitionScanner = m_PartitionScanner.get();
    parts.m_Busy = &m_BusyAnimation;
    parts.m_WaitForHelpers = [this] {
        // The same two steps as in StopWorkers, but without its once-only flag: the results page
        // may ask for this again and again while the program runs.
        m_ThumbStop = 1;
        WaitForHelperThreads(true);
    };
    // Dropping the loaded state also gives up the source handle that came with a loaded result
    // file, so nothing may read from that source afterwards.
    parts.m_CloseSource = [this] { m_LoadedResult.reset(); };
    m_ResultsHost = std::make_unique<CMainResultsHost>(parts);
    // A ViewMode of 0 is the tile view; any other value shows the plain list.
    m_ResultsHost->Rows().SetTileView(g_ConfigSetting.ViewMode == 0);
    m_ResultsHost->Rows().SetOnVisibleAdded([this](size_t row) { OnVisibleElementAdded(row); });
    m_ResultsHost->Rows().SetOnRowCheck([this](size_t row) { OnThumbCheck(row); });
    m_ResultsHost->Rows().SetOnRowPreview([this](size_t row) { OnThumbPreview(row); });
    CListThumbElementUI::SetPendingText(g_LangTextCache.CreatePreviewing);
    m_Results = std::make_unique<CResultsPage>(*m_ResultsHost, m_ResultsHost->Trees());
    m_Results->Attach(&m_PaintManager);
    m_Results->ShowFilterTree(3);
}

void CMainFrame::ApplyOemUiOverrides() {
    // Both look-ups give null when the layout lacks the control or has one of another class under
    // that name. WriteTestDump allows for this and reports page -1 without the tab.
    m_ListFile = FindList(u"listFile");
    m_TabMain = dynamic_cast<CTabLayoutUI*>(FindControl(u"tabMain"));
    m_Home->ApplyOemOverrides(g_OemConfig.URecoverIsFirst, g_OemConfig.TitleLogo);
}

void CMainFrame::StyleListScrollBars() {
    // The lists take the skinned scroll bar of the layout's defaults (no arrows, the thumb images).
    for (const char16_t* name : {u"listSupportType", u"listAllDisk", u"listDisk", u"listLostDisk", u"listHD",
                                 u"listRemoveableDisk", u"listHDAndPart"})
        if (CListUI* list = FindList(name))
            if (CScrollBarUI* bar = list->GetVerticalScrollBar())
                bar->SetFixedWidth(12);
}

// --- rows ------------------------------------------------------------------------------------

CListUI* CMainFrame::FindList(const char16_t* name) {
    return dynamic_cast<CListUI*>(FindControl(name));
}

// --- navigation ------------------------------------------------------------------------------

void CMainFrame::SelectPage(int index, const char16_t* tabName) {
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(FindControl(tabName)))
        tab->SelectItem(index);
}

// Raises a notice as though the control had sent it itself. OnItemActivate uses it to press a
// page's next button, so a double click on a row takes the same path, with the same checks, as the
// button.
void CMainFrame::FireNotify(const char16_t* controlName, const char16_t* type) {
    if (CControlUI* control = FindControl(controlName))
        m_PaintManager.SendNotify(control, type);
}

void CMainFrame::OnItemActivate(tagNotifyUI& msg) {
    // An owner-data list (the result list) activates a row itself; other lists' elements do.
    auto* list = dynamic_cast<CListUI*>(msg.sender);
    CControlUI* listControl = msg.sender;
    if (!list) {
        // An element lies two levels below its list: its parent is the list's body, and the body's
        // parent is the list. If that second parent is not a CListUI, list stays null, the
        // selection test is skipped and the name alone decides.
        CControlUI* body = msg.sender->GetParent();
        listControl = body ? body->GetParent() : nullptr;
        list = dynamic_cast<CListUI*>(listControl);
    }
    if (!listControl)
        return;
    // Activating a list in which no row is selected is ignored; otherwise the page's next button
    // would be pressed without a chosen row.
    if (list && list->GetCurSel() < 0)
        return;
    const CString& name = listControl->GetName();
    if (name == u"listFile") {
        // Posted and not called, so the list finishes handling its click before the modal preview
        // opens.
        PostMessageW(WM_PREVIEW_CURRENT, 0, 0);
        return;
    }
    if (const char16_t* next = NextButtonOfList(name))
        FireNotify(next, notify::kClick);
}

const CMainFrame::tagClickHandler* CMainFrame::ClickHandlers(size_t* count) {
    // One row per command of ui/MainPages.h that a click on this window carries out; a command
    // without a row (the results page's own, the menus') is left to the window that owns it.
    static const tagClickHandler kHandlers[] = {
        {EMainCommand::kClose, [](CMainFrame& f, tagNotifyUI&) { f.OnCloseButton(); }},
        {EMainCommand::kMaximise, [](CMainFrame& f, tagNotifyUI&) { f.SendSysCommand(SC_MAXIMIZE); }},
        {EMainCommand::kMinimise, [](CMainFrame& f, tagNotifyUI&) { f.SendSysCommand(SC_MINIMIZE); }},
        {EMainCommand::kRestore, [](CMainFrame& f, tagNotifyUI&) { f.SendSysCommand(SC_RESTORE); }},
        {EMainCommand::kModeDeleted,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterMode(kRecoverModeDeleted); }},
        {EMainCommand::kModeRemovable,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterMode(kRecoverModeRemovable); }},
        {EMainCommand::kModeFormatted,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterMode(kRecoverModeFormatted); }},
        {EMainCommand::kModeLostPartition,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterMode(kRecoverModeLostPartition); }},
        {EMainCommand::kModeDeep,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterMode(kRecoverModeDeepScan); }},
        {EMainCommand::kGoHome, [](CMainFrame& f, tagNotifyUI&) { f.m_Home->GoHome(); }},
        {EMainCommand::kPageHome, [](CMainFrame& f, tagNotifyUI&) { f.m_Home->GoHome(); }},
        {EMainCommand::kPartitionRecvPage,
         [](CMainFrame& f, tagNotifyUI&) { f.SelectPage(kPagePartitionRecv); }},
        {EMainCommand::kModeRecycle, [](CMainFrame& f, tagNotifyUI&) { f.m_Home->OnModeRecycle(); }},
        {EMainCommand::kRescanRemovable, [](CMainFrame& f, tagNotifyUI&) { f.m_Sources->RescanRemovable(); }},
        {EMainCommand::kNextFoundPartition,
         [](CMainFrame& f, tagNotifyUI&) { f.m_LostPage->OnNextFoundPartition(); }},
        {EMainCommand::kDiskListPage, [](CMainFrame& f, tagNotifyUI&) { f.SelectPage(kPageDiskList); }},
        {EMainCommand::kPrevTypeList, [](CMainFrame& f, tagNotifyUI&) { f.OnPrevTypeList(); }},
        {EMainCommand::kNextDiskList,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Sources->OnNextVolumePage(u"listDisk"); }},
        {EMainCommand::kNextFormatted,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Sources->OnNextVolumePage(u"listAllDisk"); }},
        {EMainCommand::kNextRemovable,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Sources->OnNextVolumePage(u"listRemoveableDisk"); }},
        {EMainCommand::kNextLostDiskList,
         [](CMainFrame& f, tagNotifyUI&) { f.m_LostPage->OnNextLostDiskList(); }},
        {EMainCommand::kNextLostPartition, [](CMainFrame& f, tagNotifyUI&) { f.m_LostPage->OnNext(); }},
        {EMainCommand::kNextDeepSource, [](CMainFrame& f, tagNotifyUI&) { f.m_Sources->OnNextDeepSource(); }},
        {EMainCommand::kLeaveResults, [](CMainFrame& f, tagNotifyUI&) { f.OnLeaveResults(); }},
        {EMainCommand::kPause,
         [](CMainFrame& f, tagNotifyUI&) { f.WithResults(&CResultsPage::OnPauseButton); }},
        {EMainCommand::kResume,
         [](CMainFrame& f, tagNotifyUI&) { f.WithResults(&CResultsPage::OnResumeButton); }},
        {EMainCommand::kStop,
         [](CMainFrame& f, tagNotifyUI&) { f.WithResults(&CResultsPage::OnStopButton); }},
        {EMainCommand::kPauseScanPage,
         [](CMainFrame& f, tagNotifyUI&) { f.WithResults(&CResultsPage::OnPauseScanButton); }},
        {EMainCommand::kCheckSelectAll,
         [](CMainFrame& f, tagNotifyUI& msg) {
             // The box reports its click before it toggles: the state asked for is the other one.
             const auto* box = dynamic_cast<COptionUI*>(msg.sender);
             // An unselected box asks for true and a selected one for false. A sender that is not
             // an option control also asks for true.
             if (f.m_Results)
                 f.m_Results->OnCheckSelectAll(!(box && box->IsSelected()));
         }},
        {EMainCommand::kFilterType,
         [](CMainFrame& f, tagNotifyUI&) { f.OnFilterOption(EFilterKind::kType); }},
        {EMainCommand::kFilterPath,
         [](CMainFrame& f, tagNotifyUI&) { f.OnFilterOption(EFilterKind::kFolder); }},
        {EMainCommand::kFilterTime,
         [](CMainFrame& f, tagNotifyUI&) { f.OnFilterOption(EFilterKind::kDate); }},
        {EMainCommand::kTabDeleted,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterModeFromStrip(kRecoverModeDeleted); }},
        {EMainCommand::kTabRemovable,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterModeFromStrip(kRecoverModeRemovable); }},
        {EMainCommand::kTabFormatted,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterModeFromStrip(kRecoverModeFormatted); }},
        {EMainCommand::kTabLostPartition,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterModeFromStrip(kRecoverModeLostPartition); }},
        {EMainCommand::kTabDeep,
         [](CMainFrame& f, tagNotifyUI&) { f.m_Home->EnterModeFromStrip(kRecoverModeDeepScan); }},
        {EMainCommand::kPreview, [](CMainFrame& f, tagNotifyUI&) { f.PreviewCurrentItem(); }},
        {EMainCommand::kMainMenu, [](CMainFrame& f, tagNotifyUI& msg) { f.ShowMainMenu(msg.sender); }},
        {EMainCommand::kCheckUpdate, [](CMainFrame& f, tagNotifyUI&) { f.CheckForUpdateNow(); }},
        {EMainCommand::kOpenSite, [](CMainFrame& f, tagNotifyUI&) { f.OpenSite(); }},
        {EMainCommand::kOpenChat, [](CMainFrame& f, tagNotifyUI&) { f.OpenChat(); }},
        {EMainCommand::kNone,
         [](CMainFrame& f, tagNotifyUI& msg) { (void)f.m_Phone->OnClick(msg.sender->GetName()); }},
        {EMainCommand::kRestoreFiles, [](CMainFrame& f, tagNotifyUI&) { f.RestoreCheckedFiles(); }},
        {EMainCommand::kViewOption, [](CMainFrame& f, tagNotifyUI& msg) { f.OnViewOption(msg.sender); }},
        {EMainCommand::kPartitionWizard, [](CMainFrame& f, tagNotifyUI&) { f.OpenPartitionWizard(); }},
        {EMainCommand::kSaveResult, [](CMainFrame& f, tagNotifyUI&) { f.SaveScanResult(); }},
        {EMainCommand::kLoadResult, [](CMainFrame& f, tagNotifyUI&) { f.LoadScanResult(); }},
        {EMainCommand::kLoadImage, [](CMainFrame& f, tagNotifyUI&) { f.OnLoadImage(); }},
        {EMainCommand::kCheckAllTypes,
         [](CMainFrame& f, tagNotifyUI&) {
             // The wait cursor lasts until the end of this handler, which covers the whole of
             // CheckAll.
             CWaitCursor wait;
             f.m_TypePage->CheckAll();
         }},
        {EMainCommand::kNextTypeList, [](CMainFrame& f, tagNotifyUI&) { f.m_TypePage->OnNext(); }},
        {EMainCommand::kAdvancedSettings, [](CMainFrame& f, tagNotifyUI&) { f.OpenAdvancedSettings(); }},
    };
    *count = sizeof(kHandlers) / sizeof(kHandlers[0]);
    return kHandlers;
}

// Turns the control's name into a command and runs the first row of the table that carries it, so
// a second row for the same command would not be reached. A command without a row does nothing
// here, while kNone has a row of its own that offers the control's name to the phone pages.
void CMainFrame::OnClick(tagNotifyUI& msg) {
    const EMainCommand command = CommandOfControl(msg.sender->GetName());
    size_t count = 0;
    const tagClickHandler* handlers = ClickHandlers(&count);
    for (size_t i = 0; i < count; ++i)
        if (handlers[i].m_Command == command) {
            handlers[i].m_Handler(*this, msg);
            return;
        }
}

// Sent and not posted, so the command has passed through OnSysCommand, and the maximise and
// restore buttons have been switched, by the time this returns.
void CMainFrame::SendSysCommand(WPARAM command) {
    ::SendMessageW(m_hWnd, WM_SYSCOMMAND, command, 0);
}

void CMainFrame::StartRecycleBinScan() {
    m_Sources->SetCurrentRoot(CString());
    // Starts from an empty record so that no volume or drive number of an earlier scan stays
    // beside the recycle-bin kind.
    m_ScannedSource = tagScannedSource{};
    m_ScannedSource.m_Kind = EScannedKind::kRecycleBins;
    EnterResultsPage();
    if (m_ScanEngine->StartRecycleScan())
        m_ScanRunning = true;
}

// Undoes the choice made before the type list: the ticks are cleared and the source kind goes back
// to 1, the volume kind, in case a whole drive had set it to 2.
void CMainFrame::OnPrevTypeList() {
    m_TypePage->Clear();
    SelectPage(kPageSuperRecv);
    m_ScanEngine->SetSourceKind(1);
}

void CMainFrame::OnLeaveResults() {
    if (!m_Results)
        return;
    // The results page decides where to go back to, so it is asked before the state is changed;
    // the tab is switched last.
    const int page = m_Results->LeaveResultsPage();
    m_ScanRunning = false;
    if (g_RecoverMode.load() == kRecoverModeRecycleBin)
        m_PartitionScanner->Reset(false);
    SelectPage(page);
}

// Runs a results-page action given as a member pointer and drops it while the page does not exist,
// that is, until OnWindowInit has made it. Buttons and posted messages can share it without
// testing for themselves.
void CMainFrame::WithResults(void (CResultsPage::*action)()) {
    if (m_Results)
        (m_Results.get()->*action)();
}

void CMainFrame::OnFilterOption(EFilterKind kind) {
    if (m_Results)
        m_Results->OnFilterOption(kind);
}

// --- the preview -----------------------------------------------------------------------------

CString CMainFrame::DeepScanSourcePath() const {
    if (const char16_t* image = m_ScanEngine->GetImagePath(); image && m_ScanEngine->GetSourceKind() == 0)
        return image;
    if (m_ScanEngine->GetSourceKind() == 2)
        return FormatText(u"\\\\.\\PhysicalDrive%d", m_ScanEngine->GetDiskNumber());
    if (!m_Sources->CurrentRoot().IsEmpty())
        return FormatText(u"\\\\.\\%c:", m_Sources->CurrentRoot().GetAt(0));
    return CString();
}

void CMainFrame::OpenPreviewSource() {
    // A hit is read from the source the deep scan read, opened for the preview alone.
    const CString source = DeepScanSourcePath();
    // Open answers 0 on success. With an empty path or a failed open the pointer is null again,
    // and the preview is then given a null source for the hit.
    m_PreviewSource = std::make_unique<CRawFile>();
    if (source.IsEmpty() || m_PreviewSource->Open(source) != 0)
        m_PreviewSource.reset();
}

void CMainFrame::PreviewCurrentItem() {
    CListUI* list = FindList(u"listFile");
    const int selection = list ? list->GetCurSel() : -1;
    if (selection < 0 || !m_ResultsHost) {
        ShowMessage(u"SelectFileToPreview", MB_ICONERROR);
        return;
    }
    const int mode = g_RecoverMode.load();
    CResultListRows& rows = m_ResultsHost->Rows();
    const CFileItem* file = rows.GetRowFile(static_cast<size_t>(selection));
    const tagDeepScanHit* hit = rows.GetRowHit(static_cast<size_t>(selection));
    // Media items are offered to the player first; when it takes the item, no preview window is
    // created.
    if (PlayMediaItem(file, hit, mode))
        return;
    auto* window = new CPreViewWindow();
    if (mode == kRecoverModeDeepScan && hit) {
        OpenPreviewSource();
        window->SetHitSource(m_PreviewSource.get(), hit, mode, m_TypePlugins.get(), m_ScanEngine->GetSourceKind() != 0);
    } else if (file) {
        // This volume and the partition below are locals passed by address. They stay valid
        // because ShowModal does not return until the preview has closed; a preview that did not
        // block would need copies of its own.
        tagScanVolume volume;
        // No matching volume gives null, and the preview then receives a null volume instead of an
        // empty one.
        const VolumeInfo* info = VolumeOfFile(*file);
        if (info)
            volume = ToScanVolume(*info);
        tagPreviewPartition partition;
        if (mode == kRecoverModeLostPartition)
            partition = ListedPreviewPartition();
        window->SetFileSource(file, info ? &volume : nullptr, mode, m_TypePlugins.get(),
                              mode == kRecoverModeLostPartition ? &partition : nullptr);
    }
    window->Create(m_hWnd, u"", kDialogStyle, 0, 0, 0, 0, 0);
    window->CenterWindow();
    window->ShowModal();
    // The window deleted itself with its window; the hit's source is the preview's alone.
    m_PreviewSource.reset();
}

// --- the next buttons ------------------------------------------------------------------------

// --- the results page ------------------------------------------------------------------------

void CMainFrame::EnterResultsPage() {
    // Lifts the stop that StopWorkers or the results page's wait callback raised, so thumbnails
    // can be made for the new results. The page is entered with the current recover mode, so the
    // mode has to be set before this call.
    m_ThumbStop = 0;
    SelectPage(kPageScanResult);
    if (m_Results)
        m_Results->EnterResultsPage(g_RecoverMode.load(), g_ConfigSetting.ViewMode);
}

void CMainFrame::ShowBusyAnimation(bool show) {
    HWND busy = m_BusyAnimation.GetHWND();
    if (!busy)
        return;
    // Shown without being activated, so the keyboard focus stays where the user had it. When
    // hiding, the animation is stopped before its window disappears.
    if (show) {
        ::ShowWindow(busy, SW_SHOWNA);
        m_BusyAnimation.Draw();
    } else {
        m_BusyAnimation.Stop();
        ::ShowWindow(busy, SW_HIDE);
    }
}

// Shows the messages the worker left with the owner before the page is brought up to date; entries
// without a key are skipped. When there is no results page to join the worker, the frame waits for
// it itself, so in either case the running flag is cleared after the worker has been dealt with.
void CMainFrame::OnScanFinished(bool fromFile) {
    for (const tagOwnerMessageBox& box : m_Owner->TakeMessageBoxes())
        if (!box.m_Key.IsEmpty())
            ShowLangMessage(box.m_Key, m_hWnd, box.m_Icon, false);
    // The page joins the worker, takes its last items and restores the buttons.
    if (m_Results)
        m_Results->OnScanFinished(fromFile);
    else if (m_ScanEngine && m_ScanEngine->IsWorkerRunning())
        m_ScanEngine->WaitThreadEnd();
    m_ScanRunning = false;
    ShowBusyAnimation(false);
    TraceDebug(u"scan finished: %d items\n", m_Results ? static_cast<int>(m_Results->Model().GetSize()) : 0);
}

// --- custom messages -------------------------------------------------------------------------

LRESULT CMainFrame::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (message == GetCloseRequestMessage()) {
        handled = TRUE;
        // Another instance asks on the user's behalf; a window of ours that is still open (the
        // frame is disabled under it) keeps the program running.
        if (::IsWindowEnabled(m_hWnd))
            Close();
        else
            ::SetForegroundWindow(m_hWnd);
        return 0;
    }
    if (GetTestHooks().IsDumpMessage(message)) {
        handled = TRUE;
        WriteTestDump();
        return 1;
    }
    if (GetTestHooks().IsOpenPhoneMessage(message)) {
        handled = TRUE;
        m_Phone->Open();
        return 1;
    }
    // The low word of lParam is the hit-test code, so the borders keep their resize cursors.
    // Returning TRUE tells Windows that the cursor is set; when SetResultListCursor declines, the
    // message goes on to the usual handling.
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT && SetResultListCursor()) {
        handled = TRUE;
        return TRUE;
    }
    // Lets 0x0400 to 0x83FF through, which includes the WM_APP numbers from 0x8000 up. Window
    // messages outside that range skip the table search. The requests compared by number above are
    // tested first, so this range does not limit them.
    if (message < WM_USER || message > WM_USER + 0x7FFF) {
        handled = FALSE;
        return 0;
    }
    size_t count = 0;
    const tagMessageHandler* handlers = MessageHandlers(&count);
    for (size_t i = 0; i < count; ++i)
        if (handlers[i].m_Message == message) {
            // The handlers return nothing, so a sender gets 0 for every message in the table. A
            // message without a row is reported as not handled and goes back to the base class.
            handled = TRUE;
            handlers[i].m_Handler(*this, wParam, lParam);
            return 0;
        }
    handled = FALSE;
    return 0;
}

const CMainFrame::tagMessageHandler* CMainFrame::MessageHandlers(size_t* count) {
    // The program's own messages this window answers, with what each carries.
    static const tagMessageHandler kHandlers[] = {
        {WM_SCAN_FINISHED,
         [](CMainFrame& f, WPARAM, LPARAM fromFile) {
             // The frame finishes first, which joins the worker and takes its last items, and the
             // phone pages are told afterwards.
             f.OnScanFinished(fromFile != 0);
             f.m_Phone->OnScanFinished();
         }},
        {WM_PHONE_NOTIFY, [](CMainFrame& f, WPARAM code, LPARAM value) { f.m_Phone->OnNotify(code, value); }},
        {WM_PHONE_UI_WORK, [](CMainFrame& f, WPARAM, LPARAM) { f.m_Phone->RunQueuedWork(); }},
        // A double click on a found file previews it once the click's own handling is done.
        {WM_PREVIEW_CURRENT, [](CMainFrame& f, WPARAM, LPARAM) { f.PreviewCurrentItem(); }},
        {WM_SCAN_PROGRESS,
         [](CMainFrame& f, WPARAM record, LPARAM value) {
             // The record is the window's from the post on, shown or not.
             std::unique_ptr<tagScanProgress> progress = TakeScanProgress(record);
             if (f.m_Results)
                 f.m_Results->ShowScanProgress(std::move(progress), value);
         }},
        {WM_TREE_SELECT, [](CMainFrame& f, WPARAM, LPARAM) { f.WithResults(&CResultsPage::OnTreeSelect); }},
        {WM_TREE_CHECK, [](CMainFrame& f, WPARAM, LPARAM) { f.WithResults(&CResultsPage::OnTreeCheck); }},
        {WM_SET_CHECK_ALL,
         [](CMainFrame& f, WPARAM checked, LPARAM) {
             if (f.m_Results)
                 f.m_Results->OnSetCheckAll(checked != 0);
         }},
        {WM_SELECT_MODE_TAB,
         [](CMainFrame& f, WPARAM mode, LPARAM) { f.m_Home->SelectModeTab(static_cast<int>(mode)); }},
        // The daily check found a newer version.
        {WM_NEW_VERSION, [](CMainFrame& f, WPARAM, LPARAM) { ShowUpdateDialog(f.m_hWnd); }},
        {WM_PARTSEARCH_RESULT, [](CMainFrame& f, WPARAM, LPARAM) { f.m_LostPage->ShowFoundPartitions(); }},
        {WM_SCAN_LOST_PARTITION,
         [](CMainFrame& f, WPARAM entry, LPARAM) {
             // The record is borrowed: it belongs to the partition scanner and must not be freed
             // here, unlike the entry of WM_LOST_PARTITION_ROW below.
             f.m_LostPage->OnWizardPartitionChosen(reinterpret_cast<const PartitionEntry*>(entry));
         }},
        {WM_LOST_PARTITION_ROW,
         [](CMainFrame& f, WPARAM entry, LPARAM) {
             // Takes ownership before anything else, so the entry is freed when the handler ends,
             // whether or not the listing could start. The poster must have allocated it with new
             // and must not use it after the post.
             std::unique_ptr<PartitionEntry> found(reinterpret_cast<PartitionEntry*>(entry));
             if (found)
                 (void)f.m_LostPage->ListLostPartition(*found);
         }},
        {WM_SET_VIEW_MODE,
         [](CMainFrame& f, WPARAM mode, LPARAM) { f.OnSetViewMode(static_cast<int>(mode)); }},
        {WM_START_THUMBNAILS, [](CMainFrame& f, WPARAM, LPARAM) { f.OnListScroll(f.m_ListFile, true); }},
        {WM_THUMB_READY, [](CMainFrame& f, WPARAM, LPARAM) { f.OnThumbReady(); }},
        {WM_LOADED_RESULT, [](CMainFrame& f, WPARAM state, LPARAM) { f.OnLoadedResult(state); }},
        {WM_FILTER_WIDTH,
         [](CMainFrame& f, WPARAM width, LPARAM) { f.OnFilterWidth(static_cast<int>(width)); }},
    };
    *count = sizeof(kHandlers) / sizeof(kHandlers[0]);
    return kHandlers;
}

void CMainFrame::OnFilterWidth(int width) {
    if (CControlUI* filter = FindControl(u"filterCtl")) {
        filter->SetFixedWidth(width);
        // The zero sizes are on purpose: OnSize then leaves the busy picture alone, but lays the
        // window out again with the new width and places the trees. Being posted, this happens
        // after the current message is finished.
        PostMessageW(WM_SIZE, 0, 0);
    }
}

void CMainFrame::WriteTestDump() {
    std::vector<CString> extra;
    // One model serves both kinds of results, so found and hits are not both above zero: 120 found
    // files give found=120 hits=0, and 120 deep-scan hits give found=0 hits=120. The null tests
    // let a dump be taken before the results page exists; filling is 1 while the page's producer
    // has not ended.
    extra.push_back(FormatText(
        u"#state mode=%d page=%d scanning=%d found=%d hits=%d busy=%d frames=%u listed=%d "
        u"visible=%d checked=%d filling=%d",
        g_RecoverMode.load(), m_TabMain ? m_TabMain->GetCurSel() : -1,
        (m_ScanRunning || (m_ScanEngine && m_ScanEngine->IsWorkerRunning())) ? 1 : 0,
        m_Results && !m_Results->Model().IsDeepScan() ? static_cast<int>(m_Results->Model().GetSize()) : 0,
        m_Results && m_Results->Model().IsDeepScan() ? static_cast<int>(m_Results->Model().GetSize()) : 0,
        m_BusyAnimation.GetHWND() && ::IsWindowVisible(m_BusyAnimation.GetHWND()) ? 1 : 0,
        m_BusyAnimation.GetFramesShown(),
        m_ResultsHost ? static_cast<int>(m_ResultsHost->Rows().GetRowCount()) : 0,
        m_ResultsHost ? static_cast<int>(m_ResultsHost->Rows().CountVisible()) : 0,
        m_Results ? static_cast<int>(m_Results->Model().GetCheckedCount()) : 0,
        m_Results && !m_Results->Model().IsProducerEnded() ? 1 : 0));
    // The order in which the parts are appended is the order of the lines in the dump: the state
    // line, the trees, the phone pages, the result list and the result file. Whatever reads the
    // dump by position depends on it.
    if (m_ResultsHost)
        m_ResultsHost->AppendTreeDump(&extra);
    m_Phone->AppendDump(&extra);
    AppendResultListDump(&extra);
    AppendResultFileDump(&extra);
    GetTestHooks().WriteDump(m_PaintManager, m_hWnd, extra);
}
