// The phone engine's task sequences against a scripted phone: what it types, in which order, what it
// tells its owner, and what it leaves behind.
#include "PhoneDbFixtures.h"
#include "ScriptedPhone.h"

#include "engine/EngineTexts.h"
#include "phone/PhoneEngine.h"
#include "platform/FileOps.h"
#include "platform/System.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

/// One engine over a scripted phone, in a temporary program folder with its "ADBshell".
struct CEngineRun {
    // Builds folders, configuration and engine in that order. The callbacks capture this and read
    // the members when they are called, so a test can still set wrapShell or fileSystem after
    // construction, as long as it does so before starting the task that uses them.
    explicit CEngineRun(tagPhoneScenario scenario, const CString& programName = u"prog")
        : phone(std::make_shared<CScriptedPhone>(std::move(scenario))) {
        program = temp.Join(programName);
        work = temp.Join(u"work");
        // CreateFolders returns 0 on success. The folder has to exist before a task runs, since
        // the first command typed changes into it.
        EXPECT_EQ(CreateFolders(program + PathSeparator() + u"ADBshell"), 0u);
        tagPhoneEngineConfig config;
        config.m_ProgramFolder = program;
        config.m_WorkFolder = work;
        config.m_MakeShell = [this] {
            std::shared_ptr<IAdbChannel> shell = phone->MakeShell();
            return wrapShell ? wrapShell(shell) : shell;
        };
        config.m_VolumeFileSystem = [this](const CString&, CString* fs) {
            *fs = fileSystem;
            return true;
        };
        // Reports 1 TiB (2 to the 40th bytes) free, so that disk space is not what decides any of
        // these runs.
        config.m_FreeBytes = [](const CString&, uint64_t* bytes) {
            *bytes = uint64_t(1) << 40;
            return true;
        };
        // No pause between install polls, so the runs that need several polls before busybox
        // answers still end quickly.
        config.m_InstallPollMs = 0;
        engine = std::make_unique<CPhoneEngine>(std::move(config));
    }
    // Ends the engine while the phone, the owner and the callbacks it uses still exist. Its place
    // as the last member gives the same order, so keep it last when adding members.
    ~CEngineRun() { engine.reset(); }
    // A fatal assertion in a helper leaves only the helper: after a timeout of 20 seconds the test
    // is marked failed but goes on with its next line.
    void Finish() { ASSERT_TRUE(engine->WaitIdle(20000)); }
    // Looks for the text anywhere inside a typed command, so a short fragment can match more
    // commands than the one meant.
    bool Typed(const std::string& text) {
        for (const std::string& c : phone->Journal())
            if (c.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Gives the position of the first command holding the text. The value for a missing one,
    // SIZE_MAX, is larger than any position, so an EXPECT_LT with the missing command on its left
    // fails.
    size_t IndexOf(const std::string& text) {
        const std::vector<std::string> j = phone->Journal();
        for (size_t i = 0; i < j.size(); ++i)
            if (j[i].find(text) != std::string::npos)
                return i;
        return SIZE_MAX;
    }
    std::vector<intptr_t> InstallSteps() {
        std::vector<intptr_t> steps;
        for (const auto& n : owner.Notes())
            if (n.code == kPhoneInstallStep)
                steps.push_back(n.value);
        return steps;
    }

    // Declared first and so destroyed last: the folder outlives the engine and everything else
    // that may hold files in it.
    CTempFolder temp;
    CString program, work;
    CString fileSystem = u"NTFS";
    std::shared_ptr<CScriptedPhone> phone;
    /// When set, stands between the engine and each shell the phone makes.
    std::function<std::shared_ptr<IAdbChannel>(std::shared_ptr<IAdbChannel>)> wrapShell;
    CRecordingPhoneOwner owner;
    std::unique_ptr<CPhoneEngine> engine;
};

/// Where a shell's first command waits until the test opens it.
class CGate {
public:
    /// Called by the shell: tells the test it is here, then waits to be let through.
    void Pass() {
        // Both flags share one mutex and one condition variable, so each side notifies all and
        // each wait tests its own flag. m_Open is never set back: once opened, the gate lets later
        // callers straight through, and opening it early is harmless.
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Reached = true;
        m_Changed.notify_all();
        m_Changed.wait(hold, [this] { return m_Open; });
    }
    // Has no timeout; if no shell ever reaches the gate, the test stays here.
    void WaitReached() {
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Changed.wait(hold, [this] { return m_Reached; });
    }
    void Open() {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Open = true;
        m_Changed.notify_all();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Reached = false, m_Open = false;
};

/// A shell whose first command waits at the gate and then fails, as a cancelled shell's does; every
/// other call goes to the shell behind it.
class CGatedShell : public IAdbChannel {
public:
    // The gate is borrowed, not owned, so it must outlive every shell that points to it.
    CGatedShell(std::shared_ptr<IAdbChannel> inner, CGate* gate) : m_Inner(std::move(inner)), m_Gate(gate) {}
    // Leads into the two-argument form so that a first command of either form meets the gate; the
    // third argument is dropped.
    int SendCommand(const CString& command, int32_t state, int32_t) override { return SendCommand(command, state); }
    int SendCommand(const CString& command, int32_t state) override {
        // exchange returns false to exactly one caller, even with several threads, so only one
        // command is held. That command is not passed on, which means the scripted phone never
        // records it.
        if (!m_Used.exchange(true)) {
            m_Gate->Pass();
            return 0;
        }
        return m_Inner->SendCommand(command, state);
    }
    int Exit(int32_t state) override { return m_Inner->Exit(state); }
    void MarkClosing() override { m_Inner->MarkClosing(); }
    bool HasPrompt() const override { return m_Inner->HasPrompt(); }
    CString GetErrorText() const override { return m_Inner->GetErrorText(); }
    PhonePartitionList GetPartitions() const override { return m_Inner->GetPartitions(); }
    void SetOwner(IPhoneOwner* owner) override { m_Inner->SetOwner(owner); }
    void SetTransferTarget(const CString& path, uint64_t sizeKiB) override { m_Inner->SetTransferTarget(path, sizeKiB); }

private:
    std::shared_ptr<IAdbChannel> m_Inner;
    CGate* m_Gate;
    std::atomic<bool> m_Used{false};
};

} // namespace

// Checks the whole conversation of a plain connect, command for command. Any command added to the
// sequence changes both the journal and the number of steps expected here.
TEST(PhoneEngine, ConnectsToARootedPhone) {
    CEngineRun run({});
    ASSERT_EQ(run.engine->StartConnect(&run.owner), 1);
    run.Finish();
    EXPECT_EQ(run.owner.Codes(), std::vector<int32_t>{kPhoneConnected});
    EXPECT_EQ(run.engine->GetConnectState(), 1);
    // su opens a shell inside the phone's shell, hence two exits: the first leaves the root shell,
    // the second the phone's.
    const std::vector<std::string> expected = {
        "cd /d \"" + run.program.ToUtf8() + "/ADBshell\"\r\n", "adb kill-server\r\n", "adb start-server\r\n",
        "adb shell\r\n", "su\r\n", "exit\r\n", "exit\r\n"};
    EXPECT_EQ(run.phone->Journal(), expected);
    // Counts only the records whose total is 7, one for each of the seven commands above.
    int steps = 0;
    for (const PhoneProgressRecord& p : run.owner.Progress())
        steps += p.m_Total == 7 ? 1 : 0;
    EXPECT_EQ(steps, 7);
}

// Each way of failing has to reach the owner with the phone's own words as its text, and has to
// leave the connect state at 2, where a success leaves 1.
TEST(PhoneEngine, ReportsWhyAConnectionFailed) {
    const struct {
        const char* name;
        tagPhoneScenario scenario;
        const char16_t* text;
    } cases[] = {
        {"no root", [] { tagPhoneScenario s; s.rooted = false; return s; }(), u"su: not found"},
        {"no device", [] { tagPhoneScenario s; s.deviceFound = false; return s; }(), u"device not found"},
        {"offline", [] { tagPhoneScenario s; s.offline = true; return s; }(), u"device offline"},
    };
    for (const auto& c : cases) {
        CEngineRun run(c.scenario);
        ASSERT_EQ(run.engine->StartConnect(&run.owner), 1);
        run.Finish();
        const auto notes = run.owner.Notes();
        // Searches for the failure instead of taking the last note, because progress notes stand
        // in the same list.
        const auto failed = std::find_if(notes.begin(), notes.end(), [](const auto& n) { return n.code == kPhoneConnectFailed; });
        ASSERT_NE(failed, notes.end()) << c.name;
        EXPECT_EQ(failed->text, CString(c.text)) << c.name;
        EXPECT_EQ(run.engine->GetConnectState(), 2) << c.name;
    }
    // Runs the first case again for its journal: su fails inside an open phone shell, so the
    // engine still has to type exit to get out of it.
    CEngineRun noRoot(cases[0].scenario);
    ASSERT_EQ(noRoot.engine->StartConnect(&noRoot.owner), 1);
    noRoot.Finish();
    EXPECT_EQ(noRoot.phone->Journal().back(), "exit\r\n"); // the phone shell is left again
}

TEST(PhoneEngine, ListsStorageWithBusyboxPresentOrInstalled) {
    {
        CEngineRun run({});
        ASSERT_EQ(run.engine->StartListPartitions(&run.owner), 1);
        run.Finish();
        // With busybox already on the phone the install steps 501 to 504 are skipped, and only the
        // final 505 is sent.
        EXPECT_EQ(run.InstallSteps(), std::vector<intptr_t>{505});
        EXPECT_FALSE(run.Typed("adb install"));
        EXPECT_EQ(run.owner.Codes().back(), kPhoneListed);
        const PhonePartitionList list = run.engine->GetPartitions();
        ASSERT_EQ(list.Count(), 2u);
        EXPECT_EQ(list.FindKind(2)->m_DevicePath, CString(u"/dev/block/mmcblk0p25"));
        EXPECT_EQ(list.FindKind(2)->m_Size, 3072u);
    }
    // Both replies lead to a usable busybox and the same five steps. They differ at the end: only
    // after Success did this run add the application, so only then does it uninstall it.
    for (const char* reply : {"Success", "INSTALL_FAILED_ALREADY_EXISTS"}) {
        tagPhoneScenario s;
        s.busybox = false;
        s.installReply = reply;
        // Busybox does not answer at once after the install, so the engine has to keep asking
        // before it goes on to the listing.
        s.pollsUntilBusybox = 3;
        CEngineRun run(s);
        ASSERT_EQ(run.engine->StartListPartitions(&run.owner), 1);
        run.Finish();
        EXPECT_EQ(run.InstallSteps(), (std::vector<intptr_t>{501, 502, 503, 504, 505})) << reply;
        EXPECT_EQ(run.owner.Codes().back(), kPhoneListed) << reply;
        // Only what this run installed is removed; the user's own applications never are.
        EXPECT_EQ(run.Typed("adb uninstall com.yoq.recovertool"), std::string(reply) == "Success") << reply;
        EXPECT_FALSE(run.Typed("com.bitcubate")) << reply;
    }
    {
        tagPhoneScenario s;
        s.busybox = false;
        s.installReply = "";
        CEngineRun run(s);
        ASSERT_EQ(run.engine->StartListPartitions(&run.owner), 1);
        run.Finish();
        // A failed install goes from 501 straight to 500 and ends the task there.
        EXPECT_EQ(run.InstallSteps(), (std::vector<intptr_t>{501, 500}));
        EXPECT_EQ(run.owner.Codes().back(), kPhoneInstallStep); // no code 4 or 5 after a failed install
    }
}

// Holds an image transfer open to have a task that is surely running, then checks that a second
// start is refused with 0 and that the engine takes tasks again after the cancel.
TEST(PhoneEngine, RefusesATaskWhileOneRuns) {
    tagPhoneScenario s;
    s.blockTransfer = true;
    s.image.assign(4096, 0x5A);
    CEngineRun run(s);
    // Imaging finds its device in the partitions of an earlier listing, so every imaging test here
    // lists first.
    ASSERT_EQ(run.engine->StartListPartitions(&run.owner), 1);
    run.Finish();
    run.owner.m_Folders = {run.temp.Join(u"images")};
    CreateFolders(run.temp.Join(u"images"));
    ASSERT_EQ(run.engine->StartImagePartition(&run.owner, 2), 1);
    // Waiting for the receiving command proves that the transfer has begun; without it the refusal
    // and the cancel could come before the blocked part.
    ASSERT_TRUE(run.phone->WaitForCommand("nc 127.0.0.1 52330", 10000));
    EXPECT_EQ(run.engine->StartConnect(&run.owner), 0);
    // A cancel during the transfer ends both waits; the image path is still reported.
    run.engine->Cancel();
    run.Finish();
    const auto notes = run.owner.Notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().code, kPhoneImageDone);
    EXPECT_EQ(notes.back().text, run.temp.Join(u"images") + u"/userdata.img");
    // The cancel must not stick to the engine: the next task is accepted and runs.
    EXPECT_EQ(run.engine->StartConnect(&run.owner), 1);
    run.Finish();
}

// A connect cancelled and started again while the first attempt is still winding down: the
// first attempt's end leaves the second one its turn, and the second connects.
TEST(PhoneEngine, AConnectStartedWhileACancelledOneEndsStillRuns) {
    // Declared before the run and so destroyed after it, since the gated shell keeps a pointer to
    // the gate until the engine is gone. The opener below is destroyed before the run, which frees
    // a waiting worker before the engine is ended.
    CGate gate;
    CEngineRun run({});
    struct COpenAtEnd {
        CGate& gate;
        ~COpenAtEnd() { gate.Open(); } // a failed assertion must not leave the worker waiting
    } openAtEnd{gate};
    int made = 0; // the shells are made on the worker alone
    run.wrapShell = [&gate, &made](std::shared_ptr<IAdbChannel> shell) -> std::shared_ptr<IAdbChannel> {
        // Only the first shell is gated, and that is the first attempt's; the second attempt gets
        // its shell unchanged.
        if (made++ != 0)
            return shell;
        return std::make_shared<CGatedShell>(std::move(shell), &gate);
    };
    ASSERT_EQ(run.engine->StartConnect(&run.owner), 1);
    // From here the first attempt is known to be inside its first command, so the cancel hits a
    // running connect and not one still queued.
    gate.WaitReached();
    run.engine->Cancel();
    // Accepted although the first attempt is still held at the gate. Without the cancel a start
    // during a running task returns 0, as RefusesATaskWhileOneRuns shows.
    ASSERT_EQ(run.engine->StartConnect(&run.owner), 1);
    gate.Open();
    run.Finish();
    const std::vector<int32_t> codes = run.owner.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), kPhoneConnected), codes.end());
    // The cancelled connect's end says nothing: the owner hears only the new attempt.
    EXPECT_EQ(std::find(codes.begin(), codes.end(), kPhoneConnectFailed), codes.end());
    EXPECT_EQ(run.engine->GetConnectState(), 1);
    // The second attempt went all the way to asking for root.
    EXPECT_TRUE(run.Typed("su\r\n"));
}

