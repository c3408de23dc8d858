// The phone page controller against a recorded view: pages, texts and buttons per notification, the
// result lists and their filter, the busy refusal and the carving; and the cell texts of the lists.
#include "PhoneDbFixtures.h"
#include "ScriptedPhone.h"

#include "engine/EngineTexts.h"
#include "phone/PhonePageController.h"
#include "phone/PhoneRowText.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/System.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

/// Language texts that name their key, with the conversions the callers pass.
void UseKeyTexts() {
    // Appends the conversions to the key for keys in the table and returns any other key alone.
    // "MobileScanStatusInfo" becomes "MobileScanStatusInfo %d %d", so a caller that passes 3 and 1
    // shows "MobileScanStatusInfo 3 1" and a test can check key and values in one comparison. A
    // key formatted with arguments needs an entry here, or its values vanish from the text.
    SetEngineLangTextSource([](const CString& key) {
        static const std::map<std::u16string, std::u16string> formats = {
            {u"MobileDownloadRool", u" %s"}, {u"MobileDownloadDrive", u" %s"}, {u"MobileScanStatusInfo", u" %d %d"},
            {u"CallDurationS", u" %d"},      {u"CallDurationM", u" %d %d"},    {u"MobileDepthRecvFile", u" %d %d"},
            {u"MobileDepthScanInfo", u" %s"}};
        const auto it = formats.find(key.Str());
        return key + (it == formats.end() ? CString() : CString(it->second));
    });
}

/// Records what the controller does to the pages; work for the user-interface thread runs at once.
class CRecordedView : public IPhonePageView {
public:
    struct tagRow {
        std::vector<CString> cells;
        const PhoneRowRecord* tag;
        bool visible = true;
    };
    void SelectPage(int32_t page) override { Hold h(m_Lock); m_Pages.push_back(page); }
    void SetText(const char16_t* c, const CString& t) override { Hold h(m_Lock); m_Texts[c] = t; }
    void SetVisible(const char16_t* c, bool v) override { Hold h(m_Lock); m_Visible[c] = v; }
    void SetProgress(const char16_t* c, int32_t v) override {
        // The newest value goes to m_Progress and the whole history to m_ProgressSteps. A bar that
        // rises and is then emptied ends at 0, so only the history shows that it ever moved.
        Hold h(m_Lock);
        m_Progress[c] = v;
        m_ProgressSteps[c].push_back(v);
    }
    void SetBackground(const char16_t* c, const char16_t* i) override { Hold h(m_Lock); m_Backgrounds[c] = i; }
    // Indexing the map creates a missing box as false, so a box that no test has ticked counts as
    // unchecked.
    bool IsChecked(const char16_t* c) override { Hold h(m_Lock); return m_Checked[c]; }
    void SetChecked(const char16_t* c, bool v) override { Hold h(m_Lock); m_Checked[c] = v; }
    void ClearList(const char16_t* l) override { Hold h(m_Lock); m_Lists[l].clear(); }
    void AddListRow(const char16_t* l, const std::vector<CString>& cells, const PhoneRowRecord* row) override {
        Hold h(m_Lock);
        // The row keeps the bare record pointer and starts visible through the member's default.
        // The record has to outlive the row, because GetListRowTag hands the same pointer back.
        m_Lists[l].push_back({cells, row});
    }
    size_t GetListRowCount(const char16_t* l) override { Hold h(m_Lock); return m_Lists[l].size(); }
    // The index is not checked: the caller has to stay below GetListRowCount.
    const PhoneRowRecord* GetListRowTag(const char16_t* l, size_t i) override { Hold h(m_Lock); return m_Lists[l][i].tag; }
    std::vector<CString> GetListRowCells(const char16_t* l, size_t i) override { Hold h(m_Lock); return m_Lists[l][i].cells; }
    void SetListRowVisible(const char16_t* l, size_t i, bool v) override { Hold h(m_Lock); m_Lists[l][i].visible = v; }
    std::vector<tagPhoneListHeader> GetListHeaders(const char16_t*) override { return {{40, u"#"}, {80, u"type"}}; }
    void AddMobileDiskRow(const PhonePartitionEntry& e) override { Hold h(m_Lock); m_Disks.push_back(e); }
    // Reports that no disk is selected and leaves the caller's entry unwritten.
    bool GetSelectedDisk(PhonePartitionEntry*) override { return false; }
    int ShowMessage(const CString& key, uint32_t, const CString& = CString()) override {
        Hold h(m_Lock);
        m_Messages.push_back(key);
        // Every message is answered with No, so a question takes its refusing branch. Only the key
        // is kept for the test; the flags and the detail text are dropped.
        return kPhoneAnswerNo;
    }
    void StopBusyAnimation() override {}
    void StartPhoneTypeScan(const CString& image, bool sqliteOnly) override {
        Hold h(m_Lock);
        m_TypeScans.push_back(image + (sqliteOnly ? u" sqlite" : u" all"));
    }
    CString GetRootToolName() override { return u"RootTool"; }
    CString GetMobileHelperName() override { return u"Helper"; }
    // The work runs on the calling thread before the call returns, and PostToUi does the same.
    // Nothing stays queued, so what a task posted has reached the maps once WaitIdle reports the
    // engine idle.
    void SendToUi(const std::function<void()>& work) override { work(); }
    void PostToUi(std::function<void()> work) override { work(); }

