// CRecoverFile: progress, messages and output names shared by the recoverers.
#include "engine/recovery/RecoverFile.h"

#include "app/FileNames.h"
#include "app/MessageKeys.h"
#include "app/WindowMessages.h"
#include "engine/recovery/RecoverOutput.h"
#include "platform/Errors.h"

namespace {

/// Names tried when each one found free is taken before the file could be created.
constexpr int kCreateAttempts = 16;

} // namespace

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

CString CRecoverFile::MakeOutputPath(const CFileItem& item, const CString& destination, bool destinationIsFile) {
    if (destinationIsFile)
        return destination;
    if (destination.IsEmpty())
        return CString();
    const CString path = MakeUniqueFileName(destination, item.GetName());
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

ERecoverResult CRecoverFile::WriteOutput(const CFileItem& item, const CString& destination, bool destinationIsFile,
                                         const std::function<ECopy(IRecoverSink&)>& copy) {
    CRecoverOutput output;
    uint32_t createError = kErrorInvalidName;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        const CString path = MakeOutputPath(item, destination, destinationIsFile);
        if (path.IsEmpty()) {
            createError = kErrorInvalidName;
            break;
        }
        createError = destinationIsFile ? output.CreateReplacing(path) : output.Create(path);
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
