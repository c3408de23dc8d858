// The recovery worker of found files.
#include "engine/recovery/RecoverWorker.h"

#include "app/FileNames.h"
#include "app/LangTextCache.h"
#include "app/MessageKeys.h"
#include "app/Trace.h"
#include "app/WindowMessages.h"
#include "engine/RecoverMode.h"
#include "engine/recovery/RecoverFileFactory.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <map>
#include <new>
#include <string>

namespace {

// The dialog as the recoverers see it: everything passes through, and a WM_RECOVER_STOP of a
// recoverer (its volume could not be read) is noted, since it ends the run.
class CRecovererOwner : public IScanOwner {
public:
    explicit CRecovererOwner(IScanOwner& dialog) : m_Dialog(dialog) {}
    EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == WM_RECOVER_STOP)
            m_SourceGone = true;
        return m_Dialog.PostOwnerMessage(message, wParam, lParam);
    }
    EPostResult PostScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) override {
        return m_Dialog.PostScanProgress(std::move(record), lParam);
    }
    EPostResult SendScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) override {
        return m_Dialog.SendScanProgress(std::move(record), lParam);
    }
    void AddFoundFile(std::unique_ptr<CFileItem> item) override { m_Dialog.AddFoundFile(std::move(item)); }
    void AddDeepScanHit(std::unique_ptr<tagDeepScanHit> hit) override {
        m_Dialog.AddDeepScanHit(std::move(hit));
    }
    void RequestMessageBox(const tagOwnerMessageBox& box) override { m_Dialog.RequestMessageBox(box); }

    bool m_SourceGone = false;

private:
    IScanOwner& m_Dialog;
};

void RequestBox(IScanOwner& owner, const char* encodedKey, uint32_t icon) {
    tagOwnerMessageBox box;
    box.m_Key = DecodeMessageKey(encodedKey);
    box.m_Icon = icon;
    owner.RequestMessageBox(box);
}

bool IsStopSet(const std::atomic<int>* stop) {
    return stop && stop->load() != 0;
}

// Whether the file fits in what the destination's volume has free. A destination whose free space
// cannot be asked for is not held back here: its writes fail on their own when it is full.
bool FitsFreeSpace(const CString& destination, bool destinationIsFile, uint64_t size) {
    CString where = destination;
    if (destinationIsFile) {
        // The file does not exist yet: its folder is asked.
        const int slash = where.ReverseFind(u'\\');
        if (slash > 0)
            where = where.Left(slash + 1);
    }
    uint64_t freeBytes = 0;
    if (GetFreeDiskBytes(where, &freeBytes) != 0)
        return true;
    return size <= freeBytes;
}

} // namespace

uint32_t MakeRecoverOutputFolder(const CFileItem& item, const CString& destination, bool keepStructure,
                                 COutputFolder* folder) {
    if (!keepStructure)
        return folder->Open(destination);
    CString relative = item.GetFolder();
    if (relative.GetLength() >= 2 && relative.GetAt(1) == u':')
        relative = relative.Mid(2); // the drive letter of the scanned volume
    std::vector<CString> parts = SplitPathComponents(relative);
    for (CString& part : parts)
        if (part == u"$RECYCLE.BIN" && !g_LangTextCache.Recycle.IsEmpty())
            part = g_LangTextCache.Recycle;
    if (parts.empty())
        return folder->Open(destination);
    return MakeOutputFolder(destination, parts, folder);
}

CRecoverWorker::CRecoverWorker(std::shared_ptr<IScanOwner> dialog) : m_Dialog(std::move(dialog)) {}

CRecoverWorker::~CRecoverWorker() {
    Stop();
    (void)m_Thread.Wait(-1);
}

