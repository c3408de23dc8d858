// CScanDiskDlg: the scan engine control of the recovery modes 1 to 4 and 6 (an object, not a window).
#pragma once

#include "engine/scan/ScanBodyTable.h"
#include "engine/scan/ScanContext.h"
#include "engine/ScanOwner.h"
#include "platform/String.h"
#include "platform/Thread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// Starts one worker per scan, lets the user pause, resume and stop it, and turns its counts into
/// progress reports. The main window owns one for the whole run and drives it from its user-interface
/// thread. Each scan's flags, pause event and owner live in a CScanContext that the worker shares, so
/// a bounded wait that gives up never frees what the worker still uses; a worker that outlives its
/// wait keeps the engine busy (a new start is refused) until it has ended.
class CScanDiskDlg {
public:
    /// Bound of the wait when the user stops a scan.
    static constexpr int64_t kUserStopWaitMs = 5000;
    /// Bound of the wait when a scan has ended or the window closes.
    static constexpr int64_t kEndWaitMs = 10000;

    explicit CScanDiskDlg(std::shared_ptr<IScanOwner> owner);
    /// Waits for a running worker (WaitThreadEnd).
    ~CScanDiskDlg();
    CScanDiskDlg(const CScanDiskDlg&) = delete;
    CScanDiskDlg& operator=(const CScanDiskDlg&) = delete;

    // Set-up, called on the user-interface thread before a start.
    /// The volume to scan (copied: the scan keeps its own), or null for none.
    void SetVolume(const tagScanVolume* volume);
    void SetSourceKind(int kind) { m_SourceKind = kind; }
    int GetSourceKind() const { return m_SourceKind; }
    void SetDiskNumber(int number) { m_DiskNumber = number; }
    int GetDiskNumber() const { return m_DiskNumber; }
    void SetImagePath(const CString& path) { m_ImagePath = path; }
    /// The image path, or null when it is empty.
    const char16_t* GetImagePath() const { return m_ImagePath.IsEmpty() ? nullptr : m_ImagePath.GetString(); }
    /// The format names of all type plug-ins, shown for the deep scan's type choice.
    void SetFormatNames(std::vector<CString> names) { m_FormatNames = std::move(names); }
    const std::vector<CString>& GetFormatNames() const { return m_FormatNames; }
    /// The fixed volumes of the volume list, which the recycle-bin scan walks (copied).
    void SetFixedVolumes(std::vector<tagScanVolume> volumes) { m_FixedVolumes = std::move(volumes); }
    /// The type names chosen for the deep scan.
    void SetSelectedFormats(std::vector<CString> names) { m_SelectedFormats = std::move(names); }
    /// The loaded format plug-ins the deep scan uses (not owned; they outlive the engine).
    void SetTypePlugins(const CTypePluginRegistry* plugins) { m_TypePlugins = plugins; }
    /// The advanced settings of the next deep scan (copied).
    void SetAdvSettings(const tagAdvScanSettings& settings) { m_AdvSettings = settings; }
    /// Whether the volume's file system is "NTFS", "FAT32", "FAT" or "exFAT" (exact).
    bool IsSupportedFileSystem() const;
    /// Sets the body a kind of scan runs for a file system (null removes it).
    void SetScanBody(EScanBody kind, const CString& fileSystemName, ScanBodyFn body);

    // Control, called on the user-interface thread.
    /// Starts the worker for g_RecoverMode. Without an owner nothing happens; without a volume outside
    /// the deep scan WM_SCAN_FINISHED is posted at once. A start folder of exactly 3 characters (a bare
    /// root) means the whole volume. False when no worker started, also while one still runs.
    [[nodiscard]] bool StartScan(const CString& startFolder, bool includeSubfolders);
    /// Starts the recycle-bin scan. False when no worker started.
    [[nodiscard]] bool StartRecycleScan();
    /// Holds the worker before its next item.
    void Pause();
    /// Lets a paused worker go on.
    void Resume();
    /// Sets or clears the running scan's stop flag (the deep scan's pause button ends it this way).
    void SetStopFlag(int flag);
    /// Whether no scan is producing: true when idle, after a stop and once the worker has ended.
    bool IsStopped() const;
    bool IsPaused() const;
    /// Whether a worker has started and not yet ended.
    bool IsWorkerRunning() const { return m_Thread.IsRunning(); }
    /// The user's stop: wakes a paused worker, sets the stop flag and waits up to kUserStopWaitMs.
    /// The worker posts WM_SCAN_FINISHED as it ends; the owner then calls WaitThreadEnd. True when
    /// the worker has ended.
    bool Stop();
    /// Wakes and stops the worker, waits up to kEndWaitMs and, when it has ended, returns the engine
    /// to idle. True when no worker runs any more.
    bool WaitThreadEnd();

    // Reports, called on the user-interface thread; workers report through their CScanContext.
    /// Progress of the running scan (see CScanContext::PostProgress); nothing without one.
    void PostProgress(int32_t done, int32_t total, const CString& text, bool visible, bool post);
    /// The "ScanningFile" text with the count.
    CString FormatScanningText(uint64_t count) const;
    uint64_t GetExaminedCount() const;
    uint64_t GetFoundCount() const;
    /// The start folder the next walk will use.
    const CString& GetStartFolder() const { return m_StartFolder; }

    // For tests and the headless driver.
    /// Replaces the two wait bounds (a test of a worker that overruns them need not wait seconds).
    void SetWaitBounds(int64_t userStopMs, int64_t endMs);
    /// Replaces the millisecond clock of the remaining-time text.
    void SetClock(std::function<uint64_t()> nowMs) { m_ClockMs = std::move(nowMs); }
    /// The running scan's shared state, or null when idle.
    std::shared_ptr<CScanContext> GetContext() const { return m_Context; }

private:
    enum class EWorker : uint8_t { kByMode, kRecycleBin };
    bool StartWorker(EWorker worker);
    static void RunWorker(const std::shared_ptr<CScanContext>& scan, EWorker worker);

    std::shared_ptr<IScanOwner> m_Owner;
    CScanBodyTable m_Bodies;
    std::vector<CString> m_FormatNames;
    std::vector<CString> m_SelectedFormats;
    std::vector<tagScanVolume> m_FixedVolumes;
    CThread m_Thread;
    std::shared_ptr<CScanContext> m_Context;
    bool m_HasVolume = false;
    tagScanVolume m_Volume;
    bool m_IncludeSubfolders = true;
    int m_SourceKind = 1;
    int m_DiskNumber = 0;
    CString m_ImagePath;
    CString m_StartFolder;
    const CTypePluginRegistry* m_TypePlugins = nullptr;
    tagAdvScanSettings m_AdvSettings;
    uint64_t m_LastExaminedCount = 0;
    uint64_t m_LastFoundCount = 0;
    int64_t m_UserStopWaitMs = kUserStopWaitMs;
    int64_t m_EndWaitMs = kEndWaitMs;
    std::function<uint64_t()> m_ClockMs;
};
