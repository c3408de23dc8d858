// The real adb shell (a hidden cmd.exe) and phone engine against the fake adb and nc: connecting,
// listing and imaging storage, copying and scanning a database, exporting, and hostile input that
// must leave no extra command in the fake's journal.
#include "engine/EngineTexts.h"
#include "phone/AdbShell.h"
#include "phone/PhoneEngine.h"
#include "phone/win32/PhoneEngineWin32.h"
#include "phone/win32/ShellProcessWin32.h"
#include "platform/FileOps.h"
#include "support/TestSupport.h"

#include <sqlite3.h>
#include <windows.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

/// Keeps what the engine reports; the dialogs answer as told.
class CWineOwner : public IPhoneOwner {
public:
    // The integer is read as a UTF-16 text pointer for these two codes only, and only when it is
    // not zero. For the other codes the tests see just the code.
    void SendPhoneNotify(int32_t code, intptr_t lParam) override {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Codes.push_back(code);
        if ((code == kPhoneConnectFailed || code == kPhoneImageDone) && lParam)
            m_Texts.push_back(CString(reinterpret_cast<const char16_t*>(lParam)));
    }
    // The owner takes the record over and keeps a copy of its contents; the record itself is freed
    // when the call returns.
    void PostPhoneProgress(std::unique_ptr<PhoneProgressRecord> record) override {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Progress.push_back(*record);
    }
    // Every question is answered with yes, so a job does not stop at a prompt; the key is kept to
    // show what was asked.
    int ShowPhoneMessage(const CString& key, uint32_t) override {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Messages.push_back(key);
        return kPhoneAnswerYes;
    }
    // An empty m_Folder plays a cancelled dialog, so a test that needs a folder has to set it
    // before it starts the job.
    bool BrowseForFolder(const CString&, CString* folder) override {
        if (m_Folder.IsEmpty())
            return false;
        *folder = m_Folder;
        return true;
    }
    bool ChooseExportFile(CString*) override { return false; }

    // Held for every write made by the engine's callbacks. The tests read the lists without it,
    // which is why each of them waits for WaitIdle to succeed first.
    std::mutex m_Lock;
    std::vector<int32_t> m_Codes;
    std::vector<CString> m_Texts;
    std::vector<PhoneProgressRecord> m_Progress;
    std::vector<CString> m_Messages;
    CString m_Folder;
};

