// CMainFrame: the program's one top-level window: its pages, the source lists, and the engine
// objects the pages drive.
#pragma once

#include "app/win32/WindowImplBaseShw.h"
#include "disk/PartitionEntry.h"
#include "dui/markup/DialogBuilder.h"
#include "engine/deepscan/AdvScanSettings.h"
#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"
#include "engine/partitions/PartitionScanControl.h"
#include "engine/resultfile/ResultFileReader.h"
#include "engine/scan/ScanDiskDlg.h"
#include "engine/deepscan/TypePluginRegistry.h"
#include "engine/win32/WindowScanOwner.h"
#include "platform/RawFile.h"
#include "ui/HomePage.h"
#include "ui/LostPartitionPage.h"
#include "ui/MainPages.h"
#include "ui/results/ResultSort.h"
#include "ui/PhonePages.h"
#include "ui/TypeListPage.h"
#include "ui/results/ResultsPage.h"
#include "ui/results/ThumbLayout.h"
#include "ui/SourcePages.h"
#include "ui/win32/MainHomeHost.h"
#include "ui/win32/MainLostPartitionHost.h"
#include "ui/win32/MainPhoneHost.h"
#include "ui/win32/MainPhonePages.h"
#include "ui/win32/MainResultsHost.h"
#include "ui/win32/MainSourcesHost.h"
#include "ui/win32/MainTypeListHost.h"
#include "ui/win32/PictureExWnd.h"
#include "ui/win32/RecoverProcessDlg.h"
#include "ui/win32/ThumbnailWorker.h"

#include <map>
#include <memory>
#include <vector>

namespace DuiLib {
class CListUI;
class CTabLayoutUI;
} // namespace DuiLib

/// The main window, of class "DravolinWndClass", laid out by "skin.xml" with the eleven pages of
/// "tabMain". Everything here runs on the user-interface thread; workers reach it only through the
/// owner (posted messages and the hand-over lists). The object deletes itself after its window's
/// final message, and its destruction ends the message loop.
class CMainFrame : public WindowImplBaseShw {
public:
    /// Loads the format plug-ins; the window does not exist yet.
    CMainFrame();
    ~CMainFrame() override;

    /// Whether the frame object is still alive (its window's end deletes it).
    static bool IsAlive(const CMainFrame* frame);

    void Notify(DuiLib::tagNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(const char16_t* className) override;
    LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM key) override;

    /// The lower-case extension's media kind: 1 video, 0 audio, 2 neither.
    int GetMediaKind(const CString& extension) const;
    /// The file-system code of what the current scan reads (the recoverers are chosen by it).
    int GetFileSystemCode() const;
    /// What the last scan read; a recovery destination is judged against it.
    const tagScannedSource& GetScannedSource() const { return m_ScannedSource; }

    // Recovering the checked results (user-interface thread: the lists are only changed there).
    /// Appends the checked found files, in list order; true when the list is then non-empty.
    bool CollectCheckedFiles(std::vector<const CFileItem*>* list) const;
    /// Appends the checked deep-scan hits, in list order; true when the list is then non-empty.
    bool CollectCheckedHits(std::vector<const tagDeepScanHit*>* list) const;
    /// Appends the names of the checked hits, in list order; true when the list is then non-empty.
    bool CollectCheckedHitNames(std::vector<CString>* list) const;
    // The result list's views, thumbnails and header sort (MainFrameResultList.cpp).
    /// Rows (1) or tiles (0): lays "listFile" out for the view and stores "ViewMode". The list menu's
    /// view commands call it.
    void SetViewMode(int mode);
    /// The view option's click: "optThumbView" (tiles, thumbnails allowed) or "optListView".
    void OnViewOption(DuiLib::CControlUI* sender);

protected:
    const char16_t* GetWindowClassName() const override;
    CString GetSkinFolder() override;
    CString GetSkinFile() override;
    void OnFinalMessage(HWND hWnd) override;

private:
    // Start-up of the pages ("windowinit").
    void OnWindowInit();
    void ApplyOemUiOverrides();
    void StyleListScrollBars();

    // Navigation: a click goes through the table of handlers by its control's command.
    struct tagClickHandler {
        EMainCommand m_Command;
        void (*m_Handler)(CMainFrame& frame, DuiLib::tagNotifyUI& msg);
    };
    static const tagClickHandler* ClickHandlers(size_t* count);
    void OnClick(DuiLib::tagNotifyUI& msg);
    void SendSysCommand(WPARAM command);
    /// Mode 4's scan: the recycle bins, on the results page.
    void StartRecycleBinScan();
    void OnPrevTypeList();
    void OnLeaveResults();
    /// Runs a results page action when the page exists.
    void WithResults(void (CResultsPage::*action)());
    void OnFilterOption(EFilterKind kind);
    // The program's own messages go through a table of handlers by their number.
    struct tagMessageHandler {
        UINT m_Message;
        void (*m_Handler)(CMainFrame& frame, WPARAM wParam, LPARAM lParam);
    };
    static const tagMessageHandler* MessageHandlers(size_t* count);
    /// The filter pane's new width, from its splitter.
    void OnFilterWidth(int width);
    void OnItemActivate(DuiLib::tagNotifyUI& msg);
    void SelectPage(int index, const char16_t* tabName = u"tabMain");
    void FireNotify(const char16_t* controlName, const char16_t* type);

