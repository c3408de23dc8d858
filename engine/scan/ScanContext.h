// CScanContext: the state one scan shares between the engine control and its worker.
#pragma once

#include "engine/deepscan/AdvScanSettings.h"
#include "engine/scan/ScanBodyTable.h"
#include "engine/ScanOwner.h"
#include "platform/Event.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CTypePluginRegistry;

/// The volume a scan reads, as the volume list describes it.
struct tagScanVolume {
    CString m_RootPath;       ///< drive letter, colon, backslash
    CString m_FileSystemName; ///< "NTFS", "FAT32", "FAT", "exFAT" or another name
};

/// What the control hands to a scan when it starts; the scan keeps its own copy.
struct tagScanSettings {
    int m_RecoverMode = 0;
    bool m_HasVolume = false;
    tagScanVolume m_Volume;
    CString m_StartFolder; ///< empty: the whole volume
    bool m_IncludeSubfolders = true;
    int m_SourceKind = 1; ///< deep scan: 0 image file, 1 volume, 2 physical drive
    int m_DiskNumber = 0;
    CString m_ImagePath;
    std::vector<CString> m_SelectedFormats;
    std::vector<tagScanVolume> m_FixedVolumes; ///< the recycle-bin scan walks these
    /// Deep scan: the loaded format plug-ins (the main window's, which outlive every scan), or null.
    const CTypePluginRegistry* m_TypePlugins = nullptr;
    /// Deep scan: the range, step and size filter; applied when its m_Enabled is 1.
    tagAdvScanSettings m_AdvSettings;
};

/// A report goes out at most this often while its visibility stays the same.
constexpr uint64_t kProgressIntervalMs = 250;
/// A remaining time of 100 hours or more is shown as the largest the text holds.
constexpr int64_t kMaxRemainSeconds = 99 * 3600 + 59 * 60 + 59;

/// "hh:mm:ss" of the time left when done of total took elapsedSeconds; empty when done or total is 0.
CString FormatRemainTime(int64_t elapsedSeconds, int32_t done, int32_t total);

/// A language text used as a format with a count (its low 32 bits); the text as it stands when it
/// does not take one number.
CString FormatCountText(const CString& format, uint64_t count);

/// One scan's shared state. The control and the worker each hold it, so a worker that outlives a
/// bounded wait, or the control itself, still finds its flags, its pause event and its owner alive.
/// The flags are atomic; the progress state is guarded by a lock, since the deep scan's matcher
/// threads report too.
/// The scale of the progress of walks whose total is not known, or does not fit 32 bits: their
/// done count is reported out of this many (the result page shows it as a share).
constexpr int32_t kScanProgressScale = 20000;

class CScanContext {
public:
    /// Without an owner the scan runs but nothing leaves it: items are freed, no report is made.
    CScanContext(std::shared_ptr<IScanOwner> owner, tagScanSettings settings, CScanBodyTable bodies,
                 std::function<uint64_t()> clockMs);

    // Called on the worker.
    int GetRecoverMode() const { return m_Settings.m_RecoverMode; }
    /// The volume being scanned, or null.
    const tagScanVolume* GetVolume() const { return m_Settings.m_HasVolume ? &m_Settings.m_Volume : nullptr; }
    /// Makes another volume the scanned one (the recycle-bin scan walks one volume after another).
    void SetVolume(const tagScanVolume& volume);
    const CString& GetStartFolder() const { return m_Settings.m_StartFolder; }
    /// The folder the next walk starts from and whether its sub-folders count (the recycle-bin scan
    /// points each volume's walk at that volume's bin).
    void SetStartFolder(const CString& folder, bool includeSubfolders) {
        m_Settings.m_StartFolder = folder;
        m_Settings.m_IncludeSubfolders = includeSubfolders;
    }
    bool IncludeSubfolders() const { return m_Settings.m_IncludeSubfolders; }
    int GetSourceKind() const { return m_Settings.m_SourceKind; }
    int GetDiskNumber() const { return m_Settings.m_DiskNumber; }
    const CString& GetImagePath() const { return m_Settings.m_ImagePath; }
    const std::vector<CString>& GetSelectedFormats() const { return m_Settings.m_SelectedFormats; }
    const std::vector<tagScanVolume>& GetFixedVolumes() const { return m_Settings.m_FixedVolumes; }
    IScanOwner& GetOwner() const { return *m_Owner; }
    const CTypePluginRegistry* GetTypePlugins() const { return m_Settings.m_TypePlugins; }
    const tagAdvScanSettings& GetAdvSettings() const { return m_Settings.m_AdvSettings; }

