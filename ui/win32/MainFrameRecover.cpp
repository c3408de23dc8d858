// CMainFrame's recovery command: the checked results, the question, the destination and its rule,
// the recovery dialog and the closing question.
#include "ui/win32/MainFrame.h"

#include "app/AppGlobals.h"
#include "app/FileNames.h"
#include "app/LangFile.h"
#include "app/MessageKeys.h"
#include "app/WindowMessages.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/LangMessage.h"
#include "app/win32/MessageDlg.h"
#include "app/win32/TestHooks.h"
#include "dui/controls/list/ListUI.h"
#include "engine/RecoverMode.h"
#include "ui/win32/RecoverProcessDlg.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace DuiLib;

namespace {

/// The text colour of the recovery question.
constexpr uint32_t kQuestionColor = 0xFF2244BB;
/// BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_NEWDIALOGSTYLE.
constexpr UINT kBrowseFlags = 0x53;
/// How long a carve waits for the thumbnail worker to let go of the source.
constexpr int64_t kCarveThumbWaitMs = 5000;

/// The file-system name the recoverers are chosen by, for a lost partition's kind.
CString FileSystemNameOfCode(int code) {
    switch (code) {
    case 7:
        return u"NTFS";
    case 11:
        return u"FAT32";
    case 6:
        return u"FAT";
    case -7:
        return u"exFAT";
    default:
        return CString();
    }
}

} // namespace

// The pointers put in the list still belong to the results model, so they hold only while the
// results are not cleared. The return value tells whether the list has entries, which means a
// checked item only if the caller passes an empty list.
bool CMainFrame::CollectCheckedFiles(std::vector<const CFileItem*>* list) const {
    if (m_Results)
        for (const auto& item : m_Results->Model().GetFiles())
            if (item && item->m_Checked)
                list->push_back(item.get());
    return !list->empty();
}

bool CMainFrame::CollectCheckedHits(std::vector<const tagDeepScanHit*>* list) const {
    if (m_Results)
        for (const auto& hit : m_Results->Model().GetHits())
            if (hit && hit->m_Checked)
                list->push_back(hit.get());
    return !list->empty();
}

// Walks the hits in the same order and by the same test as CollectCheckedHits, so the first name
// belongs to the first collected hit. The name field has a fixed size and strnlen stops at its
// end, even if no zero terminates it.
bool CMainFrame::CollectCheckedHitNames(std::vector<CString>* list) const {
    if (m_Results)
        for (const auto& hit : m_Results->Model().GetHits())
            if (hit && hit->m_Checked)
                list->push_back(CString::FromLatin1(std::string_view(hit->m_Name, strnlen(hit->m_Name, sizeof(hit->m_Name)))));
    return !list->empty();
}

bool CMainFrame::ChooseRecoverFolder(CString* folder) {
    if (GetTestHooks().ChooseRecoverDestination(folder))
        return true;
    const CString title = GetLangText(u"ChoosePath");
    BROWSEINFOW info = {};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = title.W();
    info.ulFlags = kBrowseFlags;
    // The new dialog style needs OLE on this thread; the start-up's COM apartment serves.
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
    if (!chosen)
        return false;
    wchar_t path[MAX_PATH] = {};
    const BOOL ok = ::SHGetPathFromIDListW(chosen, path);
    ::CoTaskMemFree(chosen);
    if (!ok || path[0] == 0)
        return false;
    *folder = CString::FromW(path);
    return true;
}

bool CMainFrame::ChooseRecoverFile(const CString& name, CString* path) {
    if (GetTestHooks().ChooseRecoverDestination(path)) {
        *path = JoinPath(*path, SanitizePathComponent(name));
        return true;
    }
    // The name came from a disk: only a plain name is proposed.
    std::vector<wchar_t> buffer(MAX_PATH * 4, 0);
    const CString proposed = SanitizePathComponent(name);
    const size_t length = std::min<size_t>(static_cast<size_t>(proposed.GetLength()), buffer.size() - 1);
    for (size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<wchar_t>(proposed.GetAt(static_cast<int>(i)));
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = ::GetActiveWindow();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!::GetSaveFileNameW(&ofn) || buffer[0] == 0)
        return false;
    *path = CString::FromW(buffer.data());
    return true;
}

