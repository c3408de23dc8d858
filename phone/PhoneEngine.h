// CPhoneEngine: recovers the messages, contacts and call log of a rooted Android phone that the
// computer reaches with adb, one task at a time on a worker thread of its own.
#pragma once

#include "phone/AdbChannel.h"
#include "phone/AdbCommand.h"
#include "phone/PhoneOwner.h"
#include "phone/SqliteRecordScanner.h"
#include "phone/SqliteSchemaReader.h"
#include "platform/Event.h"
#include "platform/Thread.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/// The task codes.
enum PhoneTask : int32_t {
    kPhoneTaskIdle = 0,
    kPhoneTaskConnect = 1,
    kPhoneTaskListPartitions = 2,
    kPhoneTaskImagePartition = 3,
    kPhoneTaskScanDatabase = 4,
    kPhoneTaskDeepScan = 5,
    kPhoneTaskExport = 6,
};

/// One header of the export lists (made by the phone page).
struct tagPhoneExportHeader {
    int32_t m_Count = 0;
    int32_t m_Index = 0;
    int32_t m_Width = 0;
    CString m_Text;
};
/// One cell of the export lists.
struct tagPhoneExportCell {
    int32_t m_RowCount = 0;
    int32_t m_Row = 0;
    int32_t m_Column = 0;
    CString m_Text;
};

/// What the engine needs of the system, so that its tasks run natively in tests.
struct tagPhoneEngineConfig {
    /// The program's folder; adb, nc, "busybox.apk" and the carved databases are in its "ADBshell".
    CString m_ProgramFolder;
    /// A folder of the user's own (not the program's) for the working copies of the databases.
    CString m_WorkFolder;
    /// Makes a new, not yet started command shell.
    std::function<std::shared_ptr<IAdbChannel>()> m_MakeShell;
    /// The file-system name of the volume that holds a folder ("FAT", "FAT32", "NTFS"); false when
    /// the folder names no volume or its information cannot be read.
    std::function<bool(const CString& folder, CString* fileSystem)> m_VolumeFileSystem;
    /// Free bytes available on the volume of a folder; false when they cannot be read.
    std::function<bool(const CString& folder, uint64_t* freeBytes)> m_FreeBytes;
    /// The conversion of the command lines (the interpreter's code page).
    CAdbCommandBuilder m_Builder;
    /// Between two polls of the helper installation (milliseconds) and the polls' bound.
    uint32_t m_InstallPollMs = 1000;
    uint32_t m_InstallPolls = 120;
};

class CPhoneEngine : public IPhoneScanHost {
public:
    explicit CPhoneEngine(tagPhoneEngineConfig config);
    ~CPhoneEngine() override;
    CPhoneEngine(const CPhoneEngine&) = delete;
    CPhoneEngine& operator=(const CPhoneEngine&) = delete;

    // Called on the owner's thread. Each returns 1 when the task was handed to the worker, 0 while
    // a task runs.
    int StartConnect(IPhoneOwner* owner);
    int StartListPartitions(IPhoneOwner* owner);
    int StartImagePartition(IPhoneOwner* owner, int32_t kind);
    int StartScanDatabase(IPhoneOwner* owner, int32_t databaseKind);
    int StartDeepScan(IPhoneOwner* owner, int32_t databaseKind);
    int StartExport(IPhoneOwner* owner, std::vector<tagPhoneExportHeader> headers, std::vector<tagPhoneExportCell> cells);
    /// Makes the running task's commands fail at their next check; a new task may start at once.
    void Cancel();
    /// The carved databases are written (task 5 then scans them).
    void SetCarvingDone() { m_CarvingDone = true; }
    /// Task 5: the files the carving wrote for this run; only these are scanned and deleted.
    void AddCarvedFile(const CString& path);

    // IPhoneScanHost
    int32_t GetDatabaseKind() const override { return m_DatabaseKind.load(); }
    bool IsCancelled() const override { return m_Cancelled.load(); }
    CSqliteSchemaReader* GetSchemaReader() override { return m_Schema.get(); }
    int32_t GetPhoneMimetypeId() const override { return m_PhoneMimetypeId; }

    int32_t GetTaskCode() const { return m_TaskCode.load(); }
    int32_t GetConnectState() const { return m_ConnectState.load(); }
    int32_t GetPhase() const { return m_Phase.load(); }
    bool IsCarvingDone() const { return m_CarvingDone.load(); }
    CSqliteRecordScanner* GetRecordScanner() { return m_Scanner.get(); }
    /// A copy of the storage device list of the last listing.
    PhonePartitionList GetPartitions() const;
    CString GetErrorText() const;
    /// Cancels the running task and ends the worker and the receiving thread; the engine's owner
    /// may still be called until this returns.
    void StopWorker();
    /// Waits until the worker is idle (tests and the headless driver); false after timeoutMs.
    bool WaitIdle(int64_t timeoutMs);

