// CAdbShell over an interpreter of the test's own: the monitor thread, the waits, the time-outs, the
// tracking of the phone's shell and the receiving shell's progress.
#include "PhoneDbFixtures.h"

#include "engine/EngineTexts.h"
#include "phone/AdbShell.h"
#include "support/TestSupport.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace {

// Drives CAdbShell against a scripted interpreter instead of a real cmd and adb. SendCommand
// writes a line, the fake queues its scripted answer, and the shell's monitor thread reads that
// answer until the awaited reply state is decided. Every sequence begins with a folder change,
// because that reply gives the shell the prompt it needs for later matches. The tests check return
// values and error texts, and in places the lines that really reached the interpreter. Folder and
// prompt are shared by all of them.
const CString kFolder(u"C:\\Tools\\C#Phone");

/// An interpreter that answers each line through a function, printing its prompt as cmd does.
class CFakeInterpreter : public IShellProcess {
public:
    using Answer = std::function<std::string(const std::string& line, CFakeInterpreter* self)>;
    explicit CFakeInterpreter(Answer answer) : m_Answer(std::move(answer)) {}
    bool Start() override {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Running = true;
        return true;
    }
    bool Write(const std::string& bytes) override {
        // Called without the lock, because Print takes the same non-recursive mutex and would
        // deadlock. The answer is queued before Write returns, so a reader may already have it by
        // then.
        const std::string out = m_Answer(bytes, this);
        Print(out);
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Lines.push_back(bytes);
        return true;
    }
    // Blocks until there is output or the process has ended. Output still queued at the end is
    // delivered first; -1 comes only once the queue is empty.
    int Read(char* buffer, int size) override {
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Changed.wait(hold, [&] { return !m_Out.empty() || !m_Running; });
        if (m_Out.empty())
            return -1;
        // Hands out at most one buffer; the rest stays queued for the next call, so a reply can
        // arrive in pieces.
        const int n = std::min<int>(size, static_cast<int>(m_Out.size()));
        for (int i = 0; i < n; ++i) {
            buffer[i] = m_Out.front();
            m_Out.pop_front();
        }
        return n;
    }
    bool IsRunning() override {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Running;
    }
    void Terminate() override {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Running = false;
        // Wakes a reader blocked in Read, which would otherwise never notice that the process has
        // ended.
        m_Changed.notify_all();
    }
    CString DecodeOutput(const std::string& bytes) override { return CString::FromUtf8(bytes); }
    bool EncodeInput(const CString& line, std::string* bytes) override {
        *bytes = line.ToUtf8();
        return true;
    }
    uint32_t GetProcessId() override { return 42; }
    void Print(const std::string& text) {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        m_Changed.notify_all();
    }
    // Returns a copy made under the lock, so a test can inspect it while other threads use the
    // fake.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> hold(m_Lock);
        return m_Lines;
    }

private:
    Answer m_Answer;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<char> m_Out;
    std::vector<std::string> m_Lines;
    bool m_Running = false;
};

std::string Prompt() { return MakeShellPrompt(kFolder).ToUtf8(); }

/// A phone behind adb: "adb shell" enters its shell, which echoes lines and prints "$ " or "# ".
CFakeInterpreter::Answer PhoneAnswers(bool* inPhone) {
    // The state lives in the caller's flag, not in the closure, so the flag must outlive the
    // answers. It also lets a new closure made for every line carry on where the last one stopped.
    return [inPhone](const std::string& line, CFakeInterpreter*) -> std::string {
        if (*inPhone) {
            if (line == "su\r\n")
                return "su\r\r\nroot@phone:/ # ";
            if (line == "exit\r\n") {
                *inPhone = false;
                return "exit\r\r\n\r\n" + Prompt();
            }
            // Takes the "\r\n" off the line and echoes it with "\r\r\n", as adb's terminal does.
            // Any line other than su and exit is answered with the root prompt.
            return line.substr(0, line.size() - 2) + "\r\r\nroot@phone:/ # ";
        }
        if (line.rfind("cd /d ", 0) == 0)
            return "\r\n" + Prompt();
        if (line == "adb shell\r\n") {
            *inPhone = true;
            return "shell@phone:/ $ ";
        }
        if (line == "ExitPipe\r\n")
            return "ExitPipe\r\n";
        return "\r\n" + Prompt();
    };
}

} // namespace