    /// Waits while the scan is paused, then tells whether it goes on: the check before every item.
    [[nodiscard]] bool WaitToContinue();
    /// Runs the body of a kind for a file system; false when there is none.
    bool RunBody(EScanBody kind, const CString& fileSystemName);

    uint64_t GetExaminedCount() const { return m_ExaminedCount.load(); }
    void SetExaminedCount(uint64_t count) { m_ExaminedCount.store(count); }
    void AddExamined(uint64_t count = 1) { m_ExaminedCount.fetch_add(count); }
    uint64_t GetFoundCount() const { return m_FoundCount.load(); }
    void SetFoundCount(uint64_t count) { m_FoundCount.store(count); }

    /// Hands a found file to the owner and counts it.
    void AddFoundFile(std::unique_ptr<CFileItem> item);
    /// Hands a deep-scan hit to the owner (the deep scan counts its hits itself).
    void AddDeepScanHit(std::unique_ptr<tagDeepScanHit> hit);
    /// Asks the user-interface thread for a message box of a "Message" key.
    void RequestMessageBox(const CString& key, uint32_t icon = kMessageIconInformation);
    /// Asks the user-interface thread to show a Win32 error.
    void RequestErrorBox(const CString& operation, uint32_t errorCode);

    /// Reports progress with the remaining-time text. Posted when post is true, else delivered ahead
    /// of what the worker asks for next. While the visibility stays the same, a visible report goes
    /// out at most once per kProgressIntervalMs and the others are not made at all.
    void PostProgress(int32_t done, int32_t total, const CString& text, bool visible, bool post);
    /// The "ScanningFile" text with the count (its low 32 bits).
    CString FormatScanningText(uint64_t count) const;
    /// Posts WM_SCAN_FINISHED; a full queue is waited out, so the end of a scan is never lost.
    void PostFinished(intptr_t lParam);

    // Called on any thread.
    bool IsStopped() const { return m_Stop.load(); }
    void SetStop(bool stop) { m_Stop.store(stop); }
    bool IsPaused() const { return m_Paused.load(); }
    /// Holds the worker before its next item.
    void Pause();
    /// Lets the worker go on.
    void Resume();
    /// Sets the stop flag and wakes a paused worker, so that it can end.
    void StopAndWake();
    /// The worker's last step: stopped, not paused; nothing waits on the pause event afterwards.
    void OnThreadEnd();

private:
    CString RemainTextLocked(uint64_t now, int32_t done, int32_t total);

    std::shared_ptr<IScanOwner> m_Owner;
    tagScanSettings m_Settings;
    CScanBodyTable m_Bodies;
    std::function<uint64_t()> m_ClockMs;
    CManualResetEvent m_PauseEvent{true};
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Paused{false};
    std::atomic<uint64_t> m_ExaminedCount{0};
    std::atomic<uint64_t> m_FoundCount{0};
    const CString m_ScanningFormat; // looked up once per scan: walks format it per report
    const CString m_RemainFormat;

    std::mutex m_ProgressLock;
    uint64_t m_StartMs = 0;
    bool m_AnyReport = false;
    uint64_t m_LastReportMs = 0;
    bool m_LastVisible = false;
    uint64_t m_LastRemainMs = 0;
    CString m_RemainText;
    uint64_t m_PausedMs = 0;     ///< time spent paused before the current pause
    uint64_t m_PauseStartMs = 0; ///< when the current pause began; 0 while running
};
