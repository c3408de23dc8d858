// The phone engine: its worker, the task control and the tasks that talk to the phone.
#include "phone/PhoneEngine.h"

#include "app/Trace.h"
#include "engine/EngineTexts.h"
#include "phone/PhoneDatabaseScan.h"
#include "phone/PhoneExportAbi.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/Library.h"
#include "platform/OutputFile.h"
#include "platform/RawFile.h"
#include "platform/System.h"

#include <chrono>

namespace {

// Runs one phone task at a time on a worker thread and reports to the owner through notes and
// progress. A Start method claims the task code and wakes WorkerProc, which runs the task; the
// task types its command lines into a shell from PrepareShell and judges each by the reply it
// expects. Files reach the computer through the phone's shared storage and a pull, or as a stream
// that a second shell receives on its own thread. Cancel raises a flag and closes both shells, so
// that waiting commands fail and the task unwinds. m_WakeLock guards the hand-over to the worker,
// m_Lock the shells, texts and result lists.
const char16_t* const kHelperPackage = u"com.yoq.recovertool";
const char16_t* const kSdcard = u"/mnt/sdcard";

struct tagDatabaseFiles {
    const char16_t* phonePath;
    const char16_t* copyName;
};

// Contacts and calls are tables of the same phone database, so both kinds give the same path and
// the same copy name. An unknown kind returns false and leaves *out untouched.
bool DatabaseFilesOf(int32_t kind, tagDatabaseFiles* out) {
    switch (kind) {
    case kDatabaseSms:
        *out = {u"/data/data/com.android.providers.telephony/databases/mmssms.db", u"yoq_s.db"};
        return true;
    case kDatabaseContacts:
    case kDatabaseCalls:
        *out = {u"/data/data/com.android.providers.contacts/databases/contacts2.db", u"yoq_c.db"};
        return true;
    default:
        return false;
    }
}

// Both separators count as an end, so "work/" and "work" joined with "a.db" each give one
// separator between folder and name.
CString JoinFolder(const CString& folder, const CString& name) {
    if (folder.EndsWith(CString(u"/")) || folder.EndsWith(CString(u"\\")))
        return folder + name;
    return folder + PathSeparator() + name;
}

/// A spreadsheet reads a cell that starts with one of these as a formula; a leading apostrophe
/// makes it plain text there.
CString AsSpreadsheetText(const CString& text) {
    // The empty test comes first because text[0] needs a character. A phone number such as +123
    // goes out as '+123, while 123 stays as it is.
    if (!text.IsEmpty() && (text[0] == u'=' || text[0] == u'+' || text[0] == u'-' || text[0] == u'@'))
        return u"'" + text;
    return text;
}

} // namespace

CPhoneEngine::CPhoneEngine(tagPhoneEngineConfig config)
    : m_Config(std::move(config)), m_Schema(std::make_unique<CSqliteSchemaReader>()),
      m_Scanner(std::make_unique<CSqliteRecordScanner>(this)) {}

// The worker and the receiver threads both use this object, so they must have ended before its
// members are destroyed.
CPhoneEngine::~CPhoneEngine() { StopWorker(); }

void CPhoneEngine::StopWorker() {
    if (m_Worker.IsStarted()) {
        m_Quit = true;
        Cancel();
        {
            // m_Quit is already set here. Taking the lock around the notify keeps the wake from
            // falling between the worker's test of m_Quit and its sleep, where it would be lost
            // and the wait below would hang.
            std::lock_guard<std::mutex> hold(m_WakeLock);
            m_Wake.notify_all();
        }
        // The tasks end through their failure paths once cancelled; the worker holds this object,
        // so it is awaited to its end.
        m_Worker.Wait(-1);
    }
    WaitReceiver();
}

CString CPhoneEngine::ToolFolder() const { return JoinFolder(m_Config.m_ProgramFolder, CString(u"ADBshell")); }

// Returns 1 when the task is handed to the worker, 0 when another task holds the code or the
// thread cannot start. The owner is replaced only after the code is won, so a refused start leaves
// the present owner in place.
int CPhoneEngine::StartTask(IPhoneOwner* owner, int32_t task) {
    {
        // Under the worker's lock, so that the end of a cancelled task (which may have the same
        // code) sees that a new task was started and leaves its code alone.
        std::lock_guard<std::mutex> hold(m_WakeLock);
        int32_t idle = kPhoneTaskIdle;
        // Test and claim are one step: of two callers that arrive together, one swaps idle for its
        // task and the other gets 0.
        if (!m_TaskCode.compare_exchange_strong(idle, task))
            return 0;
        // The serial tells two runs with the same code apart. If connect number 4 is cancelled and
        // connect number 5 started, the worker finds 5 when number 4 ends and does not clear the
        // code.
        ++m_TaskSerial;
    }
    m_Owner = owner;
    m_Scanner->SetOwner(owner);
    // The thread is created by the first task and then kept for later ones. If it cannot start,
    // the code goes back to idle so that a later call can try again.
    if (!m_Worker.IsStarted() && !m_Worker.Start([this] { WorkerProc(); })) {
        m_TaskCode = kPhoneTaskIdle;
        return 0;
    }
    std::lock_guard<std::mutex> hold(m_WakeLock);
    m_WorkPending = true;
    m_Wake.notify_all();
    return 1;
}

int CPhoneEngine::StartConnect(IPhoneOwner* owner) { return StartTask(owner, kPhoneTaskConnect); }
int CPhoneEngine::StartListPartitions(IPhoneOwner* owner) { return StartTask(owner, kPhoneTaskListPartitions); }

int CPhoneEngine::StartImagePartition(IPhoneOwner* owner, int32_t kind) {
    // Tested before the kind is stored, so that a start refused here does not change the kind the
    // current task reads. StartTask tests again when it claims the code. The two database starts
    // below follow the same order.
    if (m_TaskCode.load() != kPhoneTaskIdle)
        return 0;
    m_SelectedKind = kind;
    return StartTask(owner, kPhoneTaskImagePartition);
}

