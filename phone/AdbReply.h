// The adb command shell's decisions: whether what the interpreter printed since a command was sent
// means success, failure or "not yet", and the storage devices parsed from three of its replies.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <vector>

/// The expected reply of a command; each command of the phone engine names one.
enum AdbReplyState : int32_t {
    ReplyImmediate = 0,
    ReplyChangeFolder = 1,
    ReplyCopyToCard = 2,
    ReplyPull = 3,
    ReplyRemove = 4,
    ReplyStartServer = 5,
    ReplyKillServer = 6,
    ReplyPhoneShell = 7,
    ReplyLeaveShell = 8,
    ReplyRoot = 9,
    ReplyLeaveRoot = 10,
    ReplyBusybox = 11,
    ReplyInstall = 12,
    ReplyUninstall = 13,
    ReplyStartActivity = 14,
    ReplyForward = 15,
    ReplyPhoneListen = 16,
    ReplyTransferEnd = 17,
    ReplyReceive = 18,
    ReplyPartitions = 19,
    ReplyMounts = 20,
    ReplyDiskFree = 21,
    ReplySdcard = 22,
};

/// Whether a state's command is typed into the phone's shell (and so needs it to be running).
bool IsPhoneSideState(int32_t state);

/// One storage device of the phone.
struct PhonePartitionEntry {
    uint64_t m_Size = 0;  ///< in KiB
    CString m_DevicePath; ///< "/dev/block/..."
    int32_t m_Kind = 0;   ///< 0 mmcblk0, 1 mmcblk1, 2 the device mounted on /data
};

/// The storage devices in the order they were found.
class PhonePartitionList {
public:
    void Clear() { m_Entries.clear(); }
    void Append(const PhonePartitionEntry& entry) { m_Entries.push_back(entry); }
    size_t Count() const { return m_Entries.size(); }
    const PhonePartitionEntry* First() const { return At(0); }
    const PhonePartitionEntry* At(size_t index) const { return index < m_Entries.size() ? &m_Entries[index] : nullptr; }
    PhonePartitionEntry* FindKind(int32_t kind);
    const PhonePartitionEntry* FindKind(int32_t kind) const;

private:
    std::vector<PhonePartitionEntry> m_Entries;
};

/// Results of MatchReply.
constexpr int kReplyFailure = 0;
constexpr int kReplySuccess = 1;
constexpr int kReplyWait = -1;

/// The interpreter's prompt once it stands in the tool folder: the program folder, "\", "ADBshell", ">".
CString MakeShellPrompt(const CString& programFolder);

/// Decides a reply. prompt is the interpreter's prompt (empty before the folder change; state 1
/// builds it from programFolder). Every test that looks for the phone's own texts ("$", "#",
/// "error:" ...) looks at the reply with the prompt taken out, so a folder name cannot answer for
/// the phone. On failure *errorText is the text that decided it (or empty). States 19 to 21 parse
/// into partitions. An unknown state waits.
int MatchReply(int32_t state, const CString& reply, const CString& programFolder, CString* prompt,
               CString* errorText, PhonePartitionList* partitions);

/// The device path of /data in the output of mount, when it is one the program may type back:
/// "/dev/block/" and then only letters, digits and "._/-", without "..". Empty otherwise.
bool IsSafeDevicePath(const CString& path);

/// The n-th occurrence (from 1; 0 also the first) of pattern in text, or for n < 0 the last; -1
/// when there is none or either text is empty.
int FindNthText(const CString& text, const CString& pattern, int n);
