// The scripted phone of the engine's tests.
#include "ScriptedPhone.h"

#include "support/TestSupport.h"

#include <chrono>

// One shell of the scripted phone. Prompt, error text, partitions and the closing mark belong to
// the shell, while scenario, journal, lock and condition belong to the phone it shares with the
// other shells.
class CScriptedShell : public IAdbChannel {
public:
    explicit CScriptedShell(std::shared_ptr<CScriptedPhone> phone) : m_Phone(std::move(phone)) {}
    int SendCommand(const CString& command, int32_t state, int32_t) override {
        if (m_Closing)
            return 0;
        // Clears the last error so that GetErrorText speaks of the current command only. The
        // partition list stays, because three commands in a row build it up.
        m_Error.Empty();
        const std::string line = command.ToUtf8();
        // Journaled before it is answered, so WaitForCommand can see a transfer that then blocks
        // inside Answer.
        m_Phone->Record(line);
        return m_Phone->Answer(line, state, this);
    }
    int SendCommand(const CString& command, int32_t state) override { return SendCommand(command, state, 60); }
    int Exit(int32_t state) override { return SendCommand(u"exit\r\n", state, 5); }
    void MarkClosing() override {
        // Takes the phone's lock, not one of its own, because a blocked command waits on the
        // phone's condition. The signal wakes the waiters of all shells, and each one checks the
        // mark of its own shell.
        std::lock_guard<std::mutex> hold(m_Phone->m_Lock);
        m_Closing = true;
        m_Phone->m_Changed.notify_all();
    }
    bool HasPrompt() const override { return m_Prompt; }
    CString GetErrorText() const override { return m_Error; }
    PhonePartitionList GetPartitions() const override { return m_Partitions; }
    void SetOwner(IPhoneOwner*) override {}
    void SetTransferTarget(const CString&, uint64_t) override {}

    std::shared_ptr<CScriptedPhone> m_Phone;
    bool m_Closing = false;
    bool m_Prompt = false;
    bool m_InPhone = false;
    CString m_Error;
    PhonePartitionList m_Partitions;
};

std::shared_ptr<IAdbChannel> CScriptedPhone::MakeShell() {
    // shared_from_this needs a phone that a shared_ptr already owns, so tests create it with
    // make_shared.
    return std::make_shared<CScriptedShell>(shared_from_this());
}

void CScriptedPhone::Record(const std::string& command) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Journal.push_back(command);
    m_Changed.notify_all();
}

std::vector<std::string> CScriptedPhone::Journal() {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Journal;
}

bool CScriptedPhone::WaitForCommand(const std::string& text, int timeoutMs) {
    std::unique_lock<std::mutex> hold(m_Lock);
    // Searches the whole journal, so a command typed before the call satisfies the wait at once.
    return m_Changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string& c : m_Journal)
            if (c.find(text) != std::string::npos)
                return true;
        return false;
    });
}

namespace {

bool StartsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }

/// The text between the first pair of quotes.
std::string Quoted(const std::string& line) {
    const size_t a = line.find('"');
    // Without a first quote, a + 1 wraps to 0 and this search merely starts at the front; the test
    // of a below still returns an empty string.
    const size_t b = line.find('"', a + 1);
    return a == std::string::npos || b == std::string::npos ? std::string() : line.substr(a + 1, b - a - 1);
}

} // namespace