TEST(PhoneEngine, ImagesAPartitionOrKeepsAnExistingImage) {
    tagPhoneScenario s;
    // Three MiB in which neighbouring 4096-byte blocks differ. i * 7 alone repeats every 256 bytes
    // and would make all blocks alike; i / 4096 shifts each by one more, so offset 0 holds 0 and
    // offset 4096 holds 1. A lost or swapped block then shows in the comparison.
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        s.image.push_back(static_cast<uint8_t>(i * 7 + i / 4096));
    CEngineRun run(s);
    const CString folder = run.temp.Join(u"images");
    CreateFolders(folder);
    ASSERT_EQ(run.engine->StartListPartitions(&run.owner), 1);
    run.Finish();
    // The folder browser uses up its answers, so the list is filled again before each imaging task
    // that needs one.
    run.owner.m_Folders = {folder};
    ASSERT_EQ(run.engine->StartImagePartition(&run.owner, 2), 1);
    run.Finish();
    const CString image = folder + u"/userdata.img"; // the chooser ends the folder with "/"
    // Compares every byte, so a changed line ending or a cut-off tail in the transfer would fail
    // here.
    EXPECT_EQ(ReadBytes(image), s.image);
    EXPECT_TRUE(run.Typed("busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=/dev/block/mmcblk0p25\r\n"));
    EXPECT_TRUE(run.Typed("nc 127.0.0.1 52330 > \"" + image.ToUtf8() + "\"\r\n"));
    // The phone's side must be listening before the computer's side connects.
    EXPECT_LT(run.IndexOf("busybox nc -l"), run.IndexOf("nc 127.0.0.1"));

    // Again: the image exists, and the answer No keeps it without a word to the phone.
    const size_t typed = run.phone->Journal().size();
    run.owner.m_Folders = {folder};
    run.owner.m_Answer = kPhoneAnswerNo;
    ASSERT_EQ(run.engine->StartImagePartition(&run.owner, 2), 1);
    run.Finish();
    // An unchanged journal length proves that nothing was typed, whatever the command might have
    // been.
    EXPECT_EQ(run.phone->Journal().size(), typed);
    EXPECT_EQ(run.owner.Messages().back(), CString(u"FileExist"));
    EXPECT_EQ(run.owner.Notes().back().code, kPhoneImageDone);

    // A kind the listing did not find: code 7 only.
    ASSERT_EQ(run.engine->StartImagePartition(&run.owner, 1), 1);
    run.Finish();
    EXPECT_EQ(run.owner.Codes().back(), kPhoneNoDevice);
    EXPECT_EQ(run.phone->Journal().size(), typed);
}