tagRecoverRunResult CRecoverWorker::RunRecover(const tagRecoverRequest& request, IScanOwner& dialog,
                                               const std::atomic<int>* stop, const RecoverItemFn& onItem) {
    tagRecoverRunResult run;
    if (!request.m_DestinationIsFile && CreateFolders(request.m_Destination) != 0) {
        run.m_End = ERecoverRunEnd::kNoDestination;
        return run;
    }
    CRecovererOwner owner(dialog);
    // One recoverer per file system and volume for the whole run: each keeps its volume open, so
    // the volume is opened once per run, not once per file.
    std::map<std::u16string, std::unique_ptr<CRecoverFile>> recoverers;
    const auto recovererOf = [&](const tagScanVolume& volume) -> CRecoverFile* {
        std::u16string key(volume.m_FileSystemName.View());
        key += u'|';
        key += RecoverDriveLetter(&volume);
        auto found = recoverers.find(key);
        if (found == recoverers.end()) {
            std::unique_ptr<CRecoverFile> made = MakeRecoverFile(volume.m_FileSystemName, &owner);
            if (!made)
                return nullptr;
            found = recoverers.emplace(std::move(key), std::move(made)).first;
        }
        return found->second.get();
    };
    const size_t count = request.m_Files.size();
    TraceDebug(u"RecoverFile total %d, RemainFullPath %d\n", static_cast<int32_t>(count),
               request.m_KeepStructure ? 1 : 0);
    for (size_t index = 0; index < count; ++index) {
        const CFileItem* item = request.m_Files[index];
        if (!item)
            continue;
        if (IsStopSet(stop)) {
            run.m_End = ERecoverRunEnd::kStopped;
            break;
        }
        if (!FitsFreeSpace(request.m_Destination, request.m_DestinationIsFile, item->GetSize())) {
            RequestBox(dialog, g_MessageKeyTable.DiskNoSpace, kMessageIconError);
            run.m_End = ERecoverRunEnd::kNoSpace;
            break;
        }
        (void)dialog.PostOwnerMessage(WM_RECOVER_PROGRESS, index, static_cast<intptr_t>(count));
        const tagScanVolume* volume = &request.m_Volume;
        if (request.m_Mode == kRecoverModeRecycleBin && request.m_FindVolume)
            volume = request.m_FindVolume(item->GetDriveLetter());
        CRecoverFile* recoverer = volume ? recovererOf(*volume) : nullptr;
        if (!recoverer) {
            RequestBox(dialog, g_MessageKeyTable.FileSystemUnknow, kMessageIconInformation);
            (void)dialog.PostOwnerMessage(WM_RECOVER_STOP, 1, 0);
            run.m_End = ERecoverRunEnd::kUnknownFileSystem;
            break;
        }
        COutputFolder folder;
        ERecoverResult result = ERecoverResult::kFailed;
        uint32_t outputError = 0;
        if (!request.m_DestinationIsFile)
            outputError = MakeRecoverOutputFolder(*item, request.m_Destination, request.m_KeepStructure, &folder);
        if (outputError == 0) {
            TraceDebug(u"Recover to %s\n", request.m_DestinationIsFile ? request.m_Destination : folder.GetPath());
            const bool lost = request.m_Mode == kRecoverModeLostPartition;
            const tagScanVolume* on = lost ? nullptr : volume;
            const tagLostPartitionVolume* where = lost ? &request.m_Lost : nullptr;
            // Files go inside the folder held open, never through a path that may have changed.
            result = request.m_DestinationIsFile
                         ? recoverer->Recover(on, where, item, request.m_Mode, request.m_Destination, stop, true)
                         : recoverer->RecoverInto(on, where, item, request.m_Mode, folder, stop);
            outputError = recoverer->GetOutputError();
        }
        switch (result) {
        case ERecoverResult::kRecovered:
            ++run.m_Recovered;
            break;
        case ERecoverResult::kIncomplete:
            ++run.m_Incomplete;
            break;
        case ERecoverResult::kStopped:
            break;
        case ERecoverResult::kFailed:
            if (outputError != 0)
                ++run.m_Unwritable;
            else
                ++run.m_Failed;
            break;
        }
        if (onItem)
            onItem(index, *item, result, outputError);
        if (result == ERecoverResult::kStopped) {
            run.m_End = ERecoverRunEnd::kStopped;
            break;
        }
        if (owner.m_SourceGone) {
            run.m_End = ERecoverRunEnd::kSourceGone;
            break;
        }
    }
    return run;
}