int CPhoneEngine::StartScanDatabase(IPhoneOwner* owner, int32_t databaseKind) {
    if (m_TaskCode.load() != kPhoneTaskIdle)
        return 0;
    m_DatabaseKind = databaseKind;
    return StartTask(owner, kPhoneTaskScanDatabase);
}

int CPhoneEngine::StartDeepScan(IPhoneOwner* owner, int32_t databaseKind) {
    if (m_TaskCode.load() != kPhoneTaskIdle)
        return 0;
    m_DatabaseKind = databaseKind;
    return StartTask(owner, kPhoneTaskDeepScan);
}

int CPhoneEngine::StartExport(IPhoneOwner* owner, std::vector<tagPhoneExportHeader> headers,
                              std::vector<tagPhoneExportCell> cells) {
    if (m_TaskCode.load() != kPhoneTaskIdle)
        return 0;
    {
        // The vectors wait in the engine until the worker runs Export, which swaps them out under
        // the same lock.
        std::lock_guard<std::mutex> hold(m_Lock);
        m_ExportHeaders = std::move(headers);
        m_ExportCells = std::move(cells);
    }
    return StartTask(owner, kPhoneTaskExport);
}

void CPhoneEngine::Cancel() {
    // The flag first: a shell made after the shells are read below sees it and closes itself. It
    // is set under the worker's lock, so a task the worker has not taken yet never starts, and one
    // it has taken sees the flag (the worker clears it when it takes a task, under the same lock).
    {
        std::lock_guard<std::mutex> hold(m_WakeLock);
        m_Cancelled = true;
        if (!m_Running.load())
            m_WorkPending = false;
    }
    std::shared_ptr<IAdbChannel> shell, receiving;
    {
        // The copies keep both shells alive even if the task drops them meanwhile, and let
        // MarkClosing run without m_Lock, which the task needs while it unwinds.
        std::lock_guard<std::mutex> hold(m_Lock);
        shell = m_Shell;
        receiving = m_Receiving;
    }
    // Only our own children end: the receiving shell's interpreter and its nc are in its job.
    if (receiving)
        receiving->MarkClosing();
    if (shell)
        shell->MarkClosing();
    {
        // Wakes a task that sleeps between two polls, so that it sees the flag without sitting out
        // its interval.
        std::lock_guard<std::mutex> hold(m_WakeLock);
        m_Wake.notify_all();
    }
    // The code turns idle while the cancelled task may still be unwinding. A new task can be
    // claimed from now on; the worker takes it after the old one has returned.
    m_TaskCode = kPhoneTaskIdle;
}

// DeepScan copies this list once, after m_CarvingDone turns true, so a path must be added before
// that mark is set to be scanned in the same run.
void CPhoneEngine::AddCarvedFile(const CString& path) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_CarvedFiles.push_back(path);
}

PhonePartitionList CPhoneEngine::GetPartitions() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Partitions;
}

CString CPhoneEngine::GetErrorText() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_ErrorText;
}

// A negative timeout waits without limit; 0 tests once and returns.
bool CPhoneEngine::WaitIdle(int64_t timeoutMs) {
    const uint64_t start = GetTickCountMs();
    std::unique_lock<std::mutex> hold(m_WakeLock);
    for (;;) {
        // The idle code alone is not enough, because Cancel sets it while the task still runs;
        // m_Running stays true until the worker has come back from the task.
        if (!m_WorkPending && !m_Running.load() && m_TaskCode.load() == kPhoneTaskIdle)
            return true;
        if (timeoutMs >= 0 && GetTickCountMs() - start >= static_cast<uint64_t>(timeoutMs))
            return false;
        // Woken every 10 ms at the latest, since Cancel changes the task code after its last
        // notify and the timeout has to be looked at again.
        m_Wake.wait_for(hold, std::chrono::milliseconds(10));
    }
}

void CPhoneEngine::WorkerProc() {
    for (;;) {
        int32_t task = kPhoneTaskIdle;
        uint64_t serial = 0;
        {
            std::unique_lock<std::mutex> hold(m_WakeLock);
            // The wait tests the flags before it sleeps, so work handed over while the worker was
            // busy is found without a new notify. A quit goes before pending work.
            m_Wake.wait(hold, [this] { return m_WorkPending || m_Quit.load(); });
            if (m_Quit.load())
                return;
            m_WorkPending = false;
            task = m_TaskCode.load();
            serial = m_TaskSerial;
            // Notify compares this serial with the newest one to see whether the running task has
            // been replaced; the local copy serves the same test at the end of the turn.
            m_RunningSerial = serial;
            m_Running = true;
            // A cancel ends the task it was meant for, not the next one.
            m_Cancelled = false;
        }
        switch (task) {
        case kPhoneTaskConnect:
            Connect();
            break;
        case kPhoneTaskListPartitions:
            ListPartitions(true);
            break;
        case kPhoneTaskImagePartition:
            ImagePartition(true);
            break;
        case kPhoneTaskScanDatabase:
            ScanDatabase();
            break;
        case kPhoneTaskDeepScan:
            DeepScan();
            break;
        case kPhoneTaskExport:
            Export();
            break;
        // Reached with the idle code when a cancel falls between StartTask's claim and its wake:
        // the turn passes without a task.
        default:
            break;
        }
        // A task started after a cancel keeps its code, even the same one: it runs next.
        std::lock_guard<std::mutex> hold(m_WakeLock);
        if (m_TaskSerial == serial)
            m_TaskCode = kPhoneTaskIdle;
        m_Running = false;
        if (m_TaskCode.load() != kPhoneTaskIdle)
            m_WorkPending = true;
        m_Wake.notify_all();
    }
}