    using Hold = std::lock_guard<std::recursive_mutex>;
    std::recursive_mutex m_Lock;
    std::vector<int32_t> m_Pages;
    std::map<std::u16string, CString> m_Texts;
    std::map<std::u16string, bool> m_Visible, m_Checked;
    std::map<std::u16string, int32_t> m_Progress;
    std::map<std::u16string, std::vector<int32_t>> m_ProgressSteps; ///< every value set, in order
    std::map<std::u16string, std::u16string> m_Backgrounds;
    std::map<std::u16string, std::vector<tagRow>> m_Lists;
    std::vector<PhonePartitionEntry> m_Disks;
    std::vector<CString> m_Messages, m_TypeScans;
};

/// A shell whose every command waits until it is closed: a task that stays running.
class CGateShell : public IAdbChannel {
public:
    int SendCommand(const CString&, int32_t, int32_t) override {
        // Waits on the closed flag rather than on a bare signal, so a command sent after
        // MarkClosing returns at once. The result 0 is also what the scripted shell gives for a
        // failed command.
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Changed.wait(hold, [&] { return m_Closed; });
        return 0;
    }
    int SendCommand(const CString& c, int32_t s) override { return SendCommand(c, s, 0); }
    int Exit(int32_t) override { return 0; }
    void MarkClosing() override {
        std::lock_guard<std::mutex> hold(m_Lock);
        // The flag changes under the mutex of the waiting command, so the wake-up cannot fall
        // between its check and its sleep. It is never cleared: a closed gate shell holds no later
        // command.
        m_Closed = true;
        m_Changed.notify_all();
    }
    bool HasPrompt() const override { return true; }
    CString GetErrorText() const override { return CString(); }
    PhonePartitionList GetPartitions() const override { return {}; }
    void SetOwner(IPhoneOwner*) override {}
    void SetTransferTarget(const CString&, uint64_t) override {}

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Closed = false;
};

struct CControllerRun {
    explicit CControllerRun(std::function<std::shared_ptr<IAdbChannel>()> shells) {
        // The text source is in place before the controller exists, so no text is requested
        // without it.
        UseKeyTexts();
        program = temp.Join(u"prog");
        // The folder is made up front, and 0 is the success result. The carving test later looks
        // for its RecvFile files in this folder.
        EXPECT_EQ(CreateFolders(program + PathSeparator() + u"ADBshell"), 0u);
        tagPhoneEngineConfig config;
        config.m_ProgramFolder = program;
        config.m_WorkFolder = temp.Join(u"work");
        config.m_MakeShell = std::move(shells);
        controller = std::make_unique<CPhonePageController>(&view, std::move(config));
    }
    ~CControllerRun() {
        // The controller goes first, while the text source, the view and the temporary folder
        // still exist. Clearing the source before it would let a last notification ask for a text
        // that has no key behind it.
        controller.reset();
        SetEngineLangTextSource(nullptr);
    }
    CTempFolder temp;
    CString program;
    CRecordedView view;
    // Declared last because it holds the address of the view: members are destroyed in reverse
    // order, so the view outlives it even without the explicit reset.
    std::unique_ptr<CPhonePageController> controller;
};

} // namespace

