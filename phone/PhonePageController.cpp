// The phone page controller's handlers, notifications, result lists and carving.
#include "phone/PhonePageController.h"

#include "engine/EngineTexts.h"
#include "phone/PhoneCarving.h"
#include "phone/PhonePageNames.h"
#include "phone/PhoneRowText.h"
#include "platform/Format.h"
#include "platform/System.h"

namespace {

CString Lang(const char16_t* key) { return GetEngineLangText(key); }

// The pattern comes from the language texts, so its placeholders may not fit the arguments; a
// failed formatting then gives an empty string.
template <class... A> CString LangFormat(const char16_t* key, const A&... args) {
    CString text;
    return TryFormatText(&text, GetEngineLangText(key).GetString(), args...) ? text : CString();
}

} // namespace

// m_Config must take its copy before config is moved into the engine. Members are initialised in
// the order of their declaration, so m_Config has to be declared ahead of m_Engine.
CPhonePageController::CPhonePageController(IPhonePageView* view, tagPhoneEngineConfig config)
    : m_View(view), m_Config(config), m_Engine(std::make_unique<CPhoneEngine>(std::move(config))) {}

CPhonePageController::~CPhonePageController() {
    // The engine's threads call back into this object until they have ended.
    m_Engine->Cancel();
    // The carving thread holds a bare pointer to the engine, so it has to end before the reset
    // below. The Cancel above shortens this wait, because the carving's progress callback checks
    // IsCancelled.
    WaitCarving();
    m_Engine->StopWorker();
    m_Engine.reset();
}

// Tells the user about the running task itself, so a caller only has to return. It uses both
// pointers unchecked and therefore stands last in the handlers' conditions.
bool CPhonePageController::Busy() {
    if (m_Engine->GetTaskCode() == kPhoneTaskIdle)
        return false;
    m_View->ShowMessage(u"OrderNoEnd", kPhoneBoxOk);
    return true;
}

const char16_t* CPhonePageController::ListOfKind(int32_t kind) const {
    switch (kind) {
    case kDatabaseSms:
        return kPhoneListSms;
    case kDatabaseContacts:
        return kPhoneListContact;
    case kDatabaseCalls:
        return kPhoneListCall;
    default:
        return nullptr;
    }
}

void CPhonePageController::OnConnect() {
    if (!m_View || !m_Engine || Busy())
        return;
    m_View->SelectPage(kPagePhoneConnecting);
    m_View->SetBackground(kPhoneLabelConnectPrompt, u"mobile-connect-bg.png");
    m_View->SetProgress(kPhoneProgressConnect, 0);
    m_View->SetText(kPhoneLabelConnectTitle, Lang(u"MobileConnectTitle"));
    m_View->SetText(kPhoneLabelDownloadTitle, Lang(u"MobileCloseOther"));
    for (const char16_t* b :
         {kPhoneBtnConnectGuide, kPhoneBtnReconnect, kPhoneBtnDownloadRoot, kPhoneBtnDownloadDriver})
        m_View->SetVisible(b, false);
    m_View->SetVisible(kPhoneBtnPauseConnect, true);
    m_Engine->StartConnect(this);
}

void CPhonePageController::OnListPartitions() {
    if (!m_View || !m_Engine || Busy())
        return;
    m_View->SelectPage(kPagePhoneImaging);
    m_View->SetText(kPhoneLabelImageTitle, Lang(u"MobileGetDiskTitle"));
    m_View->SetProgress(kPhoneProgressImage, 0);
    m_Engine->StartListPartitions(this);
}

void CPhonePageController::OnImagePartition() {
    if (!m_View || !m_Engine || Busy())
        return;
    PhonePartitionEntry entry;
    if (!m_View->GetSelectedDisk(&entry)) {
        m_View->ShowMessage(u"SelectDisk", kPhoneBoxOk);
        return;
    }
    m_View->SelectPage(kPagePhoneImaging);
    m_View->SetText(kPhoneLabelImageTitle, Lang(u"MobileGetImageTitle"));
    m_View->SetProgress(kPhoneProgressImage, 0);
    m_Engine->StartImagePartition(this, entry.m_Kind);
}

void CPhonePageController::OnScanDatabase(int32_t databaseKind) {
    if (!m_View || !m_Engine || Busy())
        return;
    m_View->SelectPage(kPagePhoneScanning);
    m_View->SetText(kPhoneLabelScanTitle, Lang(u"MobileCopyTitle"));
    m_View->SetProgress(kPhoneProgressScan, 0);
    m_View->SetChecked(kPhoneCheckShowDelete, false);
    m_View->SetVisible(kPhoneLabelDepthScan, false);
    m_Engine->StartScanDatabase(this, databaseKind);
}