    // The steps of the tasks (on the worker).
    int Connect();
    int ListPartitions(bool notify);
    int ImagePartition(bool notify);
    int InstallBusybox();
    int ChooseImageFolder(uint64_t sizeKiB, CString* folder);
    int ScanDatabase();
    int DeepScan();
    int Export();
    bool HasTable(int32_t kind, const CString& path);
    void Reset(bool keepRows);

private:
    int StartTask(IPhoneOwner* owner, int32_t task);
    void WorkerProc();
    void Notify(int32_t code, intptr_t lParam);
    void Step(int32_t current, int32_t total, const char16_t* key);

    // The command sequences the tasks share. Each reports its steps on the task's progress line (a
    // step of kNoStep reports nothing) and returns whether every command got the reply it awaits.
    struct tagTaskProgress {
        const char16_t* key = nullptr;
        int32_t total = 0;
    };
    static constexpr int32_t kNoStep = 0;
    void Step(const tagTaskProgress& progress, int32_t current);
    bool SendStep(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress, int32_t step,
                  const CString& command, int32_t state, int32_t timeout = -1);
    /// As SendStep, and another reply's error text becomes the task's.
    bool SendKeepingError(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress, int32_t step,
                          const CString& command, int32_t state, int32_t timeout = -1);
    /// Restarts the computer's adb server.
    bool RestartServer(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress, int32_t killStep,
                       int32_t startStep);
    /// Opens the phone's shell and becomes root there; a refused root leaves the phone's shell again.
    bool EnterRoot(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress, int32_t shellStep,
                   int32_t rootStep);
    /// Leaves root and then the phone's shell; doneStep is reported once both have answered.
    bool LeaveRoot(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress, int32_t rootStep,
                   int32_t shellStep, int32_t doneStep);
    /// As root on the phone: has nc there send a file that a second shell receives into target.
    /// Every part runs even after one failed, so that the receiver is always awaited.
    bool TransferFile(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress, int32_t listenStep,
                      int32_t receiveStep, const CString& listen, const CString& target, uint64_t sizeKiB);
    void ClearError();
    /// The command shell of the running task, made and moved into the tool folder when needed.
    std::shared_ptr<IAdbChannel> PrepareShell();
    void DropShell();
    int Send(const std::shared_ptr<IAdbChannel>& shell, const CString& command, int32_t state, int32_t timeout = -1);
    void CopyError(const std::shared_ptr<IAdbChannel>& shell);
    bool ChangeFolder(const std::shared_ptr<IAdbChannel>& shell);
    bool StartReceiver(const CString& target, uint64_t sizeKiB);
    void WaitReceiver();
    bool HasSdcard();
    int CopyDatabaseViaSdcard(int32_t kind, CString* localPath);
    int CopyDatabaseViaNc(int32_t kind, CString* localPath);
    bool WaitUntilReadable(const CString& path);
    int ExportText(const std::vector<tagPhoneExportHeader>& headers, const std::vector<tagPhoneExportCell>& cells);
    CString ToolFolder() const;

    tagPhoneEngineConfig m_Config;
    std::unique_ptr<CSqliteSchemaReader> m_Schema;
    std::unique_ptr<CSqliteRecordScanner> m_Scanner;
    std::atomic<int32_t> m_DatabaseKind{0};
    std::atomic<int32_t> m_Phase{0};
    std::atomic<IPhoneOwner*> m_Owner{nullptr};
    std::atomic<bool> m_Cancelled{false};
    std::atomic<bool> m_CarvingDone{false};
    std::atomic<int32_t> m_ConnectState{0};
    int32_t m_PhoneMimetypeId = -1;
    int32_t m_NameMimetypeId = -1;
    int32_t m_SelectedKind = 0;
    bool m_InstalledHelper = false;

    mutable std::mutex m_Lock; ///< guards the shells, the texts, the lists below
    std::shared_ptr<IAdbChannel> m_Shell;
    std::shared_ptr<IAdbChannel> m_Receiving;
    CString m_ErrorText;
    CString m_TransferTarget;
    PhonePartitionList m_Partitions;
    std::vector<tagPhoneExportHeader> m_ExportHeaders;
    std::vector<tagPhoneExportCell> m_ExportCells;
    std::vector<CString> m_CarvedFiles;
    CString m_ImagePath;

    CThread m_Receiver;
    CThread m_Worker;
    std::mutex m_WakeLock;
    std::condition_variable m_Wake;
    bool m_WorkPending = false;
    uint64_t m_TaskSerial = 0; ///< counts the tasks started; guarded by m_WakeLock
    uint64_t m_RunningSerial = 0; ///< the serial of the task the worker runs; guarded by m_WakeLock
    std::atomic<int32_t> m_TaskCode{0};
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_Running{false};
};
