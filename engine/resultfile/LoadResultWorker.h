// CLoadResultWorker: the load of a scan-result file into the main window's lists, on a thread of its own.
#pragma once

#include "engine/resultfile/ResultFileReader.h"
#include "engine/ScanOwner.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

/// Called on the worker as its last step: the result and, with kLoaded, what the file gives (its
/// found files and hits have already gone to the main window's owner; the record holds the source,
/// its open handle and the modes). With any other result the record is null; when
/// LoadResultClearsResults(result) the receiver clears all results of the main window.
using LoadEndFn = std::function<void(ELoadResult result, std::unique_ptr<tagLoadedResult> loaded)>;

/// Runs one load. Start first checks the file's mode digit, as the load dialog's start does, and
/// starts nothing for a file it refuses. The worker then reads the file with CResultFileReader,
/// posting WM_RECOVER_PROGRESS (block, N) to the dialog's owner whenever the per mille shown changes.
/// A failure asks the dialog's owner for the error box of its message key. A complete load hands
/// the found files or hits to the main window's owner in file order (AddFoundFile, AddDeepScanHit),
/// calls onEnd, and then posts to the main window what ends a load: WM_SET_VIEW_MODE (the view mode
/// given), WM_SCAN_FINISHED (0, 1: results from a file, saving stays disabled) and WM_SCAN_PROGRESS
/// (done = total = N, hidden, the "ScanningFile" text of N; lParam 1). The stop interrupts the
/// reading before its next block; nothing is kept then and nothing is shown.
///
/// The receiver of onEnd applies the loaded state on its user-interface thread before it handles
/// WM_SCAN_FINISHED (a post to the same window keeps that order): g_RecoverMode =
/// loaded->m_RecoverMode; the source handle; modes 1 to 4 the current volume of the drive letter;
/// mode 5 the lost-partition scanner's drive, bytes per sector and current partition (reset first)
/// and no current volume; mode 6 the scan engine's source kind and, from a drive, its drive number;
/// then the results page.
class CLoadResultWorker {
public:
    /// dialog: receives the progress and the message boxes (the load dialog, or a queue);
    /// mainWindow: receives the records and the end of the load (the main window, or a queue).
    CLoadResultWorker(std::shared_ptr<IScanOwner> dialog, std::shared_ptr<IScanOwner> mainWindow,
                      CResultFileKey key = CResultFileKey::FromAppFolder());
    /// Stops a running load and waits for it.
    ~CLoadResultWorker();
    CLoadResultWorker(const CLoadResultWorker&) = delete;
    CLoadResultWorker& operator=(const CLoadResultWorker&) = delete;

    // Called on the user-interface thread.
    /// Checks the file and starts the load. A file that cannot be opened or whose mode digit is not
    /// "1" to "6" asks for "ReadResultDataError" and starts nothing (the dialog closes): false. Also
    /// false while a load runs or when no thread could be started.
    [[nodiscard]] bool Start(const CString& path, int viewMode, LoadEndFn onEnd);
    /// The user's stop.
    void Stop() { m_Stop.store(1); }
    /// Waits up to timeoutMs (negative: without limit); true when no load runs.
    bool Wait(int64_t timeoutMs);
    /// The mode digit of the file the last Start accepted, 0 before.
    int GetMode() const { return m_Mode; }

    /// Runs a load on the calling thread (the mode check included), with the same steps, progress,
    /// messages and hand-over as the worker; returns how it ended.
    static ELoadResult RunLoad(const CString& path, int viewMode, const CResultFileKey& key,
                               IScanOwner& dialog, IScanOwner& mainWindow, const std::atomic<int>* stop,
                               const LoadEndFn& onEnd);

private:
    std::shared_ptr<IScanOwner> m_Dialog;
    std::shared_ptr<IScanOwner> m_MainWindow;
    CResultFileKey m_Key;
    CThread m_Thread;
    std::atomic<int> m_Stop{0};
    int m_Mode = 0;
};