void CPhoneEngine::Notify(int32_t code, intptr_t lParam) {
    {
        // A task cancelled and followed by a new one ends without a word: its notes would reach
        // the owner as the new task's (a failed connect over the new connect's progress).
        std::lock_guard<std::mutex> hold(m_WakeLock);
        if (m_Running.load() && m_TaskSerial != m_RunningSerial)
            return;
    }
    // Sent after the lock is released, because an owner that starts or cancels a task from inside
    // this call needs the same lock. A pointer in lParam belongs to the calling task and must not
    // be kept after the call.
    if (IPhoneOwner* owner = m_Owner.load())
        owner->SendPhoneNotify(code, lParam);
}

void CPhoneEngine::Step(int32_t current, int32_t total, const char16_t* key) {
    PostPhoneProgress(m_Owner.load(), current, total, GetEngineLangText(key), 1, 1);
}

// The carving mark of the last run has to go, or DeepScan would pass its wait before the new image
// has been carved. With keepRows the scanner holds on to the rows it has.
void CPhoneEngine::Reset(bool keepRows) {
    // The cancel flag is not touched: the worker clears it when it takes a task, and a cancel that
    // came since then is for this task.
    m_CarvingDone = false;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_ErrorText.Empty();
        m_TransferTarget.Empty();
    }
    m_Scanner->Reset(keepRows);
    m_Schema->ClearColumns();
}

// A root page above 0 is the proof that the file has the table of this kind.
bool CPhoneEngine::HasTable(int32_t kind, const CString& path) {
    return m_Schema && m_Scanner && m_Schema->GetRootPage(kind, path) > 0;
}

bool CPhoneEngine::ChangeFolder(const std::shared_ptr<IAdbChannel>& shell) {
    // A folder that is not there would leave the interpreter where it is; one whose name the
    // interpreter would act on is refused before anything is typed.
    if (!FolderExists(ToolFolder()))
        return false;
    CString line;
    if (!m_Config.m_Builder.ChangeFolder(m_Config.m_ProgramFolder, &line)) {
        TraceDebug(u"[Phone] the program folder cannot be typed: %s\n", m_Config.m_Builder.GetLastErrorText());
        return false;
    }
    // For a new CAdbShell this is the first command, the one that starts its interpreter. The adb
    // lines that follow name the tools without a path, so they rely on this folder.
    return shell->SendCommand(line, ReplyChangeFolder) == 1;
}

// Gives the task's current shell, or makes one and sends it to the program's folder. Returns null
// when no shell can be made or the folder is not reached; m_Shell may then still be set, so
// callers drop it on failure too.
std::shared_ptr<IAdbChannel> CPhoneEngine::PrepareShell() {
    std::shared_ptr<IAdbChannel> shell;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!m_Shell && m_Config.m_MakeShell)
            m_Shell = m_Config.m_MakeShell();
        shell = m_Shell;
    }
    if (!shell)
        return nullptr;
    // The order matters: the shell is stored before the flag is read, while Cancel sets the flag
    // before it reads the shell. Whichever comes first, one of the two sides closes the shell.
    if (m_Cancelled.load())
        shell->MarkClosing();
    // A shell that has its prompt is taken as ready and is not sent to the folder again.
    if (!shell->HasPrompt() && !ChangeFolder(shell))
        return nullptr;
    return shell;
}

void CPhoneEngine::DropShell() {
    // Declared outside the locked block, so that a shell whose last reference goes here is
    // destroyed after m_Lock is released. A task that holds its own copy keeps the shell alive
    // until it lets go.
    std::shared_ptr<IAdbChannel> shell;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        shell.swap(m_Shell);
    }
}

int CPhoneEngine::Send(const std::shared_ptr<IAdbChannel>& shell, const CString& command, int32_t state,
                       int32_t timeout) {
    if (!shell)
        return 0;
    // A negative timeout takes the channel's own default, which is 60 seconds for a CAdbShell made
    // without another value. Zero is passed on as zero, as the installs and transfers do.
    return timeout < 0 ? shell->SendCommand(command, state) : shell->SendCommand(command, state, timeout);
}

void CPhoneEngine::CopyError(const std::shared_ptr<IAdbChannel>& shell) {
    // Read before m_Lock is taken, so the engine's lock is not held while the channel takes its
    // own. A null shell leaves an empty text.
    const CString text = shell ? shell->GetErrorText() : CString();
    std::lock_guard<std::mutex> hold(m_Lock);
    m_ErrorText = text;
}

void CPhoneEngine::ClearError() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_ErrorText.Empty();
}

void CPhoneEngine::Step(const tagTaskProgress& progress, int32_t current) {
    // Lets the same helpers serve tasks with and without a display: kNoStep or a missing key posts
    // nothing.
    if (current != kNoStep && progress.key)
        Step(current, progress.total, progress.key);
}

bool CPhoneEngine::SendStep(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress, int32_t step,
                            const CString& command, int32_t state, int32_t timeout) {
    // Posted before the command, so the display names the step that is being waited for. A result
    // other than 1 counts as a failure.
    Step(progress, step);
    return Send(shell, command, state, timeout) == 1;
}

// On failure the shell's error text is copied at once, because the shell is dropped before the
// task reports.
bool CPhoneEngine::SendKeepingError(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress,
                                    int32_t step, const CString& command, int32_t state, int32_t timeout) {
    if (SendStep(shell, progress, step, command, state, timeout))
        return true;
    CopyError(shell);
    return false;
}

// Starts the server only when the kill was confirmed. The error text is not copied here, so a
// Connect that fails at this point reports an empty text.
bool CPhoneEngine::RestartServer(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress,
                                 int32_t killStep, int32_t startStep) {
    return SendStep(shell, progress, killStep, u"adb kill-server\r\n", ReplyKillServer) &&
           SendStep(shell, progress, startStep, u"adb start-server\r\n", ReplyStartServer);
}