// The folder is refused because of its file system, not for lack of space: a FAT32 file must stay
// below 4 GiB. Only one folder is prepared, so the second time the browser opens it counts as
// closed and the task ends.
TEST(PhoneEngine, AsksAgainForAFolderThatCannotHoldTheImage) {
    tagPhoneScenario s;
    CEngineRun run(s);
    // Takes effect although the engine already exists, because the callback reads the member at
    // each call.
    run.fileSystem = u"FAT32";
    ASSERT_EQ(run.engine->StartListPartitions(&run.owner), 1);
    run.Finish();
    // mmcblk0 is 7.3 GiB: too large for FAT32; the browser opens again and is closed.
    run.owner.m_Folders = {run.temp.Join(u"a")};
    ASSERT_EQ(run.engine->StartImagePartition(&run.owner, 0), 1);
    run.Finish();
    // Exactly one message: the closed browser adds no second one.
    EXPECT_EQ(run.owner.Messages(), std::vector<CString>{u"InvalidFat32"});
    const std::vector<int32_t> codes = run.owner.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kPhoneNoDevice), 2); // the chooser's and the task's
}

TEST(PhoneEngine, RefusesAHostileDeviceAndAProgramFolderTheInterpreterWouldRead) {
    {
        tagPhoneScenario s;
        // In the phone's shell a semicolon starts a new command, so this name placed in the dd
        // command line would run reboot.
        s.dataDevice = "/dev/x;reboot";
        CEngineRun run(s);
        // The scripted phone hands the device over unchecked; the builder still refuses it.
        ASSERT_EQ(run.engine->StartListPartitions(&run.owner), 1);
        run.Finish();
        run.owner.m_Folders = {run.temp.Join(u"img")};
        ASSERT_EQ(run.engine->StartImagePartition(&run.owner, 2), 1);
        run.Finish();
        // Neither the added command nor the transfer command that would have carried it may appear
        // in the journal.
        EXPECT_FALSE(run.Typed("reboot"));
        EXPECT_FALSE(run.Typed("busybox nc"));
    }
    {
        // The Windows command interpreter replaces %PATH% even inside double quotes, so quoting
        // cannot protect this folder name. The connect has to fail before the first command is
        // typed.
        CEngineRun run({}, u"100%PATH%");
        ASSERT_EQ(run.engine->StartConnect(&run.owner), 1);
        run.Finish();
        EXPECT_TRUE(run.phone->Journal().empty());
        EXPECT_EQ(run.owner.Codes(), std::vector<int32_t>{kPhoneConnectFailed});
    }
    {
        // The counterpart: inside double quotes an ampersand is plain text, so this folder is
        // accepted and appears unchanged in the cd command.
        CEngineRun run({}, u"A & B");
        ASSERT_EQ(run.engine->StartConnect(&run.owner), 1);
        run.Finish();
        EXPECT_EQ(run.phone->Journal().front(), "cd /d \"" + run.program.ToUtf8() + "/ADBshell\"\r\n");
        EXPECT_EQ(run.owner.Codes(), std::vector<int32_t>{kPhoneConnected});
    }
}

