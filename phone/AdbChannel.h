// IAdbChannel: what the phone engine needs of a command shell, so that its task sequences run against
// the real shell (CAdbShell) in the product and against a scripted channel in tests.
#pragma once

#include "phone/AdbReply.h"
#include "phone/PhoneOwner.h"
#include "platform/String.h"

#include <cstdint>
#include <memory>
#include <string>

/// One interpreter that commands are typed into and whose replies are judged by their expected state.
class IAdbChannel {
public:
    virtual ~IAdbChannel() = default;
    /// Types one line (ending with CR LF) and waits for the decision: 1 success, 0 failure, time-out
    /// or closing. A time-out of 0 or less waits without limit (until MarkClosing).
    virtual int SendCommand(const CString& command, int32_t state, int32_t timeoutSeconds) = 0;
    /// The same with the shell's default time-out.
    virtual int SendCommand(const CString& command, int32_t state) = 0;
    /// Leaves a shell with "exit" (5 s); when that fails, ends the interpreter's reading. 1 or 0.
    virtual int Exit(int32_t state) = 0;
    /// Every current and later wait of this channel fails; called from any thread.
    virtual void MarkClosing() = 0;
    virtual bool HasPrompt() const = 0;
    virtual CString GetErrorText() const = 0;
    virtual PhonePartitionList GetPartitions() const = 0;
    /// The receiving shell's progress: owner and the file it writes with its expected size in KiB.
    virtual void SetOwner(IPhoneOwner* owner) = 0;
    virtual void SetTransferTarget(const CString& path, uint64_t sizeKiB) = 0;
};

/// The interpreter process under a CAdbShell: started hidden with its standard handles redirected.
/// The Windows one runs cmd.exe in a job object that ends with it; tests give one of their own.
class IShellProcess {
public:
    virtual ~IShellProcess() = default;
    /// Starts the interpreter; false when it cannot be started.
    virtual bool Start() = 0;
    /// Writes bytes to its standard input; false when the write failed.
    virtual bool Write(const std::string& bytes) = 0;
    /// Waits for output and reads at most size bytes: the count, or -1 once the output has ended.
    virtual int Read(char* buffer, int size) = 0;
    /// Whether the interpreter still runs.
    virtual bool IsRunning() = 0;
    /// Ends the interpreter and every process it started, and no other.
    virtual void Terminate() = 0;
    /// The interpreter's output bytes as text (its code page).
    virtual CString DecodeOutput(const std::string& bytes) = 0;
    /// The interpreter's bytes of a line; false when a character has no exact form in its code page.
    virtual bool EncodeInput(const CString& line, std::string* bytes) = 0;
    virtual uint32_t GetProcessId() = 0;
};
