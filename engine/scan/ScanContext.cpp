// CScanContext: flags, counters and reports of one scan.
#include "engine/scan/ScanContext.h"

#include "app/EngineTexts.h"
#include "app/WindowMessages.h"
#include "platform/Clock.h"
#include "platform/Format.h"

namespace {

// A receiver that does not drain its queue for this long is not coming back.
constexpr uint64_t kFinishedRetryMs = 60000;
constexpr uint32_t kFinishedRetryStepMs = 10;

} // namespace

CString FormatRemainTime(int64_t elapsedSeconds, int32_t done, int32_t total) {
    if (done == 0 || total == 0)
        return CString();
    const double f = static_cast<double>(done) / static_cast<double>(total);
    double r = static_cast<double>(elapsedSeconds) / f * (1.0 - f);
    // Clamped before the conversion: a tiny fraction done gives times no integer holds, and a count
    // past its total gives a negative one.
    if (!(r > 0))
        r = 0;
    if (r > static_cast<double>(kMaxRemainSeconds))
        r = static_cast<double>(kMaxRemainSeconds);
    const int64_t s = static_cast<int64_t>(r);
    const int hours = static_cast<int>(s / 3600);
    return FormatText(u"%02d:%02d:%02d", hours >= 99 ? 99 : hours, static_cast<int>((s / 60) % 60),
                      static_cast<int>(s % 60));
}

CScanContext::CScanContext(std::shared_ptr<IScanOwner> owner, tagScanSettings settings, CScanBodyTable bodies,
                           std::function<uint64_t()> clockMs)
    : m_Owner(std::move(owner)), m_Settings(std::move(settings)), m_Bodies(std::move(bodies)),
      m_ClockMs(clockMs ? std::move(clockMs) : std::function<uint64_t()>(&GetTickCountMs)),
      m_ScanningFormat(GetEngineLangText(u"ScanningFile")), m_RemainFormat(GetEngineLangText(u"RemainTime")) {
    m_StartMs = m_ClockMs();
}

void CScanContext::SetVolume(const tagScanVolume& volume) {
    m_Settings.m_Volume = volume;
    m_Settings.m_HasVolume = true;
}

bool CScanContext::WaitToContinue() {
    m_PauseEvent.Wait(-1);
    return !m_Stop.load();
}

bool CScanContext::RunBody(EScanBody kind, const CString& fileSystemName) {
    const ScanBodyFn body = m_Bodies.Find(kind, fileSystemName);
    if (!body)
        return false;
    body(*this);
    return true;
}

void CScanContext::AddFoundFile(std::unique_ptr<CFileItem> item) {
    if (!item || !m_Owner)
        return;
    m_Owner->AddFoundFile(std::move(item));
    m_FoundCount.fetch_add(1);
}

void CScanContext::AddDeepScanHit(std::unique_ptr<tagDeepScanHit> hit) {
    if (hit && m_Owner)
        m_Owner->AddDeepScanHit(std::move(hit));
}

void CScanContext::RequestMessageBox(const CString& key, uint32_t icon) {
    if (!m_Owner)
        return;
    tagOwnerMessageBox box;
    box.m_Key = key;
    box.m_Icon = icon;
    m_Owner->RequestMessageBox(box);
}

void CScanContext::RequestErrorBox(const CString& operation, uint32_t errorCode) {
    if (!m_Owner)
        return;
    tagOwnerMessageBox box;
    box.m_Icon = kMessageIconError;
    box.m_ErrorCode = errorCode;
    box.m_Operation = operation;
    m_Owner->RequestMessageBox(box);
}

CString CScanContext::RemainTextLocked(uint64_t now, int32_t done, int32_t total) {
    if (done == 0 || total == 0)
        return CString();
    // The text is recomputed at most once a second; reports in between repeat it.
    if (now > m_LastRemainMs + 1000) {
        // Only running time counts: a paused scan makes no progress, and counting the pause would
        // stretch every estimate after it.
        uint64_t paused = m_PausedMs;
        if (m_PauseStartMs != 0 && now > m_PauseStartMs)
            paused += now - m_PauseStartMs;
        const uint64_t running = now - m_StartMs > paused ? now - m_StartMs - paused : 0;
        const int64_t elapsed = static_cast<int64_t>(running / 1000);
        CString text;
        if (!TryFormatText(&text, m_RemainFormat.GetString(), FormatRemainTime(elapsed, done, total)))
            text = m_RemainFormat;
        m_RemainText = text;
        m_LastRemainMs = now;
    }
    return m_RemainText;
}

void CScanContext::PostProgress(int32_t done, int32_t total, const CString& text, bool visible, bool post) {
    if (!m_Owner)
        return;
    std::lock_guard<std::mutex> hold(m_ProgressLock);
    const uint64_t now = m_ClockMs();
    if (!m_AnyReport)
        m_LastRemainMs = now; // the first report starts the remaining-time clock
    // Hidden reports, sent ones and changes of visibility mark a change of state and always go;
    // a stream of visible reports is thinned here, so a fast walk cannot flood the owner's queue.
    const bool due = !m_AnyReport || now >= m_LastReportMs + kProgressIntervalMs;
    if (visible && post && visible == m_LastVisible && !due)
        return;
    auto record = std::make_unique<tagScanProgress>();
    record->m_Done = done;
    record->m_Total = total;
    record->m_Visible = visible ? 1 : 0;
    record->m_Text = text;
    record->m_RemainText = RemainTextLocked(now, done, total);
    m_AnyReport = true;
    m_LastReportMs = now;
    m_LastVisible = visible;
    // A refused record has been freed by the owner; the report is simply lost, as the next one follows.
    if (post)
        (void)m_Owner->PostScanProgress(std::move(record), 1);
    else
        (void)m_Owner->SendScanProgress(std::move(record), 1);
}

CString FormatCountText(const CString& format, uint64_t count) {
    CString text;
    if (!TryFormatText(&text, format.GetString(), static_cast<int32_t>(static_cast<uint32_t>(count))))
        return format;
    return text;
}

CString CScanContext::FormatScanningText(uint64_t count) const {
    return FormatCountText(m_ScanningFormat, count);
}

void CScanContext::PostFinished(intptr_t lParam) {
    if (!m_Owner)
        return;
    const uint64_t start = GetTickCountMs();
    while (m_Owner->PostOwnerMessage(WM_SCAN_FINISHED, 0, lParam) == EPostResult::kBusy) {
        if (GetTickCountMs() - start > kFinishedRetryMs)
            return;
        SleepMs(kFinishedRetryStepMs);
    }
}

void CScanContext::Pause() {
    {
        std::lock_guard<std::mutex> hold(m_ProgressLock);
        if (m_PauseStartMs == 0)
            m_PauseStartMs = m_ClockMs() | 1; // never 0, which means "not paused"
    }
    m_PauseEvent.Reset();
    m_Paused.store(true);
}

void CScanContext::Resume() {
    {
        std::lock_guard<std::mutex> hold(m_ProgressLock);
        const uint64_t now = m_ClockMs();
        if (m_PauseStartMs != 0 && now > m_PauseStartMs)
            m_PausedMs += now - m_PauseStartMs;
        m_PauseStartMs = 0;
    }
    m_PauseEvent.Set();
    m_Paused.store(false);
}

void CScanContext::StopAndWake() {
    m_Stop.store(true);
    m_PauseEvent.Set();
}

void CScanContext::OnThreadEnd() {
    m_Stop.store(true);
    m_Paused.store(false);
    m_PauseEvent.Set();
}