void CPhonePageController::OnDeepScan() {
    if (!m_View || !m_Engine || Busy())
        return;
    if (m_View->ShowMessage(u"DoDepthScan", kPhoneBoxYesNo) != kPhoneAnswerYes)
        return;
    m_View->SelectPage(kPagePhoneImaging);
    m_View->SetText(kPhoneLabelImageTitle, Lang(u"MobileGetImageTitle"));
    m_View->SetProgress(kPhoneProgressImage, 0);
    m_Engine->StartDeepScan(this, m_Engine->GetDatabaseKind());
}

void CPhonePageController::OnCancel() {
    if (m_Engine)
        m_Engine->Cancel();
}

// State 1 is connected and 2 is failed; any other value, also that of a missing engine, counts as
// still connecting. Both negative answers show their message here.
bool CPhonePageController::IsConnected() {
    switch (m_Engine ? m_Engine->GetConnectState() : 0) {
    case 1:
        return true;
    case 2:
        m_View->ShowMessage(u"MobileNoConnect", kPhoneBoxOk);
        return false;
    default:
        m_View->ShowMessage(u"MobileConnecting", kPhoneBoxOk);
        return false;
    }
}

void CPhonePageController::OnPhoneNotify(int32_t code, intptr_t lParam) {
    if (!m_View || !m_Engine)
        return;
    switch (code) {
    case kPhoneConnected:
        m_View->SelectPage(kPagePhoneConnected);
        break;
    case kPhoneConnectFailed: {
        const CString error = lParam ? CString(reinterpret_cast<const char16_t*>(lParam)) : CString();
        const bool noRoot = error.CompareNoCase(CString(u"su: not found")) == 0;
        m_View->SetBackground(kPhoneLabelConnectPrompt,
                              noRoot ? u"mobile-connect-root.png" : u"mobile-connect-bg.png");
        m_View->SetText(kPhoneLabelConnectTitle, Lang(noRoot ? u"MobileNoRoot" : u"MobileNoConnect"));
        m_View->SetText(kPhoneLabelDownloadTitle,
                        noRoot ? LangFormat(u"MobileDownloadRool", m_View->GetRootToolName())
                               : LangFormat(u"MobileDownloadDrive", m_View->GetMobileHelperName()));
        m_View->SetVisible(kPhoneBtnDownloadRoot, noRoot);
        m_View->SetVisible(kPhoneBtnDownloadDriver, !noRoot);
        m_View->SetVisible(kPhoneBtnConnectGuide, true);
        m_View->SetVisible(kPhoneBtnReconnect, true);
        m_View->SetVisible(kPhoneBtnPauseConnect, false);
        // The steps that got through mean nothing once the attempt has failed.
        m_View->SetProgress(kPhoneProgressConnect, 0);
        break;
    }
    case kPhoneInstallStep: {
        const int32_t step = static_cast<int32_t>(lParam % 100), steps = static_cast<int32_t>(lParam / 100);
        if (step == 1)
            m_View->SelectPage(kPagePhoneInstalling);
        if (step >= 1) {
            m_View->SetText(kPhoneLabelImageCheckTitle, Lang(step == 1 ? u"InstallTool" : u"InstallBusybox"));
            m_View->SetProgress(kPhoneProgressImageCheck, steps > 0 ? step * 1000 / steps : 0);
        }
        if (step == 0) {
            m_View->SelectPage(kPagePhoneConnected);
        } else if (step == 5) {
            const int32_t task = m_Engine->GetTaskCode();
            m_View->SelectPage(task == kPhoneTaskListPartitions || task == kPhoneTaskImagePartition ||
                                       task == kPhoneTaskDeepScan
                                   ? kPagePhoneImaging
                               : task == kPhoneTaskScanDatabase ? kPagePhoneScanning
                                                                : kPagePhoneConnected);
        }
        break;
    }
    case kPhoneListed:
    case kPhoneListFailed:
        ShowPartitions();
        break;
    case kPhoneImageDone:
        m_View->StopBusyAnimation();
        m_View->StartPhoneTypeScan(lParam ? CString(reinterpret_cast<const char16_t*>(lParam)) : CString(), false);
        break;
    case kPhoneNoDevice:
        m_View->StopBusyAnimation();
        m_View->SelectPage(kPagePhoneConnected);
        break;
    case kPhoneScanDone:
        m_View->StopBusyAnimation();
        ShowResults();
        break;
    case kPhoneScanFailed:
        m_View->StopBusyAnimation();
        ShowResults();
        m_View->ShowMessage(u"ScanFailed", kPhoneBoxOk, FormatText(u"%d", static_cast<int32_t>(lParam)));
        break;
    case kPhoneFilter:
        FilterResults();
        break;
    case kPhoneExportDone:
        m_View->ShowMessage(u"ExportSuc", kPhoneBoxOk);
        break;
    case kPhoneExportFailed:
        m_View->ShowMessage(u"ExportFailed", kPhoneBoxOk);
        break;
    case kPhoneImageReady:
        m_View->StopBusyAnimation();
        m_View->StartPhoneTypeScan(lParam ? CString(reinterpret_cast<const char16_t*>(lParam)) : CString(), true);
        break;
    case kPhoneCarvingDone:
        m_View->SetText(kPhoneLabelScanTitle, Lang(u"MobileDepthScanTitle"));
        m_View->SetProgress(kPhoneProgressScan, 0);
        break;
    case kPhoneScanningFile:
        m_View->SetVisible(kPhoneLabelDepthScan, true);
        m_View->SetText(kPhoneLabelDepthScan,
                        LangFormat(u"MobileDepthScanInfo",
                                   lParam ? CString(reinterpret_cast<const char16_t*>(lParam)) : CString()));
        break;
    default:
        break;
    }
}