TEST(PhonePageController, RefusesASecondTaskAndRoutesTheInstallSteps) {
    CControllerRun run([] { return std::make_shared<CGateShell>(); });
    // The gate keeps this connect from finishing, which is what makes the next OnConnect meet a
    // busy engine.
    run.controller->OnConnect();
    EXPECT_EQ(run.view.m_Pages.back(), 13);
    EXPECT_EQ(run.view.m_Backgrounds[u"label_MobileConnectPrompt"], u"mobile-connect-bg.png");
    EXPECT_TRUE(run.view.m_Visible[u"btn_MobilePauseConnect"]);
    run.controller->OnConnect();
    // Comparing the whole vector also proves that the first connect raised no message and that the
    // refusal was told just once.
    EXPECT_EQ(run.view.m_Messages, std::vector<CString>{u"OrderNoEnd"});
    run.controller->OnCancel();
    // The gate opens only through MarkClosing, so becoming idle shows that the cancel reached the
    // blocked shell. The install steps below then start without the connect task.
    ASSERT_TRUE(run.controller->GetEngine()->WaitIdle(10000));

    run.controller->OnPhoneNotify(kPhoneInstallStep, 500);
    EXPECT_EQ(run.view.m_Pages.back(), 14);
    run.controller->OnScanDatabase(kDatabaseSms); // stays running on the gate
    run.controller->OnPhoneNotify(kPhoneInstallStep, 501);
    EXPECT_EQ(run.view.m_Pages.back(), 16);
    EXPECT_EQ(run.view.m_Texts[u"label_MobileImageCheckTitle"], CString(u"InstallTool"));
    EXPECT_EQ(run.view.m_Progress[u"progress_MobileImageCheck"], 200);
    run.controller->OnPhoneNotify(kPhoneInstallStep, 505);
    EXPECT_EQ(run.view.m_Pages.back(), 19);
    // Ends the scan that still waits on the gate, so the run is not torn down around a blocked
    // command.
    run.controller->OnCancel();
}

TEST(PhonePageController, ShowsTheRootVariantOfTheConnectingPage) {
    CControllerRun run([] { return std::make_shared<CGateShell>(); });
    const CString error(u"SU: NOT FOUND");
    // The notification's number carries the address of the error text. The string is a local of
    // the test and therefore stays valid through the call.
    run.controller->OnPhoneNotify(kPhoneConnectFailed, reinterpret_cast<intptr_t>(error.GetString()));
    EXPECT_EQ(run.view.m_Backgrounds[u"label_MobileConnectPrompt"], u"mobile-connect-root.png");
    EXPECT_EQ(run.view.m_Texts[u"label_MobileConnectTitle"], CString(u"MobileNoRoot"));
    // The key's " %s" is filled with the name from GetRootToolName, which shows that the title
    // went through the view and not through a fixed text.
    EXPECT_EQ(run.view.m_Texts[u"label_MobileDownloadTitle"], CString(u"MobileDownloadRool RootTool"));
    EXPECT_TRUE(run.view.m_Visible[u"btn_DownloadRootTool"]);
    EXPECT_FALSE(run.view.m_Visible[u"btn_DownloadDriveTool"]);
    EXPECT_FALSE(run.view.m_Visible[u"btn_MobilePauseConnect"]);
    // A zero stands for a failure without an error text. Sending it after the root failure also
    // shows that the title is set anew and does not keep its root wording.
    run.controller->OnPhoneNotify(kPhoneConnectFailed, 0);
    EXPECT_EQ(run.view.m_Texts[u"label_MobileDownloadTitle"], CString(u"MobileDownloadDrive Helper"));
}