// Opens two shells inside each other, the phone's own and then the root shell. After a true result
// the caller has to undo both with LeaveRoot before it types lines for the computer.
bool CPhoneEngine::EnterRoot(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress,
                             int32_t shellStep, int32_t rootStep) {
    if (!SendKeepingError(shell, progress, shellStep, u"adb shell\r\n", ReplyPhoneShell))
        return false;
    if (SendKeepingError(shell, progress, rootStep, u"su\r\n", ReplyRoot))
        return true;
    // Without root the phone's shell is still open and has to be left. The error of the su line
    // was copied before this, since the exit is a command of its own and could replace the text.
    shell->Exit(ReplyLeaveShell);
    return false;
}

// Undoes EnterRoot from the inside out: the first exit ends the root shell, the second the phone's
// shell. If the first is not confirmed, the second is not sent.
bool CPhoneEngine::LeaveRoot(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress,
                             int32_t rootStep, int32_t shellStep, int32_t doneStep) {
    Step(progress, rootStep);
    if (shell->Exit(ReplyLeaveRoot) != 1)
        return false;
    Step(progress, shellStep);
    if (shell->Exit(ReplyLeaveShell) != 1)
        return false;
    Step(progress, doneStep);
    return true;
}

// Streams a file or partition from the phone to target. The phone's side listens first, then the
// receiver on this computer connects through the forwarded port. A failed listen or receiver does
// not end the method early: it turns the result false, and the wait and the clean-up below still
// run.
bool CPhoneEngine::TransferFile(const std::shared_ptr<IAdbChannel>& shell, const tagTaskProgress& progress,
                                int32_t listenStep, int32_t receiveStep, const CString& listen, const CString& target,
                                uint64_t sizeKiB) {
    bool ok = SendKeepingError(shell, progress, listenStep, listen, ReplyPhoneListen);
    Step(progress, receiveStep);
    if (!StartReceiver(target, sizeKiB))
        ok = false;
    // The empty line holds no command of its own; it is sent to wait for the reply that ends the
    // listen command typed before it.
    if (Send(shell, u"\r\n", ReplyTransferEnd, 0) != 1) {
        CopyError(shell);
        if (GetErrorText() == u"copy file error" && m_Owner.load())
            m_Owner.load()->ShowPhoneMessage(u"FileIsUsed", kPhoneBoxOk);
        ok = false;
    }
    // The receiving command writes the target, so its thread has to end before the caller opens
    // the file.
    WaitReceiver();
    return ok;
}

// Proves the whole way to the phone once and leaves it again: server restart (steps 1 and 2),
// phone shell and root (3 and 4), both exits (5 to 7). An exit that is not confirmed fails the
// connect too. m_ConnectState is 0 meanwhile, then 1 for success or 2 for failure.
int CPhoneEngine::Connect() {
    m_ConnectState = 0;
    ClearError();
    const tagTaskProgress progress{u"MobileConnectTitle", 7};
    bool ok = false;
    std::shared_ptr<IAdbChannel> shell = PrepareShell();
    if (shell)
        ok = RestartServer(shell, progress, 1, 2) && EnterRoot(shell, progress, 3, 4) &&
             LeaveRoot(shell, progress, 5, 6, 7);
    DropShell();
    if (ok) {
        m_ConnectState = 1;
        Notify(kPhoneConnected, 0);
        return 1;
    }
    m_ConnectState = 2;
    const CString error = GetErrorText();
    // The owner gets a pointer into the local text, which is valid only until this method returns.
    Notify(kPhoneConnectFailed, reinterpret_cast<intptr_t>(error.GetString()));
    return 0;
}

// Makes sure that busybox answers on the phone, installing the helper application if it does not.
// The notes run 501 before the install, 502 once the application is there, 503 once it is started,
// 504 when busybox answers, then 505 for success or 500 for failure. A phone that answers the
// first question gives 505 alone.
int CPhoneEngine::InstallBusybox() {
    ClearError();
    bool ok = false;
    std::shared_ptr<IAdbChannel> shell = PrepareShell();
    if (shell) {
        // Our helper is removed only when this run installed it (at the end); an application the
        // user already had is never uninstalled.
        if (Send(shell, u"adb shell busybox\r\n", ReplyBusybox) == 1) {
            ok = true;
        } else if (!m_Cancelled.load()) {
            Notify(kPhoneInstallStep, 501);
            bool installed = Send(shell, u"adb install busybox.apk\r\n", ReplyInstall, 0) == 1;
            // Taken before the already-exists case below turns installed to true. In that case
            // ours stays false, and the application is left on the phone.
            bool ours = installed;
            if (!installed) {
                CopyError(shell);
                if (GetErrorText() == u"INSTALL_FAILED_ALREADY_EXISTS") {
                    installed = true;
                    ClearError();
                }
            }
            m_InstalledHelper = ours;
            if (installed) {
                Notify(kPhoneInstallStep, 502);
                const CString start = u"adb shell am start -n " + CString(kHelperPackage) + u"/" +
                                      CString(kHelperPackage) + u".MainActivity\r\n";
                if (Send(shell, start, ReplyStartActivity, 0) == 1) {
                    Notify(kPhoneInstallStep, 503);
                    // Asks first and sleeps after, so a quick start costs no wait. With 3 polls of
                    // 500 ms, busybox is asked three times with at most 1.5 seconds of sleep, plus
                    // the time of the replies.
                    for (uint32_t poll = 0; poll < m_Config.m_InstallPolls && !m_Cancelled.load(); ++poll) {
                        if (Send(shell, u"adb shell busybox\r\n", ReplyBusybox) == 1) {
                            Notify(kPhoneInstallStep, 504);
                            ok = true;
                            break;
                        }
                        std::unique_lock<std::mutex> hold(m_WakeLock);
                        m_Wake.wait_for(hold, std::chrono::milliseconds(m_Config.m_InstallPollMs),
                                        [this] { return m_Cancelled.load(); });
                    }
                }
            }
            // Also reached when the start failed or the polls ran out. After a cancel the shell is
            // closed and can take no further command.
            if (ours && !m_Cancelled.load())
                Send(shell, u"adb uninstall " + CString(kHelperPackage) + u"\r\n", ReplyUninstall);
        }
    }
    DropShell();
    Notify(kPhoneInstallStep, ok ? 505 : 500);
    return ok ? 1 : 0;
}