void CPhonePageController::ShowProgress(const PhoneProgressRecord& record) {
    const int32_t value = record.m_Total > 0 ? static_cast<int32_t>(static_cast<float>(record.m_Current) * 1000.0f /
                                                                      static_cast<float>(record.m_Total))
                                             : 0;
    const char16_t* progress = nullptr;
    const char16_t* label = nullptr;
    const int32_t task = m_Engine->GetTaskCode();
    const int32_t phase = m_Engine->GetPhase();
    if (task == kPhoneTaskConnect) {
        progress = kPhoneProgressConnect;
        label = kPhoneLabelConnectTitle;
    } else if (task == kPhoneTaskListPartitions || task == kPhoneTaskImagePartition ||
               (task == kPhoneTaskDeepScan && (phase == 2 || phase == 3))) {
        progress = kPhoneProgressImage;
        label = kPhoneLabelImageTitle;
    } else if (task == kPhoneTaskScanDatabase || (task == kPhoneTaskDeepScan && phase == 4)) {
        progress = kPhoneProgressScan;
        label = kPhoneLabelScanTitle;
    }
    if (!progress)
        return;
    m_View->SetProgress(progress, value);
    m_View->SetText(label, CString(record.m_Text));
}

void CPhonePageController::ShowPartitions() {
    m_View->SelectPage(kPagePhoneDisks);
    m_View->SetVisible(kPhoneListDisk, true);
    m_View->ClearList(kPhoneListDisk);
    const PhonePartitionList list = m_Engine->GetPartitions();
    for (size_t i = 0; i < list.Count(); ++i)
        m_View->AddMobileDiskRow(*list.At(i));
}

void CPhonePageController::ShowResults() {
    m_View->SelectPage(kPagePhoneResults);
    for (const char16_t* list : kPhoneResultLists)
        m_View->SetVisible(list, false);
    const int32_t kind = m_Engine->GetDatabaseKind();
    const char16_t* list = ListOfKind(kind);
    if (!list)
        return;
    m_View->SetVisible(list, true);
    m_View->ClearList(list);
    const PhoneRowList& rows = m_Engine->GetRecordScanner()->GetRows();
    int32_t deleted = 0;
    for (size_t i = 0; i < rows.Count(); ++i) {
        const PhoneRowRecord* row = rows.At(i);
        deleted += row->m_Deleted ? 1 : 0;
        m_View->AddListRow(list, MakeResultCells(kind, *row, static_cast<int32_t>(i + 1)), row);
    }
    m_View->SetText(kPhoneLabelBottomStatus,
                    LangFormat(u"MobileScanStatusInfo", static_cast<int32_t>(rows.Count()), deleted));
}

void CPhonePageController::FilterResults() {
    for (const char16_t* list : kPhoneResultLists)
        m_View->SetVisible(list, false);
    const char16_t* list = ListOfKind(m_Engine->GetDatabaseKind());
    if (!list)
        return;
    m_View->SetVisible(list, true);
    const bool onlyDeleted = m_View->IsChecked(kPhoneCheckShowDelete);
    for (size_t i = 0; i < m_View->GetListRowCount(list); ++i) {
        const PhoneRowRecord* row = m_View->GetListRowTag(list, i);
        m_View->SetListRowVisible(list, i, !onlyDeleted || (row && row->m_Deleted));
    }
}