tagCarveStats CRecoverWorker::RunCarve(CHitCarver& carver, const tagCarveRequest& request, IScanOwner& dialog) {
    const auto count = static_cast<intptr_t>(request.m_Hits.size());
    // The carver reports one call at a time, so the last per mille needs no lock of its own.
    int64_t posted = -1;
    carver.SetProgress([&dialog, count, &posted](const tagCarveProgress& progress) {
        if (progress.m_Shown) {
            (void)dialog.PostOwnerMessage(WM_RECOVER_PROGRESS, progress.m_Index, count);
            posted = 0; // the dialog starts the bar of a new item at 0
        }
        if (progress.m_Size == 0)
            return;
        const uint64_t written = std::min(progress.m_Written, progress.m_Size);
        const auto perMille =
            static_cast<int64_t>(static_cast<double>(written) * 1000.0 / static_cast<double>(progress.m_Size));
        // Only a change the bar can show is posted: a hit of gigabytes posts about a thousand.
        if (perMille == posted)
            return;
        posted = perMille;
        (void)dialog.PostOwnerMessage(WM_RECOVER_PROGRESS, static_cast<uintptr_t>(perMille), 0);
    });
    tagCarveStats stats;
    if (request.m_DestinationIsFile) {
        const tagDeepScanHit* hit = request.m_Hits.empty() ? nullptr : request.m_Hits.front();
        const ECarveResult result = hit ? carver.Carve(*hit, request.m_Destination, true) : ECarveResult::kSkipped;
        stats.m_Written = result == ECarveResult::kWritten ? 1 : 0;
        stats.m_Failed = result == ECarveResult::kReadFailed ? 1 : 0;
        stats.m_Skipped = result == ECarveResult::kSkipped ? 1 : 0;
        stats.m_SourceGone = result == ECarveResult::kSourceGone;
        stats.m_NoSpace = result == ECarveResult::kNoSpace;
    } else {
        carver.SetPerExtension(request.m_PerExtension);
        stats = carver.CarveAll(request.m_Hits, request.m_Destination);
    }
    carver.SetProgress({});
    if (stats.m_NoSpace)
        RequestBox(dialog, g_MessageKeyTable.DiskNoSpace, kMessageIconError);
    if (stats.m_SourceGone)
        RequestBox(dialog, g_MessageKeyTable.ErrorWhenRecover, kMessageIconError);
    return stats;
}

bool CRecoverWorker::Start(tagRecoverRequest request, RecoverItemFn onItem,
                           std::function<void(const tagRecoverRunResult&)> onEnd) {
    if (!m_Dialog || m_Thread.IsRunning())
        return false;
    (void)m_Thread.Wait(-1); // joins a recovery that has ended
    m_Request = std::move(request);
    m_Stop.store(0);
    m_Result = tagRecoverRunResult();
    return m_Thread.Start([this, onItem = std::move(onItem), onEnd = std::move(onEnd)] {
        try {
            m_Result = RunRecover(m_Request, *m_Dialog, &m_Stop, onItem);
        } catch (const std::bad_alloc&) {
            RequestBox(*m_Dialog, g_MessageKeyTable.NotEnoughMemory, kMessageIconError);
            m_Result.m_End = ERecoverRunEnd::kStopped;
        }
        if (onEnd)
            onEnd(m_Result);
    });
}

bool CRecoverWorker::Wait(int64_t timeoutMs) {
    return !m_Thread.IsStarted() || m_Thread.Wait(timeoutMs);
}

tagRecoverRunResult CRecoverWorker::GetResult() const {
    return m_Result;
}
