// The hidden interpreter of the phone engine and its monitor thread.
#include "phone/AdbShell.h"

#include "app/Trace.h"
#include "engine/EngineTexts.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/RawFile.h"

#include <chrono>

namespace {

// Runs one hidden interpreter and turns its running output into an answer for each command.
// SendCommand starts the process and the monitor thread when needed, writes the line and waits;
// the monitor appends output to m_Reply and wakes it, and MatchReply judges the gathered text.
// m_Lock guards the reply, prompt, error text, partitions and transfer target, while the closing,
// started and ended flags are read without it. Commands have to be sent one at a time, because
// they share one reply buffer, error text and start time.
constexpr int kReadBytes = 10240;
const char16_t* const kExitPipe = u"ExitPipe\r\n";

} // namespace

CAdbShell::CAdbShell(std::unique_ptr<IShellProcess> process, const CString& programFolder,
                     int32_t defaultTimeoutSeconds)
    : m_Process(std::move(process)), m_ProgramFolder(programFolder), m_Timeout(defaultTimeoutSeconds) {}

// The order matters: the closing mark releases a waiting command, Terminate ends a blocked read,
// and the monitor is waited for last because it uses m_Process and the other members.
CAdbShell::~CAdbShell() {
    MarkClosing();
    if (m_Process) {
        std::string bytes;
        if (m_Process->EncodeInput(CString(kExitPipe), &bytes))
            m_Process->Write(bytes);
        // Ends the interpreter and whatever it started (adb, nc), so the monitor's read returns.
        m_Process->Terminate();
    }
    if (m_MonitorStarted)
        m_Monitor.Wait(-1);
}

// Calling it again is harmless while the shell runs. Process and monitor are tracked apart, so if
// only the thread failed to start, the next call tries the thread alone.
bool CAdbShell::Start() {
    std::lock_guard<std::mutex> hold(m_StartLock);
    if (!m_Process || m_Ended.load())
        return false; // a shell runs one interpreter; once it has ended, commands fail
    if (!m_Started.load()) {
        if (!m_Process->Start()) {
            m_Ended = true;
            return false;
        }
        m_Started = true;
    }
    if (!m_MonitorStarted) {
        if (!m_Monitor.Start([this] { MonitorLoop(); }))
            return false;
        m_MonitorStarted = true;
    }
    return true;
}

void CAdbShell::MonitorLoop() {
    while (m_Process->IsRunning() && ReadReply()) {
    }
    // The flags are set before the notification, so a woken sender sees them. Taking m_Lock first
    // keeps the notification from falling between a sender's test and its wait.
    m_Started = false;
    m_Ended = true;
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Arrived.notify_all();
}

bool CAdbShell::ReadReply() {
    char buffer[kReadBytes];
    // Reads without holding m_Lock, so a blocked read does not hold up senders. A negative count
    // ends the monitor; zero only leads to another read.
    const int count = m_Process->Read(buffer, kReadBytes);
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    const CString text = m_Process->DecodeOutput(std::string(buffer, static_cast<size_t>(count)));
    TraceDebug(u"[CMD]: %s\r\n", text);
    // The destructor and Exit type this word, and seeing it in the output ends the monitor.
    if (text.Find(CString(kExitPipe)) >= 0)
        return false;
    if (m_Closing.load())
        return false;
    std::lock_guard<std::mutex> hold(m_Lock);
    // Once the buffer is full, further text is dropped and the beginning kept. The inner minimum
    // keeps the unsigned subtraction from wrapping.
    const size_t room = static_cast<size_t>(kReplyCapacity) - std::min(m_Reply.size(), size_t(kReplyCapacity));
    m_Reply.append(text.Str(), 0, std::min(room, text.Str().size()));
    // The interpreter's prompt again means the phone's shell has ended.
    if (m_PhoneActive && !m_Prompt.IsEmpty() && CString(m_Reply).Find(m_Prompt) >= 0)
        m_PhoneActive = false;
    m_Arrived.notify_all();
    return true;
}