int CPhoneEngine::ListPartitions(bool notify) {
    Reset(false);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // Emptied first, so that a failed run leaves no partitions of an earlier phone for
        // ImagePartition to find.
        m_Partitions.Clear();
    }
    const tagTaskProgress progress{u"MobileGetDiskTitle", 7};
    Step(progress, 1);
    if (!InstallBusybox())
        return 0;
    Step(progress, 2);
    bool ok = false;
    std::shared_ptr<IAdbChannel> shell = PrepareShell();
    if (shell) {
        // The shell builds its partition list from the replies, so it is read only after the
        // partition table, the mounts and the free space have each been answered.
        ok = RestartServer(shell, progress, 3, kNoStep) &&
             SendStep(shell, progress, 4, u"adb shell cat /proc/partitions\r\n", ReplyPartitions) &&
             SendStep(shell, progress, 5, u"adb shell mount\r\n", ReplyMounts) &&
             SendStep(shell, progress, 6, u"adb shell df\r\n", ReplyDiskFree);
        if (!ok)
            CopyError(shell);
        if (ok) {
            Step(progress, 7);
            const PhonePartitionList found = shell->GetPartitions();
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Partitions = found;
        }
    }
    DropShell();
    if (notify)
        Notify(ok ? kPhoneListed : kPhoneListFailed, 0);
    return ok ? 1 : 0;
}

// Asks until a folder passes the checks and returns 1, or returns 0 on a cancel, a missing owner
// or a closed dialog. Each refused folder gets its own message and leads back to the question.
int CPhoneEngine::ChooseImageFolder(uint64_t sizeKiB, CString* folder) {
    CString title;
    // The size comes in KiB and is shown in GiB: 3145728 / 1024 / 1024 gives 3.0.
    if (!TryFormatText(&title, GetEngineLangText(u"ChooseImagePath").GetString(),
                       static_cast<double>(sizeKiB) / 1024.0 / 1024.0))
        title.Empty();
    IPhoneOwner* owner = m_Owner.load();
    for (;;) {
        if (m_Cancelled.load() || !owner)
            return 0;
        CString chosen;
        if (!owner->BrowseForFolder(title, &chosen) || chosen.IsEmpty()) {
            Notify(kPhoneNoDevice, 0);
            return 0;
        }
        if (!chosen.EndsWith(CString(u"/")) && !chosen.EndsWith(CString(u"\\")))
            chosen += u'/';
        *folder = chosen;
        CString fileSystem;
        if (!m_Config.m_VolumeFileSystem || !m_Config.m_VolumeFileSystem(chosen, &fileSystem)) {
            owner->ShowPhoneMessage(u"InvalidSpace", kPhoneBoxOk);
            continue;
        }
        // The file size limits are in KiB: 2097152 is 2 GiB for FAT, 4194304 is 4 GiB for FAT32. A
        // partition of 3145728 KiB (3 GiB) is refused on FAT and goes on to the space check on
        // FAT32.
        if (fileSystem == u"FAT" && sizeKiB > 2097152) {
            owner->ShowPhoneMessage(u"InvalidFat16", kPhoneBoxOk);
            continue;
        }
        if (fileSystem == u"FAT32" && sizeKiB > 4194304) {
            owner->ShowPhoneMessage(u"InvalidFat32", kPhoneBoxOk);
            continue;
        }
        uint64_t freeBytes = 0;
        // Compared in whole KiB, and the free space must be larger: 4096000 free bytes are 4000
        // KiB, which takes a partition of 3999 KiB but not one of 4000. A failed query counts as
        // no space.
        if (m_Config.m_FreeBytes && m_Config.m_FreeBytes(chosen, &freeBytes) && freeBytes / 1024 > sizeKiB)
            return 1;
        owner->ShowPhoneMessage(u"DiskNoSpace", kPhoneBoxOk);
    }
}

// Starts the computer's side of a transfer on its own thread and shell, because the task's shell
// is inside the phone at that time and cannot run the receiving line. True means that the thread
// runs, not that data has come.
bool CPhoneEngine::StartReceiver(const CString& target, uint64_t sizeKiB) {
    CString line;
    if (!m_Config.m_Builder.Receive(target, &line))
        return false;
    // m_Receiver is used again for each transfer, so the thread of an earlier one has to end
    // first.
    WaitReceiver();
    std::shared_ptr<IAdbChannel> shell = m_Config.m_MakeShell ? m_Config.m_MakeShell() : nullptr;
    if (!shell)
        return false;
    shell->SetOwner(m_Owner.load());
    shell->SetTransferTarget(target, sizeKiB);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // Made known before the flag is read, in the same order as in PrepareShell, so that a
        // cancel at this moment still closes the shell.
        m_Receiving = shell;
    }
    if (m_Cancelled.load())
        shell->MarkClosing();
    // The thread holds its own reference to the shell and its own copy of the line, as both locals
    // are gone when this method returns.
    return m_Receiver.Start([this, shell, line] {
        if (ChangeFolder(shell))
            shell->SendCommand(line, ReplyReceive, 0);
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_Receiving == shell)
            m_Receiving.reset();
    });
}

void CPhoneEngine::WaitReceiver() {
    // Returns at once when no receiver was started, so it can stand on each clean-up path.
    // Otherwise it waits without limit; a cancel ends the wait by closing the receiving shell.
    if (m_Receiver.IsStarted())
        m_Receiver.Wait(-1);
}