// Runs the same scan over both ways of fetching the database, through the memory card with adb
// pull and through nc, and expects the same rows from each.
TEST(PhoneEngine, CopiesAndScansADatabaseThroughTheCardOrNc) {
    CTempFolder fixtures;
    const CString db = fixtures.Join(u"mmssms.db");
    // The deleted message stands in the middle on purpose. Cells fill a page from its end, so the
    // last one inserted lies at the start of the content area, where a freed cell may leave no
    // freeblock to find (see CellsAtContentStart).
    ASSERT_TRUE(MakeSmsDatabase(db, {{"10086", 1700000000000, 1, "kept"},
                                     {"10010", 1700000100000, 1, "deleted", true},
                                     {"95588", 1700000200000, 2, "also kept"}}));
    for (bool sdcard : {true, false}) {
        tagPhoneScenario s;
        s.sdcard = sdcard;
        s.database = ReadBytes(db);
        CEngineRun run(s);
        ASSERT_EQ(run.engine->StartScanDatabase(&run.owner, kDatabaseSms), 1);
        run.Finish();
        EXPECT_EQ(run.owner.Codes().back(), kPhoneScanDone) << sdcard;
        // Two live messages and one recovered. The next check shows that the recovered one comes
        // first in the list.
        EXPECT_EQ(run.engine->GetRecordScanner()->GetRows().Count(), 3u) << sdcard;
        EXPECT_EQ(run.engine->GetRecordScanner()->GetRowAt(0)->m_Deleted, true) << sdcard;
        // The working copy went to the user's folder and is gone with the task.
        EXPECT_FALSE(FileExists(run.work + PathSeparator() + u"yoq_s.db")) << sdcard;
        if (sdcard) {
            // The copy on the card may be removed only after it has been pulled.
            EXPECT_LT(run.IndexOf("adb pull"), run.IndexOf("adb shell rm /mnt/sdcard/yoq_s.db"));
            EXPECT_FALSE(run.Typed("adb install"));
        } else {
            EXPECT_TRUE(run.Typed("busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=/data/data/com.android.providers.telephony/databases/mmssms.db"));
        }
    }
}