// Returns 1 for success and 0 for everything else: refusal, failure, time-out, closing or a dead
// interpreter. A return before m_Lock is taken leaves the previous error text in place. A
// timeoutSeconds of zero or less sets no time limit.
int CAdbShell::SendCommand(const CString& command, int32_t state, int32_t timeoutSeconds) {
    if (m_Closing.load() || !Start())
        return 0;
    std::string bytes;
    if (!m_Process->EncodeInput(command, &bytes) || bytes.size() > 259) {
        TraceDebug(u"[CMD]: refused a line the interpreter could not be given as it stands\r\n");
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (IsPhoneSideState(state) && !m_PhoneActive) {
            // The phone's shell is not (or no longer) running: this line would reach the
            // computer's interpreter instead.
            m_ErrorText.Empty();
            // The same text MatchReply gives, so the caller sees one error whether the phone's
            // shell ended before this command or during it.
            if (state == ReplyTransferEnd)
                m_ErrorText = u"copy file error";
            return 0;
        }
        m_ExpectedState = state;
        m_ErrorText.Empty();
        m_SentTime = GetTickCountMs();
        // Only this query empties the list. Mounts and disk free add to it, so they have to come
        // after it.
        if (state == ReplyPartitions)
            m_Partitions.Clear();
        m_LastCommand = command.GetLength() > 259 ? command.Left(259) : command;
    }
    m_Process->Write(bytes); // a failed write ends by the time-out
    std::unique_lock<std::mutex> hold(m_Lock);
    // Judges before it waits, so ReplyImmediate returns at once.
    for (;;) {
        if (m_Closing.load())
            return 0;
        if (timeoutSeconds > 0 && GetTickCountMs() - m_SentTime >= static_cast<uint64_t>(timeoutSeconds) * 1000) {
            m_Reply.clear();
            return 0;
        }
        const int result = MatchReply(state, CString(m_Reply), m_ProgramFolder, &m_Prompt, &m_ErrorText, &m_Partitions);
        if (result == kReplySuccess || result == kReplyFailure) {
            m_Reply.clear();
            if (result == kReplySuccess && (state == ReplyPhoneShell))
                m_PhoneActive = true;
            if (state == ReplyLeaveShell && result == kReplySuccess)
                m_PhoneActive = false;
            // This failure means the interpreter's prompt was seen, so the phone's shell is no
            // longer there.
            if (state == ReplyTransferEnd && result == kReplyFailure)
                m_PhoneActive = false;
            return result;
        }
        if (state == ReplyReceive) {
            // TransferProgress takes m_Lock itself, and locking a std::mutex twice in one thread
            // would hang.
            hold.unlock();
            TransferProgress();
            hold.lock();
            continue;
        }
        if (m_Ended.load() && m_Reply.empty())
            return 0;
        // The short wait lets the time-out and the closing flag be tested even when no output
        // arrives.
        m_Arrived.wait_for(hold, std::chrono::milliseconds(m_Ended.load() ? 5 : 50));
        if (m_Ended.load()) {
            // Judge what the interpreter printed before it ended once more, then give up.
            const int last = MatchReply(state, CString(m_Reply), m_ProgramFolder, &m_Prompt, &m_ErrorText, &m_Partitions);
            m_Reply.clear();
            return last == kReplySuccess ? 1 : 0;
        }
    }
}

// Both ways through end in a short wait on m_Arrived, which keeps the loop in SendCommand from
// spinning. Without an owner nothing is reported.
void CAdbShell::TransferProgress() {
    if (!m_Owner) {
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Arrived.wait_for(hold, std::chrono::milliseconds(50));
        return;
    }
    const uint64_t now = GetTickCountMs();
    // The first call only starts the clock, so the first report comes one interval later.
    if (!m_Reported) {
        m_Reported = true;
        m_LastReport = now;
    }
    if (now - m_LastReport >= m_ProgressIntervalMs) {
        CString target;
        uint64_t size = 0;
        {
            // Copies both values so that the file query and the posting run without the lock.
            std::lock_guard<std::mutex> hold(m_Lock);
            target = m_TransferTarget;
            size = m_TransferSize;
        }
        const int32_t current = GetFileSizeMiB(target);
        // Zero means the file is missing, unreadable or still below 1 MiB. m_LastReport then stays
        // as it is, so the next round tries again without waiting a full interval.
        if (current > 0) {
            // From KiB to MiB: 7634944 becomes 7456, which the text shows divided by 1024 again,
            // as about 7.28.
            const int32_t total = static_cast<int32_t>(size / 1024);
            CString text;
            if (!TryFormatText(&text, GetEngineLangText(u"MobileImageTitle").GetString(), total / 1024.0, current))
                text.Empty();
            PostPhoneProgress(m_Owner, current, total, text, 0, 0);
            m_LastReport = now;
        }
    }
    std::unique_lock<std::mutex> hold(m_Lock);
    m_Arrived.wait_for(hold, std::chrono::milliseconds(20));
}

// If "exit" is not confirmed within 5 seconds, or is refused, the exit word is typed without
// waiting for a reply, and the result is 0.
int CAdbShell::Exit(int32_t state) {
    if (SendCommand(CString(u"exit\r\n"), state, 5) == 1)
        return 1;
    SendCommand(CString(kExitPipe), ReplyImmediate);
    return 0;
}

// Only raises the flags and wakes a waiting command; the interpreter itself is ended by the
// destructor.
void CAdbShell::MarkClosing() {
    m_Closing = true;
    m_Started = false;
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Arrived.notify_all();
}

bool CAdbShell::HasPrompt() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return !m_Prompt.IsEmpty();
}

CString CAdbShell::GetErrorText() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_ErrorText;
}

// Hands out a copy, so the caller can read it while a later command changes the list.
PhonePartitionList CAdbShell::GetPartitions() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Partitions;
}

void CAdbShell::SetTransferTarget(const CString& path, uint64_t sizeKiB) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_TransferTarget = path;
    m_TransferSize = sizeKiB;
}

uint32_t CAdbShell::GetChildProcessId() { return m_Process ? m_Process->GetProcessId() : 0; }

// Rounds down, so 1572864 bytes give 1, and caps the result at INT32_MAX. Zero also stands for an
// empty path or a file that cannot be opened or measured.
int32_t GetFileSizeMiB(const CString& path) {
    CRawFile file;
    uint64_t size = 0;
    if (path.IsEmpty() || file.Open(path) != 0 || file.GetSize(&size) != 0)
        return 0;
    const uint64_t mib = size / 1024 / 1024;
    return mib > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mib);
}