int CPhoneEngine::ImagePartition(bool notify) {
    // DeepScan passes false: it has reset the engine itself and sends its own notes.
    if (notify)
        Reset(false);
    // A copy of the list, which has to outlive entry, since entry points into it.
    const PhonePartitionList partitions = GetPartitions();
    const PhonePartitionEntry* entry = partitions.FindKind(m_SelectedKind);
    if (!entry) {
        if (notify)
            Notify(kPhoneNoDevice, 0);
        return 0;
    }
    CString folder;
    if (!ChooseImageFolder(entry->m_Size, &folder)) {
        if (notify)
            Notify(kPhoneNoDevice, 0);
        return 0;
    }
    static const char16_t* const kImageNames[] = {u"mmcblk0.img", u"mmcblk1.img", u"userdata.img"};
    // Kinds 0 to 2 pick their name by index; another kind falls back to the last: 1 gives
    // mmcblk1.img, 7 gives userdata.img.
    const CString image = folder + kImageNames[entry->m_Kind >= 0 && entry->m_Kind <= 2 ? entry->m_Kind : 2];
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_TransferTarget = image;
        m_ImagePath = image;
    }
    CString listen, receive;
    // The receive line is built here just to learn whether the path can be typed, before the user
    // is asked and the phone is touched. StartReceiver builds its own.
    if (!m_Config.m_Builder.PhoneListen(entry->m_DevicePath, &listen) || !m_Config.m_Builder.Receive(image, &receive)) {
        TraceDebug(u"[Phone] the image command cannot be typed: %s\n", m_Config.m_Builder.GetLastErrorText());
        if (notify)
            Notify(kPhoneNoDevice, 0);
        return 0;
    }
    // Without a yes the existing image stays and counts as the result, so DeepScan goes on with
    // that file. With no owner to ask, the transfer goes ahead.
    if (FileExists(image) && m_Owner.load() &&
        m_Owner.load()->ShowPhoneMessage(u"FileExist", kPhoneBoxYesNo) != kPhoneAnswerYes) {
        if (notify)
            Notify(kPhoneImageDone, reinterpret_cast<intptr_t>(image.GetString()));
        return 1;
    }
    int result = 0;
    const tagTaskProgress quiet;
    std::shared_ptr<IAdbChannel> shell = PrepareShell();
    // The forward has to follow the restart, because the adb server holds the forwarded ports and
    // loses them when it is killed.
    if (shell && RestartServer(shell, quiet, kNoStep, kNoStep) &&
        SendKeepingError(shell, quiet, kNoStep, u"adb forward tcp:52330 tcp:52330\r\n", ReplyForward) &&
        EnterRoot(shell, quiet, kNoStep, kNoStep)) {
        result = TransferFile(shell, quiet, kNoStep, kNoStep, listen, image, entry->m_Size) ? 1 : 0;
        // The result is not looked at: the transfer has been decided, and the shell is dropped
        // next.
        LeaveRoot(shell, quiet, kNoStep, kNoStep, kNoStep);
    }
    DropShell();
    WaitReceiver();
    if (notify)
        Notify(kPhoneImageDone, reinterpret_cast<intptr_t>(image.GetString()));
    return result;
}

// Types the folder's path as a command on the phone and judges by the reply whether it is there.
// It uses a shell of its own and drops it, so the copy that follows starts with a new one.
bool CPhoneEngine::HasSdcard() {
    std::shared_ptr<IAdbChannel> shell = m_Config.m_MakeShell ? m_Config.m_MakeShell() : nullptr;
    if (!shell)
        return false;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Shell = shell; // so that a cancel reaches it
    }
    if (m_Cancelled.load())
        shell->MarkClosing();
    const bool ok = ChangeFolder(shell) && shell->SendCommand(u"adb shell /mnt/sdcard\r\n", ReplySdcard) == 1;
    DropShell();
    return ok;
}

// Tries to open the file about once a millisecond, with no time limit: only a cancel gives false.
// Callers come here only after the transfer itself was confirmed.
bool CPhoneEngine::WaitUntilReadable(const CString& path) {
    while (!m_Cancelled.load()) {
        CRawFile file;
        if (file.Open(path) == 0)
            return true;
        std::unique_lock<std::mutex> hold(m_WakeLock);
        m_Wake.wait_for(hold, std::chrono::milliseconds(1), [this] { return m_Cancelled.load(); });
    }
    return false;
}