int CScriptedPhone::Answer(const std::string& c, int32_t, CScriptedShell* shell) {
    const tagPhoneScenario& s = m_Scenario;
    auto fail = [&](const char16_t* error) {
        // A null error gives a failure with an empty error text, which is how an empty
        // installReply is answered.
        shell->m_Error = error ? CString(error) : CString();
        return 0;
    };
    auto blockUntilClosed = [&] {
        // Takes m_Lock itself, and the mutex is not recursive, so no branch may call this while
        // holding the lock.
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Changed.wait(hold, [&] { return shell->m_Closing; });
        return 0;
    };
    if (StartsWith(c, "cd /d ")) {
        shell->m_Prompt = true;
        return 1;
    }
    if (c == "adb kill-server\r\n" || c == "adb start-server\r\n" || c == "adb forward tcp:52330 tcp:52330\r\n" ||
        StartsWith(c, "adb uninstall ") || c == "ExitPipe\r\n")
        return 1;
    if (c == "adb shell\r\n") {
        if (!s.deviceFound)
            return fail(u"device not found");
        if (s.offline)
            return fail(u"device offline");
        shell->m_InPhone = true;
        return 1;
    }
    if (c == "su\r\n")
        return s.rooted ? 1 : fail(u"su: not found");
    if (c == "exit\r\n")
        return 1;
    if (c == "adb shell busybox\r\n") {
        std::lock_guard<std::mutex> hold(m_Lock);
        // Polls count only once the helper has started, since && skips the increment before that.
        // With pollsUntilBusybox at 2, the first poll after the start fails and the second
        // succeeds.
        if (s.busybox || (m_HelperStarted && ++m_Polls >= s.pollsUntilBusybox))
            return 1;
        shell->m_Error = u"busybox: not found";
        return 0;
    }
    if (c == "adb install busybox.apk\r\n") {
        if (s.installReply == "Success")
            return 1;
        return fail(s.installReply.empty() ? nullptr : CString::FromUtf8(s.installReply).GetString());
    }
    if (StartsWith(c, "adb shell am start -n ")) {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_HelperStarted = true;
        return 1;
    }
    if (c == "adb shell cat /proc/partitions\r\n") {
        // Starts the list afresh; "mount" then adds the data partition as kind 2, and "df" looks
        // that entry up to set its size. Without the mount step, df succeeds but has no entry to
        // fill.
        shell->m_Partitions.Clear();
        shell->m_Partitions.Append({7634944, u"/dev/block/mmcblk0", 0});
        return 1;
    }
    if (c == "adb shell mount\r\n") {
        shell->m_Partitions.Append({0, CString::FromUtf8(s.dataDevice), 2});
        return 1;
    }
    if (c == "adb shell df\r\n") {
        if (PhonePartitionEntry* e = shell->m_Partitions.FindKind(2))
            e->m_Size = 3072; // 3 MiB
        return 1;
    }
    if (StartsWith(c, "busybox nc -l -s 127.0.0.1 -p 52330 -e dd if="))
        return shell->m_InPhone ? 1 : 0;
    if (c == "\r\n")
        return s.blockTransfer ? blockUntilClosed() : 1;
    if (StartsWith(c, "nc 127.0.0.1 52330 > ")) {
        // The name of the local target file decides what is served: a quoted path holding ".db"
        // gets the database, any other the image.
        const bool database = Quoted(c).find(".db") != std::string::npos;
        const std::vector<uint8_t>& bytes = database ? s.database : s.image;
        if (s.blockTransfer) {
            // Half of the bytes reach the file before the block, so a cancelled transfer leaves a
            // partial file behind.
            WriteBytes(CString::FromUtf8(Quoted(c)), std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
            return blockUntilClosed();
        }
        return WriteBytes(CString::FromUtf8(Quoted(c)), bytes) ? 1 : 0;
    }
    if (c == "adb shell /mnt/sdcard\r\n")
        return s.sdcard ? 1 : 0;
    if (StartsWith(c, "cat /data/data/"))
        return 1;
    if (StartsWith(c, "adb pull /mnt/sdcard/")) {
        if (s.pullFails)
            return fail(u"error:");
        return WriteBytes(CString::FromUtf8(Quoted(c)), s.database) ? 1 : 0;
    }
    if (StartsWith(c, "adb shell rm /mnt/sdcard/"))
        return 1;
    // An unlisted command fails with an empty error, so a new command in a task needs an answer
    // here.
    return 0;
}