    // The source lists.
    DuiLib::CListUI* FindList(const char16_t* name);
    /// The home page and its host, made with the window.
    void CreateHomePage();
    /// The volume and disk pages and their host, made with the frame.
    void CreateSourcePages();
    /// The deep scan's source is set: the advanced settings' defaults, the formats, the type page.
    void ShowDeepScanTypes();

    // The next buttons.
    /// The lost-partition pages and their host, made with the window and its partition scanner.
    void CreateLostPartitionPage();
    // The lost-partition search wizard.
    /// Runs the wizard modally over the window's scanner and drive list.
    void OpenPartitionWizard();
    /// Opens the preview of the selected row of the results ("SelectFileToPreview" without one).
    void PreviewCurrentItem();
    /// The path of what the deep scan read: its image, its physical disk or its volume (empty when
    /// there is none).
    CString DeepScanSourcePath() const;
    /// Opens m_PreviewSource on what the deep scan read (null when it cannot be opened).
    void OpenPreviewSource();

    // The media player (MainFrameMedia.cpp).
    /// Plays the selected row in the media player when its extension is in the media map, and asks
    /// for the same row again once the player has installed the video decoder; false for any other file.
    bool PlayMediaItem(const CFileItem* file, const tagDeepScanHit* hit, int mode);
    /// The volume a found file is read from: the chosen one, or the one of the file's own letter.
    const VolumeInfo* VolumeOfFile(const CFileItem& file) const;
    /// The listed lost partition as the previews and thumbnails read it (empty when none is listed).
    tagPreviewPartition ListedPreviewPartition() const;

    // The results page (entered here; filled by the result code).
    void EnterResultsPage();
    void OnScanFinished(bool fromFile);
    void CreateResultsPage();
    void ShowBusyAnimation(bool show);

    // Closing.
    void OnCloseButton();
    /// Stops every worker of the window before it goes: the helpers within their bounds, the scan
    /// engine and the lost-partition listing. A worker that does not end keeps what it uses alive.
    void StopWorkers();
    void WaitForHelperThreads(bool pump);
    void ShowMaximisedButtons(bool maximised);

    void ShowMessage(const char16_t* key, UINT icon);

    // The pop-up menus and the commands of their items (MainFrameMenus.cpp).
    void ShowMainMenu(DuiLib::CControlUI* sender);
    /// A "menu" notification: the list menu over a filled result list.
    void OnMenu(DuiLib::tagNotifyUI& msg);
    /// An "itemclick" notification: a menu's chosen item, by its name.
    void OnItemClick(DuiLib::tagNotifyUI& msg);
    /// Shows the view option chosen and clicks it, as the user would.
    void ChooseViewOption(const char16_t* optionName);
    void CheckForUpdateNow();
    /// The vendor's web site and its customer-service chat, in the default browser.
    void OpenSite();
    void OpenChat();
    // Recovering the checked results ("btnRestoreFiles", "menuRestore").
    void RestoreCheckedFiles();
    /// The question for several files (and the folder), or the save dialog for one; false when the
    /// user cancelled. keep: the folders kept (the types' folders in a deep scan).
    bool AskRecoverDestination(tagRecoverDialogJob* job, bool deep, bool* keep, CString* destination);
    /// The volume, lost partition or recycle bins' volumes that the files are recovered from.
    void DescribeRecoverVolume(int mode, tagRecoverRequest* request);
    /// Runs the recovery's dialog modally, the thumbnails paused while a carve reads their source.
    tagRecoverDialogResult RunRecoverDialog(tagRecoverDialogJob job, bool deep);
    /// The folder browser (or, in the test build, the destination the environment names); false
    /// when the user cancelled.
    bool ChooseRecoverFolder(CString* folder);
    /// The save dialog proposing name; false when the user cancelled.
    bool ChooseRecoverFile(const CString& name, CString* path);
    /// False (after its message) when the destination lies on what the scan read.
    bool CheckRecoverDestination(const CString& destination);
    /// The closing question and Explorer on the destination.
    void AskOpenDestination(uint32_t written, const CString& destination, bool destinationIsFile);

