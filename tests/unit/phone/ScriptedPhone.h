// A scripted phone behind the channel interface: every shell the engine makes answers the commands
// of the phone tasks from one scenario, and journals them, so the task sequences run natively.
#pragma once

#include "phone/AdbChannel.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// What the scripted phone is like.
struct tagPhoneScenario {
    bool deviceFound = true;
    bool offline = false;
    bool rooted = true;
    bool busybox = true;           ///< present from the start
    std::string installReply = "Success"; ///< or "INSTALL_FAILED_ALREADY_EXISTS", or "" for a failure
    int pollsUntilBusybox = 1;     ///< after the helper started
    bool sdcard = true;
    bool pullFails = false;
    bool blockTransfer = false;    ///< the transfer never ends by itself (a cancel ends it)
    std::vector<uint8_t> image;    ///< what the phone's nc serves
    std::vector<uint8_t> database; ///< the database the copies bring
    std::string dataDevice = "/dev/block/mmcblk0p25";
};

/// The shared state of every shell of one test.
class CScriptedPhone : public std::enable_shared_from_this<CScriptedPhone> {
public:
    explicit CScriptedPhone(tagPhoneScenario scenario) : m_Scenario(std::move(scenario)) {}
    /// A new shell, as the engine's factory makes them.
    std::shared_ptr<IAdbChannel> MakeShell();
    /// Every command typed so far, in order, on any shell.
    std::vector<std::string> Journal();
    /// Waits until a command holding text has been typed; false after timeoutMs.
    bool WaitForCommand(const std::string& text, int timeoutMs);

    // Used by the shells.
    int Answer(const std::string& command, int32_t state, class CScriptedShell* shell);
    void Record(const std::string& command);
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    tagPhoneScenario m_Scenario;
    int m_Polls = 0;
    bool m_HelperStarted = false;

private:
    std::vector<std::string> m_Journal;
};
