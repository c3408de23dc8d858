// The save worker of scan-result files.
#include "engine/resultfile/SaveResultWorker.h"

#include "engine/recovery/PerMilleProgress.h"
#include "engine/RecoverMode.h"

#include <new>

CSaveResultWorker::CSaveResultWorker(std::shared_ptr<IScanOwner> dialog, CResultFileKey key)
    : m_Dialog(std::move(dialog)), m_Key(std::move(key)) {}

CSaveResultWorker::~CSaveResultWorker() {
    Stop();
    (void)m_Thread.Wait(-1);
}

ESaveResult CSaveResultWorker::RunSave(const tagSaveRequest& request, const CResultFileKey& key,
                                       IScanOwner& dialog, const std::atomic<int>* stop) {
    CPerMilleProgress progress(dialog);
    CResultFileWriter writer(key);
    writer.SetStopFlag(stop);
    writer.SetProgress([&progress](uint32_t done, uint32_t total) { progress.Report(done, total); });
    const ESaveResult result =
        request.m_Source.m_Mode == kRecoverModeDeepScan
            ? writer.WriteDeepScanHits(request.m_Path, request.m_Source, request.m_DeepHits)
            : writer.WriteFileItems(request.m_Path, request.m_Source, request.m_FoundFiles);
    if (result != ESaveResult::kSaved) {
        if (const char16_t* key = SaveResultMessageKey(result)) {
            tagOwnerMessageBox box;
            box.m_Key = key;
            box.m_Icon = kMessageIconError;
            dialog.RequestMessageBox(box);
        }
    }
    return result;
}

bool CSaveResultWorker::Start(tagSaveRequest request, std::function<void(ESaveResult)> onEnd) {
    if (!m_Dialog || m_Thread.IsRunning())
        return false;
    (void)m_Thread.Wait(-1); // joins a save that has ended
    m_Request = std::move(request);
    m_Stop.store(0);
    m_Result.store(0);
    return m_Thread.Start([this, onEnd = std::move(onEnd)] {
        ESaveResult result = ESaveResult::kNoMemory;
        try {
            result = RunSave(m_Request, m_Key, *m_Dialog, &m_Stop);
        } catch (const std::bad_alloc&) {
        }
        m_Outcome.store(result);
        m_Result.store(result == ESaveResult::kSaved ? 1 : 0);
        if (onEnd)
            onEnd(result);
    });
}

bool CSaveResultWorker::Wait(int64_t timeoutMs) {
    return !m_Thread.IsStarted() || m_Thread.Wait(timeoutMs);
}
