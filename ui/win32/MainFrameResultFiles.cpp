// The main window's commands around scan-result files and the deep scan's set-up: saving and
// loading a result, choosing a disk image, the type page's frame side and the advanced settings.
#include "ui/win32/MainFrame.h"

#include "app/AppGlobals.h"
#include "app/ConfigSetting.h"
#include "app/LangFile.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/LangMessage.h"
#include "app/win32/TestHooks.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/controls/text/LabelUI.h"
#include "dui/win32/WaitCursor.h"
#include "engine/RecoverMode.h"
#include "engine/resultfile/ResultFileFormat.h"
#include "platform/Format.h"
#include "ui/MainPages.h"
#include "ui/TypeListRows.h"
#include "ui/win32/AdvSettingDlg.h"
#include "ui/win32/LoadDataDlg.h"
#include "ui/win32/SaveResultDlg.h"

#include <commdlg.h>

#include <vector>

using namespace DuiLib;

namespace {

// The scan-result files' filter: "Scan Result File(*.srf)" and its pattern, each ended by a zero.
constexpr wchar_t kResultFilter[] = L"Scan Result File(*.srf)\0*.srf;\0";
// A name typed without an extension gets the one the filter shows, so that the load dialog lists it.
constexpr wchar_t kResultExtension[] = L"srf";
// The image dialog's selection buffer, in characters.
constexpr size_t kImageSelectionChars = 40960;

// A save or open dialog for a scan-result file; false when cancelled or nothing was chosen.
bool AskResultFile(HWND owner, bool save, const CString& proposed, CString* path) {
    if (GetTestHooks().ChooseFile(path))
        return !path->IsEmpty();
    wchar_t buffer[MAX_PATH] = {};
    for (int i = 0; i < proposed.GetLength() && i < MAX_PATH - 1; ++i)
        buffer[i] = static_cast<wchar_t>(proposed.GetAt(i));
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kResultFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = kResultExtension;
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    const BOOL chosen = save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
    if (!chosen || buffer[0] == 0)
        return false;
    *path = CString(reinterpret_cast<const char16_t*>(buffer));
    return true;
}

// The image chosen in the open dialog (the last of several); false when cancelled.
bool AskImageFile(HWND owner, CString* path) {
    if (GetTestHooks().ChooseFile(path))
        return !path->IsEmpty();
    std::vector<wchar_t> buffer(kImageSelectionChars, 0);
    // Disk images first, every file second: an image of a card may carry any extension.
    const CString filter = ImageFileDialogFilter(GetLangText(u"ImageFileTypes"), GetLangText(u"AllFileTypes"));
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.W();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT;
    if (!::GetOpenFileNameW(&ofn))
        return false;
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide text is UTF-16 here");
    *path =
        LastSelectedFile(reinterpret_cast<const char16_t*>(buffer.data()), buffer.size(), ofn.nFileOffset);
    return !path->IsEmpty();
}

// Gives null for a missing list and for an item of another class, so callers test the row alone.
CListTextElementUI* TypeRow(CListUI* list, int index) {
    return list ? dynamic_cast<CListTextElementUI*>(list->GetItemAt(index)) : nullptr;
}

} // namespace

// --- saving and loading --------------------------------------------------------------------------

