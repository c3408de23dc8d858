// CRecoverFile: progress, messages and output names shared by the recoverers.
#include "engine/recovery/RecoverFile.h"

#include "app/FileNames.h"
#include "app/MessageKeys.h"
#include "app/WindowMessages.h"
#include "engine/recovery/RecoverOutput.h"
#include "platform/Errors.h"

#include <algorithm>

namespace {

/// Names tried when each one found free is taken before the file could be created.
constexpr int kCreateAttempts = 16;

} // namespace

CString FileNameOf(const CString& path) {
    const int slash = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
    return path.Mid(slash + 1);
}

char16_t RecoverDriveLetter(const tagScanVolume* volume) {
    if (!volume || volume->m_RootPath.IsEmpty())
        return 0;
    return volume->m_RootPath.GetString()[0];
}

bool CRecoverFile::Preview(const tagScanVolume*, const tagLostPartitionVolume*, const CFileItem*, uint64_t, int,
                           std::vector<uint8_t>*) {
    return false;
}

void CRecoverFile::PostProgress(uint64_t done, uint64_t total) {
    if (!m_Progress)
        return;
    uintptr_t perMille = 0;
    if (total != 0) {
        const double f = static_cast<double>(done) * 1000.0 / static_cast<double>(total);
        perMille = f >= 1000.0 ? 1000 : static_cast<uintptr_t>(f);
    }
    if (static_cast<int64_t>(perMille) == m_PostedPerMille)
        return;
    m_PostedPerMille = static_cast<int64_t>(perMille);
    (void)m_Progress->PostOwnerMessage(WM_RECOVER_PROGRESS, perMille, 0);
}

CString CRecoverFile::MakeOutputPath(const CFileItem& item, const CString& destination, bool destinationIsFile,
                                     const COutputFolder* folder) {
    if (destinationIsFile)
        return destination;
    if (destination.IsEmpty())
        return CString();
    // Names are looked up inside the held folder, where the file will be made.
    const CString path = MakeUniqueFileName(destination, item.GetName(), [folder](const CString& candidate) {
        return folder && folder->Exists(FileNameOf(candidate));
    });
    // The name came from a disk: whatever it held, the file must land in the destination folder.
    if (path.IsEmpty() || !IsPathUnder(destination, path))
        return CString();
    return path;
}

void CRecoverFile::ReportVolumeError() {
    if (!m_Progress)
        return;
    tagOwnerMessageBox box;
    box.m_Key = DecodeMessageKey(g_MessageKeyTable.ErrorWhenRecover);
    box.m_Icon = kMessageIconError;
    m_Progress->RequestMessageBox(box);
    (void)m_Progress->PostOwnerMessage(WM_RECOVER_STOP, 1, 0);
}

void CRecoverFile::ShowInfo(const char* encodedKey) {
    if (!m_Progress)
        return;
    tagOwnerMessageBox box;
    box.m_Key = DecodeMessageKey(encodedKey);
    box.m_Icon = kMessageIconInformation;
    m_Progress->RequestMessageBox(box);
}

void CRecoverFile::ShowError(const char* encodedKey, uint32_t errorCode) {
    if (!m_Progress)
        return;
    tagOwnerMessageBox box;
    box.m_Key = DecodeMessageKey(encodedKey);
    box.m_Icon = kMessageIconError;
    box.m_ErrorCode = errorCode;
    m_Progress->RequestMessageBox(box);
}

ERecoverResult CRecoverFile::RecoverInto(const tagScanVolume* volume, const tagLostPartitionVolume* lost,
                                         const CFileItem* item, int mode, const COutputFolder& folder,
                                         const std::atomic<int>* stopFlag) {
    m_Folder = &folder;
    const ERecoverResult result = Recover(volume, lost, item, mode, folder.GetPath(), stopFlag, false);
    m_Folder = nullptr;
    return result;
}

ERecoverResult CRecoverFile::WriteOutput(const CFileItem& item, const CString& destination, bool destinationIsFile,
                                         const std::function<ECopy(IRecoverSink&)>& copy) {
    // A folder destination is written inside a held folder: the caller's, or the folder it named,
    // opened here (the caller's own choice, taken as it stands). It outlives the output, which
    // deletes an unfinished file inside it.
    COutputFolder opened;
    CRecoverOutput output;
    const COutputFolder* folder = m_Folder && m_Folder->GetPath() == destination ? m_Folder : nullptr;
    uint32_t createError = kErrorInvalidName;
    if (!destinationIsFile && !folder) {
        createError = destination.IsEmpty() ? kErrorInvalidName : opened.Open(destination);
        folder = createError == 0 ? &opened : nullptr;
    }
    for (int attempt = 0; attempt < kCreateAttempts && (destinationIsFile || folder); ++attempt) {
        const CString path = MakeOutputPath(item, destination, destinationIsFile, folder);
        if (path.IsEmpty()) {
            createError = kErrorInvalidName;
            break;
        }
        createError = destinationIsFile ? output.CreateReplacing(path) : output.Create(*folder, FileNameOf(path));
        // Something took the free name since it was found free: the next free name, never that one.
        if (destinationIsFile || createError != kErrorFileExists)
            break;
    }
    if (createError != 0) {
        m_OutputError = createError;
        if (destinationIsFile)
            ShowError(g_MessageKeyTable.CreateFileErr, createError);
        return ERecoverResult::kFailed;
    }
    m_PostedPerMille = -1;
    const ECopy result = copy(output);
    if (result == ECopy::kStopped)
        return ERecoverResult::kStopped; // the output goes with it
    if (result == ECopy::kSourceGone) {
        ReportVolumeError();
        return ERecoverResult::kFailed;
    }
    if (result == ECopy::kReadFailed) {
        if (destinationIsFile)
            ShowInfo(g_MessageKeyTable.ReadDataErr);
        return ERecoverResult::kFailed;
    }
    if (result == ECopy::kSinkFailed || !output.Finish()) {
        m_OutputError = output.GetError() != 0 ? output.GetError() : kErrorWriteFault;
        if (destinationIsFile)
            ShowError(g_MessageKeyTable.CreateFileErr, output.GetError());
        return ERecoverResult::kFailed;
    }
    PostProgress(1, 1); // written to its end (an empty file reports nothing while it is copied)
    if (result == ECopy::kIncomplete) {
        if (destinationIsFile)
            ShowInfo(g_MessageKeyTable.ReadDataErr);
        return ERecoverResult::kIncomplete;
    }
    return ERecoverResult::kRecovered;
}