TEST(PhonePageController, AFailedConnectEmptiesItsBarAndTheNextAttemptStartsFromNothing) {
    // A phone without root: the steps up to "su" move the bar, then the connect fails.
    tagPhoneScenario s;
    s.rooted = false;
    auto phone = std::make_shared<CScriptedPhone>(s);
    // The lambda holds the phone by value, so the scripted phone lives as long as the factory that
    // makes shells from it.
    CControllerRun run([phone] { return phone->MakeShell(); });
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The history is emptied for each attempt, so front() is the first value of this attempt
        // and not one left by the previous round.
        run.view.m_ProgressSteps.clear();
        run.controller->OnConnect(); // "btn_MobileReconnect" runs this handler too
        ASSERT_TRUE(run.controller->GetEngine()->WaitIdle(20000));
        EXPECT_TRUE(run.view.m_Visible[u"btn_MobileReconnect"]) << "the connect did not fail";
        const std::vector<int32_t>& bar = run.view.m_ProgressSteps[u"progress_MobileConnect"];
        // Three values are the least that can show the sequence: 0 at the start, a step strictly
        // between 0 and 1000, and 0 again after the failure.
        ASSERT_GE(bar.size(), 3u);
        EXPECT_EQ(bar.front(), 0) << "the attempt began where the last one stopped";
        EXPECT_TRUE(std::any_of(bar.begin(), bar.end(), [](int32_t v) { return v > 0 && v < 1000; }));
        EXPECT_EQ(bar.back(), 0) << "the failed attempt left its bar part-filled";
    }
}

TEST(PhonePageController, FillsAndFiltersTheResultListOfAScan) {
    CTempFolder fixtures;
    const CString db = fixtures.Join(u"mmssms.db");
    ASSERT_TRUE(MakeSmsDatabase(db, {{"10086", 1700000000000, 1, "kept"},
                                     {"10010", 1700000100000, 4, "deleted", true},
                                     {"95588", 1700000200000, 5, "odd type"}}));
    tagPhoneScenario s;
    s.database = ReadBytes(db);
    auto phone = std::make_shared<CScriptedPhone>(s);
    CControllerRun run([phone] { return phone->MakeShell(); });
    run.controller->OnScanDatabase(kDatabaseSms);
    ASSERT_TRUE(run.controller->GetEngine()->WaitIdle(20000));
    EXPECT_EQ(run.view.m_Pages.back(), 20);
    EXPECT_TRUE(run.view.m_Visible[u"listSQLiteSms"]);
    EXPECT_FALSE(run.view.m_Visible[u"listSQLiteCall"]);
    const auto& rows = run.view.m_Lists[u"listSQLiteSms"];
    // The freed message comes first although it was written second, because recovered rows are put
    // at the front. The list therefore reads 10010, 10086, 95588.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells[0], CString(u"1"));
    EXPECT_EQ(rows[0].cells[1], CString(u"SmsOutBox")); // type 4
    EXPECT_EQ(rows[0].cells[2], CString(u"10010"));
    EXPECT_EQ(rows[2].cells[1], CString(u"SmsOthers")); // type 5
    EXPECT_EQ(rows[2].cells[4], CString(u"odd type"));
    // Three rows are listed and one of them is deleted.
    EXPECT_EQ(run.view.m_Texts[u"label_MobileBottomStatus"], CString(u"MobileScanStatusInfo 3 1"));

    run.view.m_Checked[u"check_ShowDelete"] = true;
    // The filter hides rows and removes none: with the box ticked only the deleted row 0 stays
    // visible. That is why clearing the box and filtering again brings row 2 back without another
    // scan.
    run.controller->OnPhoneNotify(kPhoneFilter, 0);
    EXPECT_TRUE(run.view.m_Lists[u"listSQLiteSms"][0].visible);
    EXPECT_FALSE(run.view.m_Lists[u"listSQLiteSms"][1].visible);
    EXPECT_FALSE(run.view.m_Lists[u"listSQLiteSms"][2].visible);
    run.view.m_Checked[u"check_ShowDelete"] = false;
    run.controller->FilterResults();
    EXPECT_TRUE(run.view.m_Lists[u"listSQLiteSms"][2].visible);
}

