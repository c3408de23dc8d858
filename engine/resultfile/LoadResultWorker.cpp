// The load worker of scan-result files.
#include "engine/resultfile/LoadResultWorker.h"

#include "app/EngineTexts.h"
#include "app/WindowMessages.h"
#include "engine/recovery/PerMilleProgress.h"
#include "engine/scan/ScanContext.h"
#include "platform/Clock.h"

#include <new>

namespace {

// The end of a load must reach the main window: a full queue is waited out for a while.
constexpr uint64_t kFinishedRetryMs = 60000;
constexpr uint32_t kFinishedRetryStepMs = 10;

void RequestErrorBox(IScanOwner& owner, const char16_t* key) {
    if (!key)
        return;
    tagOwnerMessageBox box;
    box.m_Key = key;
    box.m_Icon = kMessageIconError;
    owner.RequestMessageBox(box);
}

void PostLoadFinished(IScanOwner& mainWindow, int viewMode, uint32_t count) {
    (void)mainWindow.PostOwnerMessage(WM_SET_VIEW_MODE, static_cast<uintptr_t>(viewMode), 0);
    const uint64_t start = GetTickCountMs();
    while (mainWindow.PostOwnerMessage(WM_SCAN_FINISHED, 0, 1) == EPostResult::kBusy &&
           GetTickCountMs() - start <= kFinishedRetryMs)
        SleepMs(kFinishedRetryStepMs);
    auto progress = std::make_unique<tagScanProgress>();
    progress->m_Done = static_cast<int32_t>(count);
    progress->m_Total = static_cast<int32_t>(count);
    progress->m_Visible = 0;
    progress->m_Text = FormatCountText(GetEngineLangText(u"ScanningFile"), count);
    (void)mainWindow.PostScanProgress(std::move(progress), 1);
}

} // namespace

CLoadResultWorker::CLoadResultWorker(std::shared_ptr<IScanOwner> dialog,
                                     std::shared_ptr<IScanOwner> mainWindow, CResultFileKey key)
    : m_Dialog(std::move(dialog)), m_MainWindow(std::move(mainWindow)), m_Key(std::move(key)) {}

CLoadResultWorker::~CLoadResultWorker() {
    Stop();
    (void)m_Thread.Wait(-1);
}

ELoadResult CLoadResultWorker::RunLoad(const CString& path, int viewMode, const CResultFileKey& key,
                                       IScanOwner& dialog, IScanOwner& mainWindow,
                                       const std::atomic<int>* stop, const LoadEndFn& onEnd) {
    CPerMilleProgress progress(dialog);
    CResultFileReader reader(key);
    reader.SetStopFlag(stop);
    reader.SetProgress([&progress](uint32_t index, uint32_t total) { progress.Report(index, total); });
    auto loaded = std::make_unique<tagLoadedResult>();
    const ELoadResult result = reader.Read(path, loaded.get());
    if (result != ELoadResult::kLoaded) {
        RequestErrorBox(dialog, LoadResultMessageKey(result));
        if (onEnd)
            onEnd(result, nullptr);
        return result;
    }
    for (auto& item : loaded->m_FoundFiles)
        mainWindow.AddFoundFile(std::move(item));
    loaded->m_FoundFiles.clear();
    for (auto& hit : loaded->m_DeepHits)
        mainWindow.AddDeepScanHit(std::move(hit));
    loaded->m_DeepHits.clear();
    const uint32_t count = loaded->m_StoredCount;
    if (onEnd)
        onEnd(result, std::move(loaded));
    PostLoadFinished(mainWindow, viewMode, count);
    return result;
}

bool CLoadResultWorker::Start(const CString& path, int viewMode, LoadEndFn onEnd) {
    if (!m_Dialog || !m_MainWindow || m_Thread.IsRunning())
        return false;
    (void)m_Thread.Wait(-1); // joins a load that has ended
    int mode = 0;
    const CResultFileReader check(m_Key);
    if (check.ReadFileMode(path, &mode) != ELoadResult::kLoaded) {
        RequestErrorBox(*m_Dialog, u"ReadResultDataError");
        return false;
    }
    m_Mode = mode;
    m_Stop.store(0);
    return m_Thread.Start([this, path, viewMode, onEnd = std::move(onEnd)] {
        try {
            (void)RunLoad(path, viewMode, m_Key, *m_Dialog, *m_MainWindow, &m_Stop, onEnd);
        } catch (const std::bad_alloc&) {
            RequestErrorBox(*m_Dialog, u"NotEnoughMemory");
            if (onEnd)
                onEnd(ELoadResult::kNoMemory, nullptr);
        }
    });
}

bool CLoadResultWorker::Wait(int64_t timeoutMs) {
    return !m_Thread.IsStarted() || m_Thread.Wait(timeoutMs);
}