void CMainFrame::SaveScanResult() {
    const int mode = g_RecoverMode.load();
    if (mode == kRecoverModeDeepScan && m_ScanEngine->GetSourceKind() == 0) {
        ShowMessage(u"NoSupportSaveVhdResult", MB_ICONINFORMATION);
        return;
    }
    if (!m_Results)
        return;
    SYSTEMTIME now = {};
    ::GetLocalTime(&now);
    const CString proposed = ProposedResultFileName(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
    tagSaveRequest request;
    if (!AskResultFile(m_hWnd, true, proposed, &request.m_Path) || !CheckResultDestination(request.m_Path) ||
        !DescribeResultSource(mode, &request.m_Source))
        return;
    for (const auto& file : m_Results->Model().GetFiles())
        request.m_FoundFiles.push_back(file.get());
    for (const auto& hit : m_Results->Model().GetHits())
        request.m_DeepHits.push_back(hit.get());
    auto dialog = std::make_unique<CSaveResultDlg>(std::move(request));
    dialog->Create(m_hWnd, u"", kDialogStyle, 0, 0, 0, 0, 0);
    dialog->CenterWindow();
    dialog->ShowModal();
    const bool saved = dialog->GetResult() == 1;
    dialog.reset();
    if (saved)
        ShowMessage(u"SaveResultOk", MB_ICONINFORMATION);
}

bool CMainFrame::CheckResultDestination(const CString& path) {
    // The result file never goes onto what was scanned: the scanned volume, or any volume of a
    // scanned drive, whose deleted data it could overwrite.
    int destinationDisk = -1;
    std::vector<VolumeInfo> onDisk;
    if (m_ScannedSource.m_DiskNumber >= 0 &&
        m_Sources->Volumes().GetFixedVolumesOfDisk(m_ScannedSource.m_DiskNumber, &onDisk))
        for (const VolumeInfo& volume : onDisk)
            if (IsOnScannedDrive(path, volume.m_Root))
                destinationDisk = m_ScannedSource.m_DiskNumber;
    switch (JudgeDestination(m_ScannedSource, path.Left(3), destinationDisk)) {
    case EDestinationVerdict::kSameVolume:
        ShowMessage(u"RecoverDiffDrive", MB_ICONINFORMATION);
        return false;
    case EDestinationVerdict::kSameDisk:
        ShowMessage(u"RecoverDiffDisk", MB_ICONINFORMATION);
        return false;
    case EDestinationVerdict::kAllowed:
        break;
    }
    return true;
}

bool CMainFrame::DescribeResultSource(int mode, tagResultSource* source) {
    source->m_Mode = mode;
    CString device;
    if (mode == kRecoverModeLostPartition) {
        if (m_LostPage->ListedPartition()) {
            source->m_DiskNumber = m_LostPage->ListedPartition()->m_DiskNumber;
            source->m_HasPartition = true;
            source->m_Partition = SavedPartitionOf(*m_LostPage->ListedPartition());
        }
        device = MakeDriveDevicePath(source->m_DiskNumber);
    } else if (mode == kRecoverModeDeepScan && m_ScanEngine->GetSourceKind() == 2) {
        source->m_SourceKind = kResultSourceDrive;
        source->m_DiskNumber = m_ScanEngine->GetDiskNumber();
        device = MakeDriveDevicePath(source->m_DiskNumber);
    } else if (!m_Sources->CurrentRoot().IsEmpty()) {
        source->m_SourceKind = kResultSourceVolume;
        source->m_DriveLetter = m_Sources->CurrentRoot().GetAt(0);
        device = MakeVolumeDevicePath(source->m_DriveLetter);
    }
    // A lost partition's drive may not be measurable; any other source must be.
    if (device.IsEmpty() || MeasureSourceSize(device, &source->m_Size) != 0) {
        if (mode != kRecoverModeLostPartition)
            return false;
        source->m_Size = kNoDiskSize;
    }
    return true;
}

void CMainFrame::LoadScanResult() {
    // The home page loads too: the file names its own mode.
    const int mode = g_RecoverMode.load();
    // The current mode only decides whether loading is possible at all. It is not handed to the
    // dialog, and OnLoadedResult replaces it with the mode stored in the file.
    if (mode < 0 || mode > kRecoverModeDeepScan)
        return;
    CString path;
    if (!AskResultFile(m_hWnd, false, CString(), &path))
        return;
    auto dialog = std::make_unique<CLoadDataDlg>(m_Owner, path, g_ConfigSetting.ViewMode);
    dialog->Create(m_hWnd, u"", kDialogStyle, 0, 0, 0, 0, 0);
    dialog->CenterWindow();
    dialog->ShowModal();
}

void CMainFrame::SelectLoadedSource(int mode, const tagResultSource& source) {
    if (mode == kRecoverModeLostPartition) {
        const tagSavedPartition& saved = source.m_Partition;
        m_PartitionScanner->Reset(false);
        m_PartitionScanner->SetDisk(saved.m_DiskNumber,
                                    m_Sources->Disks().FindByDriveNumber(saved.m_DiskNumber));
        m_LostPage->ListLoaded(PartitionOfSaved(saved));
        m_Sources->SetCurrentRoot(CString());
        m_ScannedSource = tagScannedSource::LostPartition(saved.m_DiskNumber);
    } else if (mode == kRecoverModeDeepScan && source.m_SourceKind == kResultSourceDrive) {
        m_ScanEngine->SetSourceKind(2);
        m_ScanEngine->SetDiskNumber(source.m_DiskNumber);
        m_Sources->SetCurrentRoot(CString());
        m_ScannedSource = tagScannedSource::PhysicalDrive(source.m_DiskNumber);
    } else {
        if (mode == kRecoverModeDeepScan)
            m_ScanEngine->SetSourceKind(1);
        m_Sources->SetCurrentRoot(FormatText(u"%c:\\", source.m_DriveLetter));
        if (const VolumeInfo* volume = m_Sources->CurrentVolume()) {
            const tagScanVolume scanVolume{volume->m_Root, volume->m_FileSystem};
            m_ScanEngine->SetVolume(&scanVolume);
            m_ScannedSource = tagScannedSource::Volume(*volume);
        } else {
            m_ScannedSource = tagScannedSource{};
            m_ScannedSource.m_Kind = EScannedKind::kVolume;
            m_ScannedSource.m_Root = m_Sources->CurrentRoot();
        }
    }
}

void CMainFrame::OnLoadedResult(WPARAM wParam) {
    std::unique_ptr<tagLoadedResult> loaded(reinterpret_cast<tagLoadedResult*>(wParam));
    if (!loaded) {
        // A bad record: whatever the load handed over goes.
        if (m_Results)
            m_Results->ClearResults();
        return;
    }
    const int mode = loaded->m_RecoverMode;
    g_RecoverMode = mode;
    m_LostPage->ClearListed();
    SelectLoadedSource(mode, loaded->m_Source);
    // The opened source stays for previews and recovery until the results are cleared.
    m_LoadedResult = std::move(loaded);
    m_ThumbStop = 0;
    SelectPage(kPageScanResult);
    if (m_Results)
        m_Results->ShowResultsPage(mode);
}

// --- the deep scan's set-up ----------------------------------------------------------------------

bool CMainFrame::ChooseImageFile() {
    CString path;
    if (!AskImageFile(m_hWnd, &path))
        return false;
    m_ScanEngine->SetImagePath(path);
    m_ScanEngine->SetSourceKind(0);
    m_ScannedSource = tagScannedSource::ImageFile();
    m_Sources->SetCurrentRoot(CString());
    m_LostPage->ClearListed();
    ResetAdvancedSettings();
    return true;
}

void CMainFrame::OnLoadImage() {
    if (!ChooseImageFile())
        return;
    std::vector<CString> names;
    ListPluginFormats(g_AppDir, &names);
    m_ScanEngine->SetFormatNames(std::move(names));
    m_TypePage->Show();
}

void CMainFrame::ResetAdvancedSettings() {
    m_AdvSettings = tagAdvScanSettings{};
}

void CMainFrame::CreateTypePage() {
    CMainTypeListHost::tagParts parts;
    parts.m_Manager = &m_PaintManager;
    parts.m_ShowPage = [this] { SelectPage(kPageFileType); };
    parts.m_ShowMessage = [this](const char16_t* key) { ShowMessage(key, MB_ICONINFORMATION); };
    parts.m_GetFormatNames = [this] { return m_ScanEngine->GetFormatNames(); };
    parts.m_SetSelectedFormats = [this](std::vector<CString> formats) {
        m_ScanEngine->SetSelectedFormats(std::move(formats));
    };
    parts.m_StartScan = [this] { StartTypeScan(); };
    m_TypeHost = std::make_unique<CMainTypeListHost>(std::move(parts));
    m_TypePage = std::make_unique<CTypeListPage>(m_TypeHost.get());
}

void CMainFrame::StartTypeScan() {
    g_RecoverMode = kRecoverModeDeepScan;
    m_ScanEngine->SetAdvSettings(m_AdvSettings);
    EnterResultsPage();
    if (m_Results)
        m_Results->ShowFilterTree(0);
    if (m_ScanEngine->StartScan(CString(), true))
        m_ScanRunning = true;
}

void CMainFrame::OpenAdvancedSettings() {
    if (m_ScanEngine->GetSourceKind() == 0) {
        ShowMessage(u"NoSupportVirtualDisk", MB_ICONINFORMATION);
        return;
    }
    uint64_t size = 0;
    if (m_ScanEngine->GetSourceKind() == 1) {
        if (const VolumeInfo* volume = m_Sources->CurrentVolume())
            size = volume->m_Length;
        // Where the system does not tell a volume's size, the device's own length stands for it.
        if (size == 0 && !m_Sources->CurrentRoot().IsEmpty())
            (void)MeasureSourceSize(MakeVolumeDevicePath(m_Sources->CurrentRoot().GetAt(0)), &size);
    } else if (const PhysicalDiskInfo* disk =
                   m_Sources->Disks().FindByDriveNumber(m_ScanEngine->GetDiskNumber())) {
        size = disk->m_SizeBytes;
    }
    auto dialog = std::make_unique<CAdvSettingDlg>(size, &m_AdvSettings);
    dialog->Create(m_hWnd, u"", kDialogStyle, 0, 0, 0, 0, 0);
    dialog->CenterWindow();
    dialog->ShowModal();
    const bool scanNow = dialog->IsScanNow();
    dialog.reset();
    if (scanNow)
        m_TypePage->OnNext();
}

void CMainFrame::AppendResultFileDump(std::vector<CString>* extra) {
    extra->push_back(FormatText(u"#message\t%s", m_LastMessageKey));
    // The type page's rows: format, check frame and screen rectangle.
    if (CListUI* list = FindList(u"listSupportType"))
        for (int i = 0; i < list->GetCount(); ++i)
            if (CListTextElementUI* row = TypeRow(list, i)) {
                const tagUIRect r = row->GetPos();
                POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
                ::MapWindowPoints(m_hWnd, nullptr, corners, 2);
                extra->push_back(FormatText(u"#typerow\t%s\t%d\t%d,%d,%d,%d", row->GetUserData(),
                                            TypeRowFrame(row->GetText(0)), static_cast<int>(corners[0].x),
                                            static_cast<int>(corners[0].y), static_cast<int>(corners[1].x),
                                            static_cast<int>(corners[1].y)));
            }
    // The results the page holds: found files (folder and name, size) and hits (name, start, size).
    if (!m_Results)
        return;
    for (const auto& file : m_Results->Model().GetFiles())
        if (file)
            extra->push_back(
                FormatText(u"#file\t%s%s\t%I64u", file->GetFolder(), file->GetName(), file->GetSize()));
    for (const auto& hit : m_Results->Model().GetHits())
        if (hit)
            extra->push_back(FormatText(u"#hit\t%S\t%I64d\t%I64d", hit->m_Name,
                                        hit->m_WindowBase + hit->m_Offset, hit->m_Size));
}