TEST(AdbShell, RunsACommandSequenceAndTypesPhoneLinesOnlyIntoThePhone) {
    bool inPhone = false;
    auto process = std::make_unique<CFakeInterpreter>(PhoneAnswers(&inPhone));
    // Taken before the pointer moves into the shell, which owns the fake from then on; valid only
    // while the shell lives.
    CFakeInterpreter* fake = process.get();
    CAdbShell shell(std::move(process), kFolder);
    EXPECT_FALSE(shell.HasPrompt());
    ASSERT_EQ(shell.SendCommand(u"cd /d \"C:\\Tools\\C#Phone/ADBshell\"\r\n", ReplyChangeFolder), 1);
    EXPECT_TRUE(shell.HasPrompt());
    // The folder's "#" is not the phone's root prompt: a phone line now would reach cmd.
    EXPECT_EQ(shell.SendCommand(u"su\r\n", ReplyRoot, 2), 0);
    // Only the folder change was written. The refused "su" failed without being typed.
    EXPECT_EQ(fake->Lines().size(), 1u);
    ASSERT_EQ(shell.SendCommand(u"adb shell\r\n", ReplyPhoneShell), 1);
    ASSERT_EQ(shell.SendCommand(u"su\r\n", ReplyRoot), 1);
    ASSERT_EQ(shell.SendCommand(u"busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=/dev/block/x\r\n", ReplyPhoneListen), 1);
    ASSERT_EQ(shell.Exit(ReplyLeaveShell), 1);
    // After the exit the phone's shell is gone, so the same line that worked before is now
    // refused.
    EXPECT_EQ(shell.SendCommand(u"busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=/dev/block/x\r\n", ReplyPhoneListen, 2), 0);
    EXPECT_EQ(shell.SendCommand(u"\r\n", ReplyTransferEnd, 2), 0);
    EXPECT_EQ(shell.GetErrorText(), CString(u"copy file error"));
    // The five are cd, adb shell, su, the busybox line and exit. None of the three refused
    // commands was written.
    EXPECT_EQ(fake->Lines().size(), 5u);
}

TEST(AdbShell, EndsAWaitByTimeOutOrByClosing) {
    bool inPhone = false;
    // Stays silent for one command and passes every other line to the phone script, so the first
    // folder change still succeeds.
    auto quiet = [&](const std::string& line, CFakeInterpreter* self) -> std::string {
        if (line == "adb devices\r\n")
            return ""; // never answers
        return PhoneAnswers(&inPhone)(line, self);
    };
    auto process = std::make_unique<CFakeInterpreter>(quiet);
    CAdbShell shell(std::move(process), kFolder);
    ASSERT_EQ(shell.SendCommand(u"cd /d x\r\n", ReplyChangeFolder), 1);
    EXPECT_EQ(shell.SendCommand(u"adb devices\r\n", ReplyKillServer, 1), 0);
    // A time-out fails without an error text, which sets it apart from a failure the phone
    // reported.
    EXPECT_EQ(shell.GetErrorText(), CString());

    // Written by the waiting thread and read only after Wait has confirmed its end, so it needs no
    // lock.
    int result = -1;
    CThread waiter;
    // A time-out of 0 means no limit, so only MarkClosing can end this wait.
    ASSERT_TRUE(waiter.Start([&] { result = shell.SendCommand(u"adb devices\r\n", ReplyKillServer, 0); }));
    EXPECT_FALSE(waiter.Wait(200)); // no time-out: it waits
    shell.MarkClosing();
    ASSERT_TRUE(waiter.Wait(10000));
    EXPECT_EQ(result, 0);
    // Closing is final: even the folder change that worked at the start now fails.
    EXPECT_EQ(shell.SendCommand(u"cd /d x\r\n", ReplyChangeFolder), 0);
}

