// CAdbShell: the only channel between the phone engine and the phone: a hidden command interpreter
// that adb, busybox and nc lines are typed into, with a monitor thread that collects what it prints.
#pragma once

#include "phone/AdbChannel.h"
#include "platform/Mutex.h"
#include "platform/Thread.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

/// Runs one interpreter (started by the first command) and judges each command's reply by its
/// expected state (MatchReply). Two threads use it: the one that sends and judges, and the monitor
/// thread that reads and appends; the reply buffer is touched only under its lock. The phone's own
/// shell is tracked: it is active from a successful "adb shell" until the interpreter's prompt shows
/// again, and a line meant for the phone is typed only while it is, so that it can never reach the
/// computer's interpreter.
class CAdbShell : public IAdbChannel {
public:
    /// programFolder: the folder of the program (the tools are in its "ADBshell" folder).
    CAdbShell(std::unique_ptr<IShellProcess> process, const CString& programFolder, int32_t defaultTimeoutSeconds = 60);
    ~CAdbShell() override;
    CAdbShell(const CAdbShell&) = delete;
    CAdbShell& operator=(const CAdbShell&) = delete;

    int SendCommand(const CString& command, int32_t state, int32_t timeoutSeconds) override;
    int SendCommand(const CString& command, int32_t state) override {
        return SendCommand(command, state, m_Timeout);
    }
    int Exit(int32_t state) override;
    void MarkClosing() override;
    bool HasPrompt() const override;
    CString GetErrorText() const override;
    PhonePartitionList GetPartitions() const override;
    void SetOwner(IPhoneOwner* owner) override { m_Owner = owner; }
    void SetTransferTarget(const CString& path, uint64_t sizeKiB) override;

    uint32_t GetChildProcessId();
    /// The reply buffer's capacity in characters, less its terminator.
    static constexpr int kReplyCapacity = 10239;
    /// The interval of the receiving shell's progress reports.
    void SetProgressIntervalMs(uint64_t ms) { m_ProgressIntervalMs = ms; }

private:
    bool Start();
    void MonitorLoop();
    /// One read of the interpreter's output: false when the output ended or "ExitPipe" came back.
    bool ReadReply();
    void TransferProgress();

    std::unique_ptr<IShellProcess> m_Process;
    CString m_ProgramFolder;
    IPhoneOwner* m_Owner = nullptr;
    int32_t m_Timeout;

    mutable std::mutex m_Lock; ///< guards everything below up to m_Partitions
    std::condition_variable m_Arrived;
    std::u16string m_Reply;
    int32_t m_ExpectedState = 0;
    CString m_LastCommand;
    CString m_Prompt;
    CString m_ErrorText;
    PhonePartitionList m_Partitions;
    bool m_PhoneActive = false;
    CString m_TransferTarget;
    uint64_t m_TransferSize = 0;

    uint64_t m_SentTime = 0;
    uint64_t m_LastReport = 0;
    bool m_Reported = false;
    uint64_t m_ProgressIntervalMs = 1000;
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_Ended{false};
    std::atomic<bool> m_Closing{false};
    std::mutex m_StartLock;
    CThread m_Monitor;
    bool m_MonitorStarted = false;
};

/// Size of an existing file in whole MiB; 0 when it cannot be opened.
int32_t GetFileSizeMiB(const CString& path);