    void WriteTestDump();

private:
    // The phone pages (MainFramePhone.cpp).
    /// The phone pages and their host, made with the window.
    void CreatePhonePages();
    /// The deep scan of a phone's image of those formats, on the results page; false when it did
    /// not start.
    bool StartPhoneImageScan(const CString& imagePath, std::vector<CString> formats);
    std::unique_ptr<CMainPhoneHost> m_PhoneHost;
    std::unique_ptr<CMainPhonePages> m_Phone;
    // The result list (MainFrameResultList.cpp).
    void OnSetViewMode(int mode);
    void OnHeaderClick(DuiLib::CControlUI* header);
    void OnListScroll(DuiLib::CControlUI* sender, bool forced);
    void OnThumbReady();
    void OnThumbPreview(size_t row);
    void OnThumbCheck(size_t row);
    void OnVisibleElementAdded(size_t row);
    /// The delayed visibility check's timer; false for another timer.
    bool OnThumbCheckTimer(UINT_PTR id);
    /// Stops the thumbnail worker (within a bound) and the delayed check, and retires their rows.
    void StopThumbnails();
    /// The hand over a result element's check box and preview zone; false elsewhere.
    bool SetResultListCursor();
    int CountVisibleRows() const;
    uint32_t GetVisibleRow(int n) const;
    tagThumbSources ThumbSources() const;
    /// The thumbnail jobs of the run's visible rows that have none yet, with their elements.
    std::vector<tagThumbJob> PickThumbJobs(const tagThumbRunPlan& plan, std::vector<void*>* elements);
    void AppendResultListDump(std::vector<CString>* extra) const;
    /// The scan owner; the tests' build may pace the found files so that a scan can be paused.
    static std::shared_ptr<CWindowScanOwner> MakeScanOwner(HWND window);
    /// Ticks of the fill timer so far (the tests' dump shows them).
    uint32_t m_FillTicks = 0;
    std::unique_ptr<CThumbnailWorker> m_ThumbWorker;
    CThumbRunBook m_ThumbRuns;
    size_t m_PendingCheckRow = SIZE_MAX;
    CHeaderSortState m_HeaderSort;
    // Scan-result files, disk images, the type page and the advanced settings
    // (MainFrameResultFiles.cpp).
    void SaveScanResult();
    /// False (after its message) when a result file there would lie on what the scan read.
    bool CheckResultDestination(const CString& path);
    /// What the result file records of the scanned source; false when it cannot be measured.
    bool DescribeResultSource(int mode, tagResultSource* source);
    /// A loaded result's source becomes the scanned source, the engine's and the listed partition.
    void SelectLoadedSource(int mode, const tagResultSource& source);
    void LoadScanResult();
    /// The loaded state the load dialog posts (null: the load cleared the results).
    void OnLoadedResult(WPARAM wParam);
    bool ChooseImageFile();
    /// "btn_LoadVirtualDisk": the image, then the type page.
    void OnLoadImage();
    void ResetAdvancedSettings();
    void OpenAdvancedSettings();
    /// The type page and its host, made with the frame.
    void CreateTypePage();
    /// The type page's next: the deep scan of the formats it set, on the results page.
    void StartTypeScan();
    /// The type rows and the held results, as lines of the control dump.
    void AppendResultFileDump(std::vector<CString>* extra);

    std::unique_ptr<CTypePluginRegistry> m_TypePlugins;
    std::map<CString, int> m_MediaExtensions;
    /// The home page and the mode strips.
    std::unique_ptr<CMainHomeHost> m_HomeHost;
    std::unique_ptr<CHomePage> m_Home;
    /// The volume and disk pages: the volume and drive records, their rows and the chosen volume.
    std::unique_ptr<CMainSourcesHost> m_SourcesHost;
    std::unique_ptr<CSourcePages> m_Sources;
    std::shared_ptr<CWindowScanOwner> m_Owner;
    std::unique_ptr<CPartitionScanControl> m_PartitionScanner;
    std::unique_ptr<CScanDiskDlg> m_ScanEngine;
    int m_FilterKind = 0;
    tagAdvScanSettings m_AdvSettings;
    int m_ThumbStop = 0;
    /// The lost-partition page: the partitions of its rows and the one the current listing reads.
    std::unique_ptr<CMainLostPartitionHost> m_LostHost;
    std::unique_ptr<CLostPartitionPage> m_LostPage;
    tagScannedSource m_ScannedSource;
    /// The source a deep-scan hit's preview reads, for that preview's modal run.
    std::unique_ptr<CRawFile> m_PreviewSource;
    CPictureExWnd m_BusyAnimation;
    DuiLib::CListUI* m_ListFile = nullptr;
    bool m_Initialised = false;
    DuiLib::CTabLayoutUI* m_TabMain = nullptr;
    bool m_Closing = false;
    bool m_WorkersStopped = false;
    bool m_ScanRunning = false;
    /// The results page: its window side (trees, rows) and its logic, which holds the found items.
    std::unique_ptr<CMainResultsHost> m_ResultsHost;
    std::unique_ptr<CResultsPage> m_Results;
    /// The deep scan's type page and its window side.
    std::unique_ptr<CMainTypeListHost> m_TypeHost;
    std::unique_ptr<CTypeListPage> m_TypePage;
    /// What the last load gave: its source stays open until the results are cleared.
    std::unique_ptr<tagLoadedResult> m_LoadedResult;
    /// The key of the last message box ShowMessage opened, for the control dump.
    CString m_LastMessageKey;
};