TEST(AdbShell, StopsReadingAtExitPipeAndFailsOnceTheInterpreterEnded) {
    bool inPhone = false;
    auto process = std::make_unique<CFakeInterpreter>(PhoneAnswers(&inPhone));
    CFakeInterpreter* fake = process.get();
    CAdbShell shell(std::move(process), kFolder);
    ASSERT_EQ(shell.SendCommand(u"cd /d x\r\n", ReplyChangeFolder), 1);
    // Printed without any command, as unasked output. The prompt comes in the same text, to show
    // that nothing after "ExitPipe" is kept.
    fake->Print("ExitPipe\r\n" + Prompt());
    // The monitor has stopped: the prompt that came with "ExitPipe" was never stored.
    EXPECT_EQ(shell.SendCommand(u"adb kill-server\r\n", ReplyKillServer, 1), 0);
    fake->Terminate();
    // Fails here for another reason than above: the process itself is no longer running.
    EXPECT_EQ(shell.SendCommand(u"adb kill-server\r\n", ReplyKillServer, 1), 0);
}

TEST(AdbShell, ReportsTheTransferOfTheReceivingShell) {
    CTempFolder temp;
    const CString target = temp.Join(u"userdata.img");
    // Supplies the progress format under its key and an empty text for any other. The source is
    // set for the whole process, so it is taken back at the end of the test.
    SetEngineLangTextSource([](const CString& key) {
        return key == u"MobileImageTitle" ? CString(u"%.2f GB, %d MB") : CString();
    });
    auto receive = [&](const std::string& line, CFakeInterpreter*) -> std::string {
        if (line.rfind("cd /d ", 0) == 0)
            return "\r\n" + Prompt();
        return ""; // nc prints nothing; the test writes the file and then the prompt comes
    };
    auto process = std::make_unique<CFakeInterpreter>(receive);
    CFakeInterpreter* fake = process.get();
    CAdbShell shell(std::move(process), kFolder);
    CRecordingPhoneOwner owner;
    shell.SetOwner(&owner);
    shell.SetTransferTarget(target, 3 * 1024 * 1024); // 3 GiB expected
    // No pause between reports, so the test does not depend on the real interval.
    shell.SetProgressIntervalMs(0);
    ASSERT_EQ(shell.SendCommand(u"cd /d x\r\n", ReplyChangeFolder), 1);
    // The received part is on disk before the shell looks, so the first report sees all of it.
    ASSERT_TRUE(WriteBytes(target, std::vector<uint8_t>(2 * 1024 * 1024 + 5, 1)));
    int result = -1;
    CThread receiver;
    ASSERT_TRUE(receiver.Start([&] { result = shell.SendCommand(u"nc 127.0.0.1 52330 > \"x\"\r\n", ReplyReceive, 0); }));
    // The prompt may come only after a first report; printed earlier, it could end the command
    // before any progress was seen.
    ASSERT_TRUE(owner.WaitProgress(10000));
    fake->Print("\r\n" + Prompt());
    ASSERT_TRUE(receiver.Wait(10000));
    EXPECT_EQ(result, 1);
    const std::vector<PhoneProgressRecord> progress = owner.Progress();
    ASSERT_FALSE(progress.empty());
    // Progress counts whole MiB, rounded down: 2 * 1024 * 1024 + 5 bytes give 2, and the expected
    // 3 GiB give 3072.
    EXPECT_EQ(progress.front().m_Current, 2);
    EXPECT_EQ(progress.front().m_Total, 3072);
    // The format takes the expected size in GB first, then the MB received so far.
    EXPECT_EQ(CString(progress.front().m_Text), CString(u"3.00 GB, 2 MB"));
    SetEngineLangTextSource(nullptr);
}