// The database has been copied to the phone's card before the pull, so a failed pull must not
// leave that copy behind. The failure itself is reported with the value 101.
TEST(PhoneEngine, RemovesTheCardCopyWhenThePullFails) {
    tagPhoneScenario s;
    s.pullFails = true;
    CEngineRun run(s);
    ASSERT_EQ(run.engine->StartScanDatabase(&run.owner, kDatabaseContacts), 1);
    run.Finish();
    const auto notes = run.owner.Notes();
    EXPECT_EQ(notes.back().code, kPhoneScanFailed);
    EXPECT_EQ(notes.back().value, 101);
    EXPECT_TRUE(run.Typed("adb shell rm /mnt/sdcard/yoq_c.db"));
}

TEST(PhoneEngine, ExportsAsTextWhenTheLibraryIsMissing) {
    CEngineRun run({});
    const CString out = run.temp.Join(u"export.txt");
    run.owner.m_ExportPath = out;
    // Yes answers the one question asked, ExportTxt, which offers a text file instead.
    run.owner.m_Answer = kPhoneAnswerYes;
    std::vector<tagPhoneExportHeader> headers = {{3, 0, 40, u"#"}, {3, 1, 80, u"号码"}, {3, 2, 80, u"内容"}};
    std::vector<tagPhoneExportCell> cells = {{1, 0, 0, u"a"}, {1, 0, 1, u"bb"}, {1, 0, 2, u"ccc"}};
    ASSERT_EQ(run.engine->StartExport(&run.owner, headers, cells), 1);
    run.Finish();
    EXPECT_EQ(run.owner.Messages(), std::vector<CString>{u"ExportTxt"});
    EXPECT_EQ(run.owner.Codes().back(), kPhoneExportDone);
    const std::vector<uint8_t> bytes = ReadBytes(out);
    // Each text is padded with spaces to its column: 1 + 10 = 11 characters for width 40, then 2 +
    // 19 and 3 + 18 = 21 for width 80, which fits a quarter of the width plus one. The header
    // texts do not appear in the file. The byte order mark is a separate literal because the a
    // after it would be read as another digit of the hex escape.
    const std::string expected = "\xEF\xBB\xBF" "a" + std::string(10, ' ') + "bb" + std::string(19, ' ') + "ccc" +
                                 std::string(18, ' ') + "\r\n";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    // The same export with the offer declined: it ends as failed.
    run.owner.m_Answer = kPhoneAnswerNo;
    ASSERT_EQ(run.engine->StartExport(&run.owner, headers, cells), 1);
    run.Finish();
    EXPECT_EQ(run.owner.Codes().back(), kPhoneExportFailed);
}