void CPhonePageController::OnExport() {
    if (!m_View || !m_Engine)
        return;
    const char16_t* list = ListOfKind(m_Engine->GetDatabaseKind());
    if (!list)
        return;
    std::vector<tagPhoneExportHeader> headers;
    const std::vector<tagPhoneListHeader> items = m_View->GetListHeaders(list);
    // Every header repeats the column count beside its own index. The text is cut because the
    // export library accepts at most 259 characters.
    for (size_t i = 0; i < items.size(); ++i)
        headers.push_back({static_cast<int32_t>(items.size()), static_cast<int32_t>(i), items[i].m_Width,
                           items[i].m_Text.GetLength() > 259 ? items[i].m_Text.Left(259) : items[i].m_Text});
    std::vector<tagPhoneExportCell> cells;
    const size_t rows = m_View->GetListRowCount(list);
    // Cells go out row by row, each with the total row count: 2 rows of 3 columns give 6 cells,
    // the last with count 2, row 1 and column 2.
    for (size_t r = 0; r < rows; ++r) {
        const std::vector<CString> texts = m_View->GetListRowCells(list, r);
        for (size_t c = 0; c < texts.size(); ++c)
            cells.push_back({static_cast<int32_t>(rows), static_cast<int32_t>(r), static_cast<int32_t>(c), texts[c]});
    }
    // There is no Busy check above; the engine's refusal, a return of 0, leads to the same
    // message.
    if (!m_Engine->StartExport(this, std::move(headers), std::move(cells)))
        m_View->ShowMessage(u"OrderNoEnd", kPhoneBoxOk);
}

void CPhonePageController::StartCarving(std::vector<tagDeepScanHit> hits, const CString& sourcePath) {
    m_View->SelectPage(kPagePhoneScanning);
    m_View->SetText(kPhoneLabelScanTitle, Lang(u"MobileDepthScanTitle"));
    m_View->SetProgress(kPhoneProgressScan, 0);
    WaitCarving();
    CPhoneEngine* engine = m_Engine.get();
    IPhonePageView* view = m_View;
    const CString folder = m_Config.m_ProgramFolder + PathSeparator() + u"ADBshell";
    const bool started = m_Carving.Start([engine, view, folder, sourcePath, hits = std::move(hits)] {
        CRawFile source;
        std::vector<const tagDeepScanHit*> list;
        for (const tagDeepScanHit& h : hits)
            list.push_back(&h);
        std::atomic<int> stop{0};
        if (source.Open(sourcePath) == 0) {
            const std::vector<CString> files = CarvePhoneDatabases(source, list, folder, &stop, [&](int32_t total, int32_t counter) {
                if (engine->IsCancelled())
                    stop = 1;
                view->PostToUi([view, total, counter] {
                    view->SetText(kPhoneLabelScanTitle, LangFormat(u"MobileDepthRecvFile", total, counter));
                    view->SetProgress(kPhoneProgressScan, total > 0 ? counter * 1000 / total : 0);
                });
            });
            for (const CString& f : files)
                engine->AddCarvedFile(f);
        }
        engine->SetCarvingDone();
    });
    if (!started)
        m_Engine->SetCarvingDone();
}

void CPhonePageController::WaitCarving() {
    if (m_Carving.IsStarted())
        m_Carving.Wait(-1);
}

void CPhonePageController::SendPhoneNotify(int32_t code, intptr_t lParam) {
    m_View->SendToUi([this, code, lParam] { OnPhoneNotify(code, lParam); });
}

void CPhonePageController::PostPhoneProgress(std::unique_ptr<PhoneProgressRecord> record) {
    // A lambda that holds a unique_ptr cannot be copied; the shared pointer makes it copyable and
    // frees the record with the last copy.
    std::shared_ptr<PhoneProgressRecord> shared(record.release());
    m_View->PostToUi([this, shared] { ShowProgress(*shared); });
}

int CPhonePageController::ShowPhoneMessage(const CString& key, uint32_t buttons) {
    // The lambda writes to this local by reference, so the call must be sent and not posted. If it
    // does not run, the answer remains no.
    int answer = kPhoneAnswerNo;
    m_View->SendToUi([&] { answer = m_View->ShowMessage(key, buttons); });
    return answer;
}

bool CPhonePageController::BrowseForFolder(const CString& title, CString* folder) {
    bool chosen = false;
    // Without a browser callback the result is the same as for a closed browser.
    m_View->SendToUi([&] { chosen = m_BrowseForFolder && m_BrowseForFolder(title, folder); });
    return chosen;
}

bool CPhonePageController::ChooseExportFile(CString* path) {
    bool chosen = false;
    m_View->SendToUi([&] { chosen = m_ChooseExportFile && m_ChooseExportFile(path); });
    return chosen;
}