std::string Slurp(const CString& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool Write(const CString& path, const std::string& text) {
    return WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

/// A program folder with the fakes in its "ADBshell" and a scenario folder beside it.
class CFakePhone {
public:
    // The program folder's name is a parameter so that a test can put characters that cmd.exe
    // treats specially into the path of the tools. The scenario folder is passed through this
    // process's environment, which child processes inherit, so a second CFakePhone alive at the
    // same time would take over the first one's variable.
    explicit CFakePhone(const CString& programName = u"Dravolin") {
        program = temp.Join(programName);
        tools = program + u"\\ADBshell";
        scenario = temp.Join(u"phone");
        EXPECT_EQ(CreateFolders(tools), 0u);
        EXPECT_EQ(CreateFolders(scenario + u"\\card"), 0u);
        for (const char* name : {"adb.exe", "nc.exe"})
            EXPECT_TRUE(WriteBytes(tools + u"\\" + CString::FromUtf8(name), ReadBytes(BuildPath((std::string("fakes/") + name).c_str()))))
                << name;
        ::SetEnvironmentVariableW(L"DRAVOLIN_FAKE_PHONE", scenario.W());
        // Defaults for a rooted phone with busybox and a card. A test that calls Set later passes
        // the file's whole text, not a single key, so it has to repeat the keys it still needs.
        Set("scenario.txt", "device=found\nrooted=1\nbusybox=1\nsdcard=1\n");
        Set("partitions.txt", "major minor  #blocks  name\n\n 179        0    7634944 mmcblk0\n 179        1      16384 mmcblk0p1\n");
        Set("mount.txt", "rootfs / rootfs ro,relatime 0 0\ntmpfs /dev tmpfs rw,mode=755 0 0\n"
                         "/dev/block/mmcblk0p25 /data ext4 rw,nosuid,nodev 0 0\n/dev/block/mmcblk0p26 /cache ext4 rw 0 0\n");
        Set("df.txt", "Filesystem  Size  Used  Free  Blksize\n/data  3.0M  1.0M  2.0M  4096\n/cache  600.0M  8.0M  592.0M  4096\n");
    }
    void Set(const char* name, const std::string& text) { EXPECT_TRUE(Write(scenario + u"\\" + CString::FromUtf8(name), text)); }
    // Gives the journal one entry per line. A newline at the end of the file adds no empty entry,
    // so the size can be compared with the number of commands.
    std::vector<std::string> Journal() {
        std::vector<std::string> lines;
        std::istringstream in(Slurp(scenario + u"\\journal.txt"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The work folder lies under this test's own temporary folder, so engines of different tests
    // do not meet each other's files.
    std::unique_ptr<CPhoneEngine> MakeEngine() {
        tagPhoneEngineConfig config = MakeWindowsPhoneEngineConfig(program);
        config.m_WorkFolder = temp.Join(u"work");
        config.m_InstallPollMs = 0;
        return std::make_unique<CPhoneEngine>(std::move(config));
    }

    CTempFolder temp;
    CString program, tools, scenario;
};

// Matches any part of a line, so a check for a present command may leave out its remaining
// arguments, and a check for an absent one covers text buried inside a longer command.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(PhoneShellWine, ConnectsAndListsStorageThroughCmd) {
    CFakePhone phone;
    auto engine = phone.MakeEngine();
    CWineOwner owner;
    ASSERT_EQ(engine->StartConnect(&owner), 1);
    ASSERT_TRUE(engine->WaitIdle(60000));
    // The whole list is compared: connecting must send exactly one notification, not merely end
    // with the right one.
    ASSERT_EQ(owner.m_Codes, std::vector<int32_t>{kPhoneConnected});
    // The "phone> " lines were typed inside the phone's shell. There are two exits because su
    // opened a shell within the first: one leaves the root shell, the other leaves adb's.
    const std::vector<std::string> expected = {"adb kill-server", "adb start-server", "adb shell", "phone> su",
                                               "phone> exit", "phone> exit"};
    EXPECT_EQ(phone.Journal(), expected);

    ASSERT_EQ(engine->StartListPartitions(&owner), 1);
    ASSERT_TRUE(engine->WaitIdle(60000));
    EXPECT_EQ(owner.m_Codes.back(), kPhoneListed);
    const PhonePartitionList list = engine->GetPartitions();
    // Of the two entries one is the whole mmcblk0 and the other is /data; neither mmcblk0p1 nor
    // /cache gets an entry of its own.
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.At(0)->m_Size, 7634944u);
    EXPECT_EQ(list.FindKind(2)->m_DevicePath, CString(u"/dev/block/mmcblk0p25"));
    // Sizes are in units of 1024 bytes: df's "3.0M" for /data becomes 3.0 * 1024 = 3072, while the
    // block count of mmcblk0 above is taken as it stands.
    EXPECT_EQ(list.FindKind(2)->m_Size, 3072u);
}

TEST(PhoneShellWine, ReportsARefusedRoot) {
    CFakePhone phone;
    phone.Set("scenario.txt", "device=found\nrooted=0\n");
    auto engine = phone.MakeEngine();
    CWineOwner owner;
    ASSERT_EQ(engine->StartConnect(&owner), 1);
    ASSERT_TRUE(engine->WaitIdle(60000));
    ASSERT_EQ(owner.m_Codes, std::vector<int32_t>{kPhoneConnectFailed});
    // The phone's own reply travels with the failure code as its text, so the user can be shown
    // why root was refused.
    EXPECT_EQ(owner.m_Texts, std::vector<CString>{u"su: not found"});
}

TEST(PhoneShellWine, ImagesAPartitionByteExactWithProgress) {
    CFakePhone phone;
    // Three megabytes, to agree with the 3.0M that df.txt gives for /data and with the total of 3
    // expected in the progress records.
    std::vector<uint8_t> image(3 * 1024 * 1024);
    // Each byte is bits 13 to 20 of the product, so bytes 0, 1 and 2 are 0, 187 and 119.
    // Neighbours differ irregularly, so a lost, repeated or shifted block shows up in the
    // comparison.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    const CString served = phone.temp.Join(u"partition.bin");
    ASSERT_TRUE(WriteBytes(served, image));
    phone.Set("serve.txt", "/dev/block/mmcblk0p25=" + served.ToUtf8() + "\n");
    phone.Set("scenario.txt", "device=found\nrooted=1\nbusybox=1\nserve_delay_ms=60\n");
    const CString folder = phone.temp.Join(u"images");
    ASSERT_EQ(CreateFolders(folder), 0u);
    // The text source is set outside any engine and would outlive this test, so it is put back to
    // nullptr once the job is done. Keys other than the title get an empty text.
    SetEngineLangTextSource([](const CString& key) {
        return key == u"MobileImageTitle" ? CString(u"%.2f GB %d MB") : CString();
    });
    auto engine = phone.MakeEngine();
    CWineOwner owner;
    owner.m_Folder = folder;
    ASSERT_EQ(engine->StartListPartitions(&owner), 1);
    ASSERT_TRUE(engine->WaitIdle(60000));
    // Kind 2 is the /data partition found by the listing just before, which is where the device
    // mmcblk0p25 in the expected command comes from.
    ASSERT_EQ(engine->StartImagePartition(&owner, 2), 1);
    ASSERT_TRUE(engine->WaitIdle(120000));
    SetEngineLangTextSource(nullptr);
    // The engine joins the file name with a forward slash, and the reported text is compared
    // exactly, so a backslash here would fail the test even though Windows opens both forms.
    const CString target = folder + u"/userdata.img";
    EXPECT_EQ(owner.m_Codes.back(), kPhoneImageDone);
    EXPECT_EQ(owner.m_Texts.back(), target);
    EXPECT_EQ(ReadBytes(target) == image, true);
    bool progressed = false;
    for (const PhoneProgressRecord& p : owner.m_Progress)
        progressed = progressed || (p.m_Flag == 0 && p.m_Current >= 1 && p.m_Total == 3);
    EXPECT_TRUE(progressed);
    const auto journal = phone.Journal();
    EXPECT_TRUE(Has(journal, "phone> busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=/dev/block/mmcblk0p25"));
    EXPECT_TRUE(Has(journal, "nc 127.0.0.1 52330"));
}

TEST(PhoneShellWine, CopiesADatabaseThroughTheCardAndThroughNcAndRecoversItsRows) {
    CFakePhone phone;
    const CString db = phone.temp.Join(u"mmssms.db");
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.ToUtf8().c_str(), &handle), SQLITE_OK);
    // With secure_delete off, DELETE only frees the row's space and leaves its bytes in the page.
    // If it were on, SQLite would overwrite them with zeros and there would be nothing of row 2 to
    // recover.
    ASSERT_EQ(sqlite3_exec(handle,
                           "PRAGMA secure_delete=OFF;"
                           "CREATE TABLE sms (_id INTEGER PRIMARY KEY, thread_id INTEGER, address TEXT, date INTEGER, "
                           "type INTEGER, body TEXT);"
                           "INSERT INTO sms VALUES (1, 1, '10086', 1700000000000, 1, 'kept');"
                           "INSERT INTO sms VALUES (2, 1, '10010', 1700000100000, 2, 'deleted on the phone');"
                           "INSERT INTO sms VALUES (3, 1, '95588', 1700000200000, 1, 'the last');"
                           "DELETE FROM sms WHERE _id=2;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the fake serves the file, so that no connection still holds the database while
    // it is copied.
    sqlite3_close(handle);
    phone.Set("serve.txt", "/data/data/com.android.providers.telephony/databases/mmssms.db=" + db.ToUtf8() + "\n");
    // The same database takes both routes: with a card it is copied there, pulled and removed
    // again; without one it comes through nc. The journal is deleted for each pass, so the second
    // cannot pass on commands left by the first.
    for (bool sdcard : {true, false}) {
        phone.Set("scenario.txt", std::string("device=found\nrooted=1\nbusybox=1\nsdcard=") + (sdcard ? "1" : "0") + "\n");
        ::DeleteFileW((phone.scenario + u"\\journal.txt").W());
        auto engine = phone.MakeEngine();
        CWineOwner owner;
        ASSERT_EQ(engine->StartScanDatabase(&owner, 1), 1);
        ASSERT_TRUE(engine->WaitIdle(120000));
        ASSERT_FALSE(owner.m_Codes.empty());
        EXPECT_EQ(owner.m_Codes.back(), kPhoneScanDone) << sdcard;
        const PhoneRowList& rows = engine->GetRecordScanner()->GetRows();
        // Two live rows and the recovered one. The deleted row comes first in the list, although
        // it is second by both _id and date.
        ASSERT_EQ(rows.Count(), 3u) << sdcard;
        EXPECT_TRUE(rows.At(0)->m_Deleted);
        const auto journal = phone.Journal();
        if (sdcard) {
            EXPECT_TRUE(Has(journal, "adb pull /mnt/sdcard/yoq_s.db")) << sdcard;
            EXPECT_TRUE(Has(journal, "adb shell rm /mnt/sdcard/yoq_s.db")) << sdcard;
            EXPECT_FALSE(FileExists(phone.scenario + u"\\card\\yoq_s.db"));
        } else {
            EXPECT_TRUE(Has(journal, "nc 127.0.0.1 52330")) << sdcard;
        }
    }
}

TEST(PhoneShellWine, HostileRepliesAndFoldersAddNoCommand) {
    {
        CFakePhone phone;
        // Pasted into a shell command, the semicolon in this device name would end the command and
        // start reboot as a second one. The listing has to fail instead.
        phone.Set("mount.txt", "tmpfs /dev tmpfs rw 0 0\n/dev/x;reboot /data ext4 rw 0 0\n");
        auto engine = phone.MakeEngine();
        CWineOwner owner;
        ASSERT_EQ(engine->StartListPartitions(&owner), 1);
        ASSERT_TRUE(engine->WaitIdle(60000));
        EXPECT_EQ(owner.m_Codes.back(), kPhoneListFailed);
        for (const std::string& line : phone.Journal())
            EXPECT_EQ(line.find("reboot"), std::string::npos) << line;
    }
    {
        // Unquoted, the interpreter would run the adb between the ampersands, and the fake would journal it.
        CFakePhone phone(u"A&adb shell rm x&B");
        auto engine = phone.MakeEngine();
        CWineOwner owner;
        ASSERT_EQ(engine->StartConnect(&owner), 1);
        ASSERT_TRUE(engine->WaitIdle(60000));
        EXPECT_EQ(owner.m_Codes, std::vector<int32_t>{kPhoneConnected});
        // Six is the length of the plain connection's journal in the first test, so the ampersands
        // in the folder name added nothing.
        EXPECT_EQ(phone.Journal().size(), 6u);
        EXPECT_FALSE(Has(phone.Journal(), "rm x"));
    }
    {
        // cmd.exe expands %PATH% even between quotes, so quoting cannot keep this folder name
        // intact. The connection is expected to fail before a single command reaches the fake.
        CFakePhone phone(u"100%PATH%");
        auto engine = phone.MakeEngine();
        CWineOwner owner;
        ASSERT_EQ(engine->StartConnect(&owner), 1);
        ASSERT_TRUE(engine->WaitIdle(60000));
        EXPECT_EQ(owner.m_Codes, std::vector<int32_t>{kPhoneConnectFailed});
        EXPECT_TRUE(phone.Journal().empty());
    }
}

TEST(PhoneShellWine, ExportsThroughTheLibraryWithFormulasAsText) {
    CFakePhone phone;
    // The export library is loaded from the program folder, so it has to be there before the
    // export starts.
    ASSERT_TRUE(WriteBytes(phone.program + u"\\ExportExcel.dll", ReadBytes(BuildPath("fakes/ExportExcel.dll"))));
    const CString record = phone.temp.Join(u"record.txt");
    ::SetEnvironmentVariableW(L"DRAVOLIN_EXPORT_RECORD", record.W());
    auto engine = phone.MakeEngine();
    CWineOwner owner;
    std::vector<tagPhoneExportHeader> headers = {{2, 0, 40, u"#"}, {2, 1, 200, u"内容"}};
    std::vector<tagPhoneExportCell> cells = {{1, 0, 0, u"1"}, {1, 0, 1, u"=HYPERLINK(\"x\")"}};
    ASSERT_EQ(engine->StartExport(&owner, headers, cells), 1);
    ASSERT_TRUE(engine->WaitIdle(60000));
    EXPECT_EQ(owner.m_Codes, std::vector<int32_t>{kPhoneExportDone});
    // The formula arrives with an apostrophe in front, which makes a spreadsheet show it as text
    // instead of evaluating it; the plain "1" is passed on unchanged.
    EXPECT_EQ(Slurp(record), "header 2 0 40 #\nheader 2 1 200 内容\ncell 1 0 0 1\ncell 1 0 1 '=HYPERLINK(\"x\")\n");
}

TEST(PhoneShellWine, ConvertsOnlyTextThatHasAnExactForm) {
    std::string bytes;
    EXPECT_TRUE(WideToAnsiExact(CString(u"cd /d \"C:\\a b\"\r\n"), &bytes));
    EXPECT_EQ(bytes, "cd /d \"C:\\a b\"\r\n");
    // Windows' best-fit conversion can turn such a character into a plain quote, which would close
    // a quoted path early in a command line, so the conversion has to report failure.
    EXPECT_FALSE(WideToAnsiExact(CString(u"\uFF02"), &bytes)); // a full-width quote has no exact form
}
