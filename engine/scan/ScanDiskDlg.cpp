// CScanDiskDlg: starting, pausing and stopping the scan worker.
#include "engine/scan/ScanDiskDlg.h"

#include "app/EngineTexts.h"
#include "app/WindowMessages.h"
#include "engine/RecoverMode.h"

CScanDiskDlg::CScanDiskDlg(std::shared_ptr<IScanOwner> owner) : m_Owner(std::move(owner)) {
    InstallScanBodies(&m_Bodies);
}

CScanDiskDlg::~CScanDiskDlg() {
    // A worker still running after the bounded wait keeps its own share of the context and is left
    // to end on its own (CThread detaches it); nothing it uses goes with this object.
    WaitThreadEnd();
}

void CScanDiskDlg::SetVolume(const tagScanVolume* volume) {
    m_HasVolume = volume != nullptr;
    m_Volume = volume ? *volume : tagScanVolume();
}

bool CScanDiskDlg::IsSupportedFileSystem() const {
    if (!m_HasVolume)
        return false;
    const CString& fs = m_Volume.m_FileSystemName;
    return fs == u"NTFS" || fs == u"FAT32" || fs == u"FAT" || fs == u"exFAT";
}

void CScanDiskDlg::SetScanBody(EScanBody kind, const CString& fileSystemName, ScanBodyFn body) {
    m_Bodies.Set(kind, fileSystemName, body);
}

bool CScanDiskDlg::StartScan(const CString& startFolder, bool includeSubfolders) {
    if (!m_Owner)
        return false;
    if (!m_HasVolume && g_RecoverMode.load() != kRecoverModeDeepScan) {
        // Posted from the user-interface thread itself, which cannot drain its queue while it
        // retries, so it is posted once.
        (void)m_Owner->PostOwnerMessage(WM_SCAN_FINISHED, 0, 0);
        return false;
    }
    if (!startFolder.IsEmpty() && startFolder.GetLength() != 3)
        m_StartFolder = startFolder;
    m_IncludeSubfolders = includeSubfolders;
    return StartWorker(EWorker::kByMode);
}

bool CScanDiskDlg::StartRecycleScan() {
    if (!m_Owner)
        return false;
    return StartWorker(EWorker::kRecycleBin);
}

bool CScanDiskDlg::StartWorker(EWorker worker) {
    // One worker at a time: one that outlived its wait still uses the engine's volume and owner.
    if (m_Thread.IsRunning())
        return false;
    tagScanSettings settings;
    settings.m_RecoverMode = worker == EWorker::kRecycleBin ? kRecoverModeRecycleBin : g_RecoverMode.load();
    settings.m_HasVolume = m_HasVolume;
    settings.m_Volume = m_Volume;
    settings.m_StartFolder = m_StartFolder;
    settings.m_IncludeSubfolders = m_IncludeSubfolders;
    settings.m_SourceKind = m_SourceKind;
    settings.m_DiskNumber = m_DiskNumber;
    settings.m_ImagePath = m_ImagePath;
    settings.m_SelectedFormats = m_SelectedFormats;
    settings.m_FixedVolumes = m_FixedVolumes;
    settings.m_TypePlugins = m_TypePlugins;
    settings.m_AdvSettings = m_AdvSettings;
    auto scan = std::make_shared<CScanContext>(m_Owner, std::move(settings), m_Bodies, m_ClockMs);
    if (!m_Thread.Start([scan, worker] { RunWorker(scan, worker); }))
        return false;
    m_Context = std::move(scan);
    // The start folder belongs to this scan; the next one walks the whole volume unless told otherwise.
    m_StartFolder.Empty();
    return true;
}

void CScanDiskDlg::RunWorker(const std::shared_ptr<CScanContext>& scan, EWorker worker) {
    const tagScanVolume* volume = scan->GetVolume();
    const CString fs = volume ? volume->m_FileSystemName : CString();
    if (worker == EWorker::kRecycleBin) {
        scan->RunBody(EScanBody::kRecycleBin, CString());
    } else if (scan->GetRecoverMode() == kRecoverModeDeepScan) {
        // The deep scan posts its own last report.
        scan->RunBody(EScanBody::kDeepScan, CString());
        scan->SetStop(true);
        scan->PostFinished(0);
        scan->OnThreadEnd();
        return;
    } else if (scan->GetRecoverMode() == kRecoverModeFormatted) {
        scan->RunBody(EScanBody::kFormatted, fs);
    } else {
        scan->RunBody(EScanBody::kDirectories, fs);
    }
    scan->SetStop(true);
    scan->PostProgress(0, 0, scan->FormatScanningText(scan->GetFoundCount()), false, true);
    scan->PostFinished(0);
    scan->OnThreadEnd();
}

void CScanDiskDlg::Pause() {
    if (m_Context && m_Thread.IsRunning())
        m_Context->Pause();
}

void CScanDiskDlg::Resume() {
    if (m_Context && m_Thread.IsRunning())
        m_Context->Resume();
}

void CScanDiskDlg::SetStopFlag(int flag) {
    if (m_Context)
        m_Context->SetStop(flag != 0);
}

bool CScanDiskDlg::IsStopped() const {
    return !m_Context || m_Context->IsStopped();
}

bool CScanDiskDlg::IsPaused() const {
    return m_Context && m_Context->IsPaused();
}

bool CScanDiskDlg::Stop() {
    if (!m_Context)
        return true;
    m_Context->StopAndWake();
    return m_Thread.Wait(m_UserStopWaitMs);
}

bool CScanDiskDlg::WaitThreadEnd() {
    if (!m_Context)
        return true;
    m_Context->StopAndWake();
    if (!m_Thread.Wait(m_EndWaitMs))
        return false;
    m_LastExaminedCount = m_Context->GetExaminedCount();
    m_LastFoundCount = m_Context->GetFoundCount();
    m_Context.reset();
    return true;
}

void CScanDiskDlg::PostProgress(int32_t done, int32_t total, const CString& text, bool visible, bool post) {
    if (m_Context)
        m_Context->PostProgress(done, total, text, visible, post);
}

CString CScanDiskDlg::FormatScanningText(uint64_t count) const {
    return FormatCountText(GetEngineLangText(u"ScanningFile"), count);
}

uint64_t CScanDiskDlg::GetExaminedCount() const {
    return m_Context ? m_Context->GetExaminedCount() : m_LastExaminedCount;
}

uint64_t CScanDiskDlg::GetFoundCount() const {
    return m_Context ? m_Context->GetFoundCount() : m_LastFoundCount;
}

void CScanDiskDlg::SetWaitBounds(int64_t userStopMs, int64_t endMs) {
    m_UserStopWaitMs = userStopMs;
    m_EndWaitMs = endMs;
}