TEST(PhonePageController, CarvesUntilAHitWithoutStatusAndTellsTheDeepScan) {
    CControllerRun run([] { return std::make_shared<CGateShell>(); });
    const CString image = run.temp.Join(u"userdata.img");
    // The image covers every hit: the last one starts at 2 * 8192 = 16384 and ends at 20480, well
    // inside 65536 bytes. With one fill value, the carved file can be compared with 4096 bytes of
    // 0x42.
    ASSERT_TRUE(WriteBytes(image, std::vector<uint8_t>(64 * 1024, 0x42)));
    std::vector<tagDeepScanHit> hits(3);
    for (size_t i = 0; i < hits.size(); ++i) {
        hits[i].m_Offset = static_cast<int64_t>(i) * 8192;
        hits[i].m_Size = 4096;
        hits[i].m_Status = 1;
    }
    // The statuses are now 1, 0, 1. The first hit is written as RecvFile000.db, the second ends
    // the carving, and the third is not reached although its own status is 1.
    hits[1].m_Status = 0;
    run.controller->StartCarving(hits, image);
    // Carving goes on after StartCarving returns, so the files and the title can be checked only
    // after this wait.
    run.controller->WaitCarving();
    EXPECT_TRUE(run.controller->GetEngine()->IsCarvingDone());
    const CString folder = run.program + PathSeparator() + u"ADBshell" + PathSeparator();
    EXPECT_EQ(ReadBytes(folder + u"RecvFile000.db"), std::vector<uint8_t>(4096, 0x42));
    EXPECT_FALSE(FileExists(folder + u"RecvFile001.db"));
    EXPECT_EQ(run.view.m_Texts[u"label_MobileScanTitle"], CString(u"MobileDepthRecvFile 3 1"));
}

TEST(PhoneRowText, FormatsTypesDatesAndDurations) {
    UseKeyTexts();
    // 75 seconds are 1 * 60 + 15, which gives the minute form. The 59 below is the largest value
    // that still has the seconds form.
    EXPECT_EQ(FormatCallDuration(75), CString(u"CallDurationM 1 15"));
    EXPECT_EQ(FormatCallDuration(59), CString(u"CallDurationS 59"));
    tagLocalTime t;
    ASSERT_TRUE(UtcToLocal(1700000000, &t));
    // The expected text is built from the local time of the same instant, so the test holds in
    // whatever time zone it runs.
    const CString expected = FormatText(u"%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    EXPECT_EQ(FormatEpochText(1700000000123), expected); // the first ten digits are the seconds
    EXPECT_EQ(FormatEpochText(1700000000), expected);

    PhoneRowRecord call(6);
    const int32_t kinds[] = {kValueInt8, kValueText, kValueNull, kValueInt48, kValueInt8, kValueLost};
    // The roles, not the column positions, decide where a value is shown: the type is column 0
    // here but cell 1, after the running number. The last column has no role and gives no cell, so
    // six columns and the number still make six cells.
    const int32_t roles[] = {kRoleCallType, kRoleCallNumber, kRoleCallName, kRoleCallDate, kRoleCallDuration, kRoleNone};
    for (int i = 0; i < 6; ++i) {
        call.m_Columns[static_cast<size_t>(i)].m_Kind = kinds[i];
        call.m_Columns[static_cast<size_t>(i)].m_Role = roles[i];
    }
    call.m_Columns[0].m_Value = 3;
    call.m_Columns[1].m_Text = u"13800000001";
    call.m_Columns[3].m_Value = 1700000000123;
    call.m_Columns[4].m_Value = 75;
    const std::vector<CString> cells = MakeResultCells(kDatabaseCalls, call, 7);
    // The null name yields an empty cell and keeps its place, so the date and the duration do not
    // move to the left.
    const std::vector<CString> want = {u"7", u"CallNoConnect", u"13800000001", u"", expected, u"CallDurationM 1 15"};
    EXPECT_EQ(cells, want);
    call.m_Columns[0].m_Value = 4;
    EXPECT_EQ(MakeResultCells(kDatabaseCalls, call, 7)[1], CString()); // other call types show nothing
    // This test has no CControllerRun to clear the source, so it does so itself and leaves no key
    // texts for later tests.
    SetEngineLangTextSource(nullptr);
}