bool CMainFrame::CheckRecoverDestination(const CString& destination) {
    if (destination.IsEmpty())
        return false;
    CString root = destination.Left(3);
    int disk = -1;
    if (const VolumeInfo* volume = destination.GetLength() >= 2 && destination.GetAt(1) == u':'
                                       ? m_Sources->Volumes().FindVolumeByLetter(destination.GetAt(0))
                                       : nullptr)
        if (volume->m_HasDeviceNumber)
            disk = static_cast<int>(volume->m_Device.m_DeviceNumber);
    switch (JudgeDestination(m_ScannedSource, root, disk)) {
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

void CMainFrame::RestoreCheckedFiles() {
    if (!FindList(u"listFile") || !m_Results)
        return;
    const int mode = g_RecoverMode.load();
    const bool deep = mode == kRecoverModeDeepScan;
    tagRecoverDialogJob job;
    const bool any = deep ? CollectCheckedHits(&job.m_Hits) : CollectCheckedFiles(&job.m_Request.m_Files);
    if (!any) {
        ShowMessage(u"SelectRecoverFile", MB_ICONINFORMATION);
        return;
    }
    bool keep = false;
    CString destination;
    if (!AskRecoverDestination(&job, deep, &keep, &destination) || !CheckRecoverDestination(destination))
        return;
    job.m_Request.m_Destination = destination;
    job.m_Request.m_Mode = mode;
    job.m_DeepScan = deep;
    if (deep) {
        job.m_PerExtension = keep;
        const CString source = DeepScanSourcePath();
        job.m_HitSource = std::make_unique<CRawFile>();
        if (source.IsEmpty() || job.m_HitSource->Open(source) != 0) {
            ShowLangMessageB64(g_MessageKeyTable.ErrorWhenRecover, m_hWnd, MB_ICONERROR, false);
            return;
        }
    } else {
        job.m_Request.m_KeepStructure = keep;
        DescribeRecoverVolume(mode, &job.m_Request);
    }
    const bool destinationIsFile = job.m_Request.m_DestinationIsFile;
    const tagRecoverDialogResult result = RunRecoverDialog(std::move(job), deep);
    // The worker has ended with the dialog: only now may the lists go.
    if (result.m_SourceGone)
        FireNotify(u"btnPrev_ScanResult", notify::kClick);
    AskOpenDestination(result.m_Written, destination, destinationIsFile);
}

bool CMainFrame::AskRecoverDestination(tagRecoverDialogJob* job, bool deep, bool* keep,
                                       CString* destination) {
    const size_t count = deep ? job->m_Hits.size() : job->m_Request.m_Files.size();
    if (count < 2) {
        // One file: the save dialog proposes its name.
        std::vector<CString> names;
        CString name;
        if (deep && CollectCheckedHitNames(&names))
            name = names.front();
        else if (!deep)
            name = job->m_Request.m_Files.front()->GetName();
        if (!ChooseRecoverFile(name, destination))
            return false;
        job->m_Request.m_DestinationIsFile = true;
        return true;
    }
    const CString text = FormatLangText(GetLangText(u"RecoverFileHint"), static_cast<int32_t>(count));
    CMessageDlg question(text, CString(), MB_YESNO, false, kQuestionColor);
    // Created hidden and shown by ShowModal once centred: a box visible from its creation would
    // stand at the screen's corner until then, where a click meant for it lands elsewhere.
    question.Create(m_hWnd, u"", kDialogStyle & ~WS_VISIBLE, 0, 0, 0, 0, 0);
    if (deep) {
        question.ShowRemainPathCheck(true);
        question.SetRemainPathCheckText(u"RecoverFileInType");
        question.SetRemainPathChecked(true);
    } else {
        question.ShowRadioGroup(true);
    }
    question.CenterWindow();
    question.ShowModal();
    if (question.GetResult() != IDYES)
        return false;
    *keep = deep ? question.IsRemainPathChecked() : question.GetPathOption() == 0;
    return ChooseRecoverFolder(destination);
}

void CMainFrame::DescribeRecoverVolume(int mode, tagRecoverRequest* request) {
    if (const VolumeInfo* volume = m_Sources->CurrentVolume()) {
        request->m_Volume.m_RootPath = volume->m_Root;
        request->m_Volume.m_FileSystemName = volume->m_FileSystem;
    }
    if (mode == kRecoverModeLostPartition && m_LostPage->ListedPartition()) {
        const PartitionEntry& p = *m_LostPage->ListedPartition();
        request->m_Lost.m_Drive = p.m_DiskNumber;
        request->m_Lost.m_StartOffset = p.VolumeByteOffset().value_or(0);
        request->m_Volume.m_FileSystemName = FileSystemNameOfCode(GetFileSystemCode());
    }
    if (mode != kRecoverModeRecycleBin)
        return;
    // The bins of several drives: each file is recovered from the volume of its letter. The
    // volumes are copied, so the list may change while the worker runs.
    std::vector<tagScanVolume> volumes;
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter)
        if (const VolumeInfo* volume = m_Sources->Volumes().FindVolumeByLetter(letter))
            volumes.push_back(tagScanVolume{volume->m_Root, volume->m_FileSystem});
    request->m_FindVolume = [volumes](char16_t letter) -> const tagScanVolume* {
        for (const tagScanVolume& volume : volumes)
            if (!volume.m_RootPath.IsEmpty() && (volume.m_RootPath.GetAt(0) | 0x20) == (letter | 0x20))
                return &volume;
        return nullptr;
    };
}

tagRecoverDialogResult CMainFrame::RunRecoverDialog(tagRecoverDialogJob job, bool deep) {
    // A carve reads the source the thumbnails read: they pause for it and go on afterwards.
    const int thumbStop = m_ThumbStop;
    if (deep) {
        m_ThumbStop = 1;
        if (m_ThumbWorker) {
            m_ThumbWorker->RequestStop();
            (void)m_ThumbWorker->Wait(kCarveThumbWaitMs);
        }
    }
    tagRecoverDialogResult result;
    {
        CRecoverProcessDlg dialog(std::move(job));
        // Created hidden and shown by ShowModal once centred: a box visible from its creation would
        // stand at the screen's corner until then, where a click meant for it lands elsewhere.
        dialog.Create(m_hWnd, u"", kDialogStyle & ~WS_VISIBLE, 0, 0, 0, 0, 0);
        dialog.CenterWindow();
        dialog.ShowModal();
        result = dialog.GetResult();
    }
    if (deep) {
        m_ThumbStop = thumbStop;
        if (thumbStop == 0 && !result.m_SourceGone)
            PostMessageW(WM_START_THUMBNAILS, 0, 0);
    }
    return result;
}

void CMainFrame::AskOpenDestination(uint32_t written, const CString& destination, bool destinationIsFile) {
    if (written == 0)
        return;
    const CString text = FormatLangText(GetLangText(u"RecoverSuccess"), static_cast<int32_t>(written));
    if (ShowMessageDlg(m_hWnd, text, GetLangText(u"SuccessTitle"), MB_YESNO | MB_ICONINFORMATION, false) != IDYES)
        return;
    // For a single file Explorer opens the folder with the file selected, for a folder it opens
    // the folder itself. The quotes keep a path with spaces in one piece.
    const CString argument = FormatText(destinationIsFile ? u" /select,\"%s\"" : u"\"%s\"", destination);
    ::ShellExecuteW(m_hWnd, L"open", L"Explorer.exe", argument.W(), nullptr, SW_SHOWDEFAULT);
}