// Copies the database as root to the shared storage, leaves both phone shells, pulls the file to
// the work folder and removes it from the phone. *localPath is set before the first command, so
// that the caller can delete a partial copy after a failure.
int CPhoneEngine::CopyDatabaseViaSdcard(int32_t kind, CString* localPath) {
    ClearError();
    tagDatabaseFiles files;
    if (!DatabaseFilesOf(kind, &files))
        return 0;
    *localPath = JoinFolder(m_Config.m_WorkFolder, CString(files.copyName));
    // A copy left by an earlier run would satisfy WaitUntilReadable in place of the new one.
    DeleteFileAt(*localPath);
    const tagTaskProgress progress{u"MobileCopyTitle", 12};
    CString cat, pull, remove;
    // The three lines are built before the first is sent, so a copy is not put on the shared
    // storage when its removal could not be typed.
    if (!m_Config.m_Builder.CopyToCard(files.phonePath, kSdcard, files.copyName, &cat) ||
        !m_Config.m_Builder.Pull(kSdcard, files.copyName, *localPath, &pull) ||
        !m_Config.m_Builder.Remove(kSdcard, files.copyName, &remove)) {
        TraceDebug(u"[Phone] the copy commands cannot be typed: %s\n", m_Config.m_Builder.GetLastErrorText());
        Step(progress, 12);
        return 0;
    }
    bool ok = false;
    bool onCard = false;
    std::shared_ptr<IAdbChannel> shell = PrepareShell();
    if (shell) {
        ok = RestartServer(shell, progress, 1, kNoStep) && EnterRoot(shell, progress, 2, 3) &&
             SendKeepingError(shell, progress, 4, cat, ReplyCopyToCard, 0);
        // Remembers that a removal is owed, since ok may still turn false during the pull.
        onCard = ok;
        if (ok) {
            Step(progress, 5);
            // After an exit that is not confirmed it is unclear which shell would read the next
            // line. The pull belongs to the computer's prompt, so the shell is given up and a new
            // one is made below.
            if (shell->Exit(ReplyLeaveRoot) != 1) {
                DropShell();
                shell.reset();
            }
            Step(progress, 6);
            if (shell && shell->Exit(ReplyLeaveShell) != 1) {
                DropShell();
                shell.reset();
            }
            Step(progress, 7);
            if (!shell) {
                shell = PrepareShell();
                Step(progress, 8);
                ok = shell && RestartServer(shell, progress, kNoStep, kNoStep);
            }
            Step(progress, 9);
            if (ok)
                ok = SendKeepingError(shell, progress, kNoStep, pull, ReplyPull, 0);
        }
    }
    if (onCard) {
        // The copy on the shared storage is readable by every application: it goes on every path,
        // a failed pull included (on a fresh shell when the first one is gone).
        if (!shell || m_Cancelled.load()) {
            DropShell();
            shell = m_Cancelled.load() ? nullptr : PrepareShell();
        }
        Step(progress, 10);
        const bool removed = shell && Send(shell, remove, ReplyRemove) == 1;
        if (removed)
            Step(progress, 11);
        // A copy that was not confirmed as removed fails the task, even after a good pull.
        ok = ok && removed;
    }
    if (ok)
        ok = WaitUntilReadable(*localPath);
    Step(progress, 12);
    DropShell();
    return ok ? 1 : 0;
}

// Streams the database straight to the work folder with nothing stored on the phone. The steps
// begin at 3 because ScanDatabase has shown 1 and 2 around the busybox check.
int CPhoneEngine::CopyDatabaseViaNc(int32_t kind, CString* localPath) {
    ClearError();
    tagDatabaseFiles files;
    if (!DatabaseFilesOf(kind, &files))
        return 0;
    *localPath = JoinFolder(m_Config.m_WorkFolder, CString(files.copyName));
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_TransferTarget = *localPath;
    }
    DeleteFileAt(*localPath);
    const tagTaskProgress progress{u"MobileCopyTitle", 12};
    CString listen;
    if (!m_Config.m_Builder.PhoneListen(files.phonePath, &listen))
        return 0;
    int result = 0;
    std::shared_ptr<IAdbChannel> shell = PrepareShell();
    if (shell && RestartServer(shell, progress, 3, 4) &&
        SendKeepingError(shell, progress, 5, u"adb forward tcp:52330 tcp:52330\r\n", ReplyForward) &&
        EnterRoot(shell, progress, 6, 7)) {
        // The database's size is not known here, so 0 is passed where ImagePartition gives the
        // partition's size.
        result = TransferFile(shell, progress, 8, 9, listen, *localPath, 0) ? 1 : 0;
        LeaveRoot(shell, progress, 10, 11, 12);
    }
    DropShell();
    WaitReceiver();
    if (result == 1) {
        result = WaitUntilReadable(*localPath) ? 1 : 0;
        uint64_t size = 0;
        CRawFile file;
        if (file.Open(*localPath) == 0 && file.GetSize(&size) == 0)
            TraceDebug(u"size=%d", static_cast<int32_t>(size));
    }
    return result;
}

int CPhoneEngine::ScanDatabase() {
    if (!m_Schema || !m_Scanner)
        return 0;
    Reset(false);
    const int32_t kind = m_DatabaseKind.load();
    CString local;
    int copied = 0;
    CreateFolders(m_Config.m_WorkFolder);
    // The way over the shared storage needs no busybox, so the helper is looked for only when that
    // folder is missing.
    if (HasSdcard()) {
        copied = CopyDatabaseViaSdcard(kind, &local);
    } else {
        Step(1, 12, u"MobileCopyTitle");
        if (!InstallBusybox())
            return 0;
        Step(2, 12, u"MobileCopyTitle");
        copied = CopyDatabaseViaNc(kind, &local);
    }
    // A failed copy is 101, just below the scan's own codes 102 to 105, so the owner can tell the
    // steps apart.
    int32_t error = copied ? 0 : 101;
    if (error == 0)
        error = ScanPhoneDatabaseFile(m_Schema.get(), m_Scanner.get(), kind, local, &m_PhoneMimetypeId,
                                      &m_NameMimetypeId, false);
    // A scan that ends early does not close the file itself, so it is closed here before the copy
    // is deleted.
    m_Scanner->CloseFile();
    // The working copy holds the user's messages: it does not outlive the task.
    if (!local.IsEmpty())
        DeleteFileAt(local);
    if (error == 0)
        Notify(kPhoneScanDone, 0);
    else
        Notify(kPhoneScanFailed, error);
    return error == 0 ? 1 : 0;
}

