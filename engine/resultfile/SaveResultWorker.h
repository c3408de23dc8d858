// CSaveResultWorker: the save of a scan's results to a scan-result file, on a thread of its own.
#pragma once

#include "engine/resultfile/ResultFileWriter.h"
#include "engine/ScanOwner.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// What one save writes. The results are borrowed: they must stay alive and unchanged until the
/// worker has ended (the worker's destructor waits for that).
struct tagSaveRequest {
    CString m_Path;                                ///< the file to write ("*.srf")
    tagResultSource m_Source;                      ///< m_Mode: the recovery mode of the results
    std::vector<const CFileItem*> m_FoundFiles;    ///< modes 1 to 5, in list order
    std::vector<const tagDeepScanHit*> m_DeepHits; ///< mode 6, in list order
};

/// Runs one save: the file is written with CResultFileWriter (the hits in mode 6, the found files in
/// every other mode) while the dialog's owner receives WM_RECOVER_PROGRESS (records written, N)
/// whenever the per mille shown changes. A save refused for a lost partition's drive number, or
/// broken off by a failed write, asks the dialog for the error box of its message key; every other
/// failure shows nothing. The owner shows "SaveResultOk" itself when GetResult() is 1.
class CSaveResultWorker {
public:
    /// dialog: receives the progress and the message boxes (the save dialog, or a queue).
    explicit CSaveResultWorker(std::shared_ptr<IScanOwner> dialog,
                               CResultFileKey key = CResultFileKey::FromAppFolder());
    /// Stops a running save and waits for it: the borrowed results are not touched afterwards.
    ~CSaveResultWorker();
    CSaveResultWorker(const CSaveResultWorker&) = delete;
    CSaveResultWorker& operator=(const CSaveResultWorker&) = delete;

    // Called on the user-interface thread.
    /// Starts the save; onEnd (may be empty) is called on the worker as its last step, with the
    /// result, when the file is closed or deleted (the dialog closes itself then). False when a save
    /// already runs or no thread could be started.
    [[nodiscard]] bool Start(tagSaveRequest request, std::function<void(ESaveResult)> onEnd);
    /// The user's stop: the save ends before its next record and deletes what it wrote.
    void Stop() { m_Stop.store(1); }
    /// Waits up to timeoutMs (negative: without limit); true when no save runs.
    bool Wait(int64_t timeoutMs);
    /// 1 when the file was written completely, else 0 (also while the save runs).
    uint8_t GetResult() const { return m_Result.load(); }
    /// How the last save ended; kNothingToSave until one has.
    ESaveResult GetOutcome() const { return m_Outcome.load(); }

    /// Runs a save on the calling thread, with the same steps, progress and messages as the worker.
    static ESaveResult RunSave(const tagSaveRequest& request, const CResultFileKey& key, IScanOwner& dialog,
                               const std::atomic<int>* stop);

private:
    std::shared_ptr<IScanOwner> m_Dialog;
    CResultFileKey m_Key;
    CThread m_Thread;
    tagSaveRequest m_Request;
    std::atomic<int> m_Stop{0};
    std::atomic<uint8_t> m_Result{0};
    std::atomic<ESaveResult> m_Outcome{ESaveResult::kNothingToSave};
};