TEST(PhoneEngine, DeepScanReadsOnlyTheDatabasesThisRunCarved) {
    CTempFolder fixtures;
    const CString sms = fixtures.Join(u"sms.db");
    const CString other = fixtures.Join(u"contacts.db");
    // As in the copy test, the deleted message is not the last one written, so its freed cell can
    // be found again.
    ASSERT_TRUE(MakeSmsDatabase(sms, {{"10086", 1700000000000, 1, "kept"},
                                      {"10010", 1700000100000, 1, "gone", true},
                                      {"95588", 1700000200000, 1, "written last"}}));
    ASSERT_TRUE(MakeContactsDatabase(other, {{"Alice", "13800000001"}}, {}));
    tagPhoneScenario s;
    s.image.assign(3 * 1024 * 1024, 0);
    CEngineRun run(s);
    const CString tools = run.program + PathSeparator() + u"ADBshell" + PathSeparator();
    const CString users = tools + u"notes.db"; // the user's own file in the folder
    // This file is a complete database lying next to the carved ones, so only the list of files
    // given to AddCarvedFile keeps the engine from touching it.
    ASSERT_TRUE(WriteBytes(users, ReadBytes(other)));
    const CString first = tools + u"RecvFile000.db", second = tools + u"RecvFile001.db";
    run.owner.m_Folders = {run.temp.Join(u"images")};
    CreateFolders(run.temp.Join(u"images"));
    CPhoneEngine* engine = run.engine.get();
    // Set before the task starts, because the engine's thread calls it without a lock. The engine
    // announces the image and then needs the carved files, so the hook delivers them from inside
    // that notification.
    run.owner.m_OnSend = [&](int32_t code, intptr_t) {
        if (code != kPhoneImageReady)
            return;
        // What the page's carving does once the deep scan of the image has found the databases.
        WriteBytes(first, ReadBytes(sms));
        WriteBytes(second, ReadBytes(other));
        engine->AddCarvedFile(first);
        engine->AddCarvedFile(second);
        // Comes after both files are added, since it tells the engine that the list is complete.
        engine->SetCarvingDone();
    };
    ASSERT_EQ(run.engine->StartDeepScan(&run.owner, kDatabaseSms), 1);
    run.Finish();
    const std::vector<int32_t> codes = run.owner.Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), kPhoneScanDone);
    EXPECT_NE(std::find(codes.begin(), codes.end(), kPhoneCarvingDone), codes.end());
    // Two files were handed over but only one is announced as scanned: the contacts database has
    // no sms table and is dropped before that.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kPhoneScanningFile), 1);
    // All three rows come from the first file: two live messages and the deleted one.
    EXPECT_EQ(run.engine->GetRecordScanner()->GetRows().Count(), 3u);
    EXPECT_TRUE(FileExists(first));   // carved and read: kept
    EXPECT_FALSE(FileExists(second)); // carved, without the table: deleted
    EXPECT_TRUE(FileExists(users));   // not this run's: left alone
}