// Lists the partitions, images the data partition, hands the image to the owner and waits while
// files are carved out of it, then scans each carved file that has the wanted table. Error 201
// means that the listing failed, 202 the image.
int CPhoneEngine::DeepScan() {
    if (!m_Schema || !m_Scanner)
        return 0;
    Reset(false);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_CarvedFiles.clear();
    }
    m_Phase = 2;
    int32_t error = 0;
    if (!ListPartitions(false)) {
        Notify(kPhoneScanFailed, 201);
        return 0;
    }
    // Kind 2 is the entry whose image ImagePartition names userdata.img.
    m_SelectedKind = 2;
    m_Phase = 2;
    if (!ImagePartition(false)) {
        Notify(kPhoneScanFailed, 202);
        return 0;
    }
    CString image;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        image = m_ImagePath;
    }
    Notify(kPhoneImageReady, reinterpret_cast<intptr_t>(image.GetString()));
    // The carving runs outside this method, which waits for m_CarvingDone. The timed wait finds
    // the mark even if nobody notifies, and a cancel ends the task here without a note.
    while (!m_CarvingDone.load()) {
        if (m_Cancelled.load())
            return 0;
        std::unique_lock<std::mutex> hold(m_WakeLock);
        m_Wake.wait_for(hold, std::chrono::milliseconds(1));
    }
    m_Phase = 4;
    Notify(kPhoneCarvingDone, 0);
    std::vector<CString> files;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // Copied, so that m_Lock is free during the scans and the notes below.
        files = m_CarvedFiles;
    }
    const int32_t kind = m_DatabaseKind.load();
    for (const CString& path : files) {
        if (m_Cancelled.load())
            break;
        // A carved file can be some other application's database. Without the wanted table it is
        // deleted before the scanner opens it.
        if (!HasTable(kind, path)) {
            DeleteFileAt(path); // one of this run's carved files, of no use
            continue;
        }
        Notify(kPhoneScanningFile, reinterpret_cast<intptr_t>(path.GetString()));
        // The last argument keeps the rows of the files before, so the result grows from file to
        // file; the Reset at the start of the task emptied it.
        const int32_t result =
            ScanPhoneDatabaseFile(m_Schema.get(), m_Scanner.get(), kind, path, &m_PhoneMimetypeId, &m_NameMimetypeId, true);
        if (result != 0) {
            // A file that cannot be read is skipped; only a failed mimetype question is reported.
            if (kind == kDatabaseContacts && result == DatabaseScanErrorsOf(kind).mimetype)
                error = result;
            continue;
        }
        error = 0;
        // The same record can sit in more than one carved file, so the rows are compared again
        // after each one.
        m_Scanner->DedupeRows();
        m_Scanner->CloseFile();
    }
    if (error == 0)
        Notify(kPhoneScanDone, 0);
    else
        Notify(kPhoneScanFailed, error);
    return error == 0 ? 1 : 0;
}

int CPhoneEngine::Export() {
    std::vector<tagPhoneExportHeader> headers;
    std::vector<tagPhoneExportCell> cells;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        headers.swap(m_ExportHeaders);
        cells.swap(m_ExportCells);
    }
    // Declared outside the library's block, because the failure note reads it after the library
    // object is gone.
    char16_t buffer[260] = {};
    int result = 0;
    {
        CLibrary library;
        if (library.Load(JoinFolder(m_Config.m_ProgramFolder, CString(u"ExportExcel.dll"))) == 0) {
            if (auto proc = library.ResolveAs<ExportExcelProc>("ExportExcel")) {
                std::vector<CString> texts;
                // Reserved in full, because c keeps pointers into these strings. If the vector had
                // to grow, the strings would move and the earlier pointers could dangle.
                texts.reserve(cells.size());
                std::vector<tagExportHeader> h;
                for (const tagPhoneExportHeader& x : headers)
                    h.push_back({x.m_Count, x.m_Index, x.m_Width, x.m_Text.GetString()});
                std::vector<tagExportCell> c;
                for (const tagPhoneExportCell& x : cells) {
                    texts.push_back(AsSpreadsheetText(x.m_Text));
                    c.push_back({x.m_RowCount, x.m_Row, x.m_Column, texts.back().GetString()});
                }
                const tagExportHeaderList hl{static_cast<int32_t>(h.size()), h.data()};
                const tagExportCellList cl{static_cast<int32_t>(c.size()), c.data()};
                result = proc(&hl, &cl, buffer);
            }
        }
    }
    // Reached when the library or its function is missing as well as when the export itself fails.
    // The user is then offered the text file.
    if (result != 1 && m_Owner.load() &&
        m_Owner.load()->ShowPhoneMessage(u"ExportTxt", kPhoneBoxYesNo) == kPhoneAnswerYes)
        result = ExportText(headers, cells);
    // A text file written in place of the spreadsheet counts as done. On failure the owner gets
    // the library's message, valid during the call, or 0 when there is none.
    if (result == 1)
        Notify(kPhoneExportDone, 0);
    else
        Notify(kPhoneExportFailed, buffer[0] ? reinterpret_cast<intptr_t>(buffer) : 0);
    return result;
}

int CPhoneEngine::ExportText(const std::vector<tagPhoneExportHeader>& headers,
                             const std::vector<tagPhoneExportCell>& cells) {
    IPhoneOwner* owner = m_Owner.load();
    CString path;
    if (!owner || !owner->ChooseExportFile(&path))
        return 0;
    // Tested before headers.front() is used and before the file is created, so that no empty file
    // is left.
    if (headers.empty())
        return 0;
    COutputFile out;
    if (out.Create(path) != 0)
        return 0;
    // UTF-8 with its mark, so that the Chinese texts read back on any system.
    std::string bytes = "\xEF\xBB\xBF";
    // The first header's count is taken as the number of cells in a row. The cells have to come
    // row by row, since a line ends after the cell of the last column: with 3 columns, after
    // column 2.
    const int32_t columns = headers.front().m_Count;
    for (size_t i = 0; i < cells.size(); ++i) {
        const tagPhoneExportCell& cell = cells[i];
        const int width = cell.m_Column == 0 ? 10 : 20;
        CString text = cell.m_Text;
        // Pads to 11 characters in the first column and 21 in the others: "Ann" in column 0 gets 8
        // spaces. Longer text is kept whole.
        while (text.GetLength() < width + 1)
            text += u' ';
        bytes += text.ToUtf8();
        if (columns > 0 && cell.m_Column == columns - 1)
            bytes += "\r\n";
    }
    if (out.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0) {
        out.Close();
        return 0;
    }
    // A failed close counts as a failed export, so 1 means that both the write and the close went
    // through.
    return out.Close() == 0 ? 1 : 0;
}
