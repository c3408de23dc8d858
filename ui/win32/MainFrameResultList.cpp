// CMainFrame's result list: the row and tile views, the thumbnail runs and the header sort.
#include "ui/win32/MainFrame.h"

#include "app/ConfigSetting.h"
#include "app/LangTextCache.h"
#include "app/Trace.h"
#include "app/WindowMessages.h"
#include "app/win32/TestHooks.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/win32/PaintHostWin32.h"
#include "dui/win32/WaitCursor.h"
#include "engine/RecoverMode.h"
#include "platform/Format.h"
#include "platform/System.h"
#include "ui/MainPages.h"
#include "ui/results/FilterKeys.h"

#include <cstdlib>
#include <string>

#include <psapi.h>

using namespace DuiLib;

namespace {

/// The delayed visibility check's one-shot timer (an id of the result list's block, 300 to 329).
constexpr UINT_PTR kThumbCheckTimerId = 317;
/// How long the close and the clearing of the list wait for a worker in a plug-in or a slow read.
constexpr int64_t kThumbWorkerWaitMs = 3500;

tagScanVolume ScanVolumeOf(const VolumeInfo& volume) {
    tagScanVolume v;
    v.m_RootPath = volume.m_Root;
    v.m_FileSystemName = volume.m_FileSystem;
    return v;
}

/// The owner the tests' hooks ask for: every found file reaches the window that many milliseconds
/// after the scan found it. The worker waits, never the window.
class CPacedScanOwner : public CWindowScanOwner {
public:
    CPacedScanOwner(HWND window, DWORD paceMs) : CWindowScanOwner(window), m_PaceMs(paceMs) {}
    void AddFoundFile(std::unique_ptr<CFileItem> item) override {
        ::Sleep(m_PaceMs);
        CWindowScanOwner::AddFoundFile(std::move(item));
    }

private:
    DWORD m_PaceMs;
};

} // namespace

std::shared_ptr<CWindowScanOwner> CMainFrame::MakeScanOwner(HWND window) {
    if (const uint32_t ms = GetTestHooks().GetFoundPaceMs(); ms > 0)
        return std::make_shared<CPacedScanOwner>(window, ms);
    return std::make_shared<CWindowScanOwner>(window);
}

void CMainFrame::SetViewMode(int mode) {
    CListUI* list = m_ListFile;
    if (!list)
        return;
    const bool tiles = mode == 0;
    CWaitCursor wait;
    list->SetTileMode(tiles);
    if (CListHeaderUI* header = list->GetHeader()) {
        header->SetVisible(!tiles);
        header->SetBkImage(tiles ? CString() : CString(u"file='listitem/list_header_bg.png'"));
    }
    ShowWindow(u"layListTop", tiles);
    if (m_ResultsHost)
        m_ResultsHost->Rows().SetTileView(tiles);
    g_ConfigSetting.SetViewMode(mode);
    list->NeedUpdate();
    list->Invalidate();
}

// Goes through the option button and does not call SetViewMode, so that the button's state and the
// view stay in step. Mode 1 picks the list, any other value the thumbnails.
void CMainFrame::OnSetViewMode(int mode) {
    const char16_t* name = mode == 1 ? u"optListView" : u"optThumbView";
    auto* option = dynamic_cast<COptionUI*>(FindControl(name));
    if (!option)
        return;
    option->Selected(true, false);
    FireNotify(name, notify::kClick);
}

void CMainFrame::OnViewOption(CControlUI* sender) {
    const bool tiles = sender->GetName() == u"optThumbView";
    const tagViewOptionColours colours = ViewOptionColours(tiles ? 0 : 1);
    if (CControlUI* thumb = FindControl(u"optThumbView"))
        thumb->SetBkColor(colours.m_Thumb);
    if (CControlUI* list = FindControl(u"optListView"))
        list->SetBkColor(colours.m_List);
    if (tiles) {
        m_ThumbStop = 0;
        SetViewMode(0);
        PostMessageW(WM_START_THUMBNAILS, 0, 0);
    } else {
        m_ThumbStop = 1;
        if (m_ThumbWorker)
            m_ThumbWorker->RequestStop();
        SetViewMode(1);
    }
}

int CMainFrame::CountVisibleRows() const {
    return m_ResultsHost ? static_cast<int>(m_ResultsHost->Rows().CountVisible()) : -1;
}

uint32_t CMainFrame::GetVisibleRow(int n) const {
    if (!m_ResultsHost || n <= 0)
        return 0;
    CResultListRows& rows = m_ResultsHost->Rows();
    return rows.ItemOfRow(rows.RowAtPosition(static_cast<size_t>(n - 1)));
}

void CMainFrame::OnListScroll(CControlUI* sender, bool forced) {
    if (m_ThumbStop == 1 || !m_ListFile || !m_ResultsHost)
        return;
    if (!forced && sender != m_ListFile)
        return;
    // The previous run ends before its next row; its results still queued belong to a retired run.
    if (m_ThumbWorker) {
        m_ThumbWorker->RequestStop();
        (void)m_ThumbWorker->Wait(-1);
    }
    if (m_ThumbStop == 1)
        return;
    if (!m_ThumbWorker)
        m_ThumbWorker = std::make_unique<CThumbnailWorker>(m_hWnd, m_TypePlugins.get());
    const tagUISize pos = m_ListFile->GetScrollPos();
    const tagUISize range = m_ListFile->GetScrollRange();
    const tagThumbRunPlan plan = PlanThumbnailRun(pos.cy, range.cy, CountVisibleRows());

    std::vector<void*> elements;
    std::vector<tagThumbJob> jobs = PickThumbJobs(plan, &elements);
    (void)m_ThumbRuns.StartRun(std::move(elements));
    if (jobs.empty())
        return;
    if (!m_ThumbWorker->Start(ThumbSources(), std::move(jobs)))
        TraceDebug(u"the thumbnail worker did not start\n");
}

std::vector<tagThumbJob> CMainFrame::PickThumbJobs(const tagThumbRunPlan& plan,
                                                   std::vector<void*>* elements) {
    // The rows are picked and copied here, on the list's own thread.
    // The run's rows are kept by item, so that a sort while it runs still finds each one.
    CResultListRows& rows = m_ResultsHost->Rows();
    std::vector<tagThumbJob> jobs;
    const uint32_t run = m_ThumbRuns.CurrentRun() + 1;
    for (int n = std::max(plan.m_First, 1); n <= plan.m_Last; ++n) {
        const uint32_t item = GetVisibleRow(n);
        if (item == 0 || rows.GetThumbState(item) != kThumbNone)
            continue;
        tagThumbJob job;
        job.m_Key = tagThumbJobKey{run, static_cast<uint32_t>(elements->size())};
        if (const CFileItem* file = rows.GetItemFile(item))
            job.m_File = *file;
        else if (const tagDeepScanHit* hit = rows.GetItemHit(item))
            job.m_Hit = *hit;
        else
            continue;
        elements->push_back(reinterpret_cast<void*>(static_cast<uintptr_t>(item)));
        jobs.push_back(std::move(job));
    }
    return jobs;
}

tagThumbSources CMainFrame::ThumbSources() const {
    tagThumbSources sources;
    sources.m_Mode = g_RecoverMode.load();
    if (sources.m_Mode == kRecoverModeDeepScan) {
        sources.m_HitSourcePath = DeepScanSourcePath();
        sources.m_HitSourceIsDisk = m_ScanEngine->GetSourceKind() != 0;
        return sources;
    }
    if (const VolumeInfo* info = m_Sources->CurrentVolume()) {
        sources.m_Volume = ScanVolumeOf(*info);
        sources.m_HasVolume = true;
    }
    if (sources.m_Mode == kRecoverModeLostPartition && m_LostPage->ListedPartition()) {
        sources.m_Partition = ListedPreviewPartition();
        sources.m_HasPartition = true;
    }
    return sources;
}

void CMainFrame::OnThumbReady() {
    if (!m_ThumbWorker || !m_ResultsHost)
        return;
    CResultListRows& rows = m_ResultsHost->Rows();
    for (tagThumbResult& result : m_ThumbWorker->TakeResults()) {
        const auto item = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_ThumbRuns.Accept(result.m_Key)));
        if (item == 0 || rows.GetThumbState(item) != kThumbNone)
            continue;
        tagResultThumb thumb;
        if (result.m_IsBitmap) {
            thumb.m_Dib = std::move(result.m_Packed);
            thumb.m_DibSize = thumb.m_Dib.empty() ? 0 : result.m_DibSize;
            thumb.m_ImageRect = tagUIRect{0, 0, result.m_Width, result.m_Height};
            rows.SetThumb(item, std::move(thumb), kThumbBitmap);
        } else {
            thumb.m_Text = result.m_Text;
            rows.SetThumb(item, std::move(thumb), kThumbText);
        }
    }
}

void CMainFrame::StopThumbnails() {
    ::KillTimer(m_hWnd, kThumbCheckTimerId);
    m_PendingCheckRow = SIZE_MAX;
    m_ThumbRuns.Retire();
    if (!m_ThumbWorker)
        return;
    m_ThumbWorker->RequestStop();
    if (!m_ThumbWorker->Wait(kThumbWorkerWaitMs)) {
        // A plug-in that does not return: its library stays loaded for the rest of the run, and the
        // worker keeps its own copies, so nothing it reads is freed under it.
        TraceDebug(u"the thumbnail worker did not end; its plug-ins stay loaded\n");
        (void)m_TypePlugins.release();
        (void)m_ThumbWorker.release();
        return;
    }
    (void)m_ThumbWorker->TakeResults();
}

void CMainFrame::OnVisibleElementAdded(size_t row) {
    if (m_PendingCheckRow != SIZE_MAX)
        return;
    m_PendingCheckRow = row;
    ::SetTimer(m_hWnd, kThumbCheckTimerId, kThumbCheckDelayMs, nullptr);
}

bool CMainFrame::OnThumbCheckTimer(UINT_PTR id) {
    if (id != kThumbCheckTimerId)
        return false;
    ::KillTimer(m_hWnd, kThumbCheckTimerId);
    const size_t row = m_PendingCheckRow;
    m_PendingCheckRow = SIZE_MAX;
    if (row != SIZE_MAX && m_ListFile && row < static_cast<size_t>(m_ListFile->GetRowCount()) &&
        m_ListFile->GetRowRect(static_cast<int>(row)).Intersects(m_ListFile->GetPos()))
        PostMessageW(WM_START_THUMBNAILS, 0, 0);
    return true;
}

bool CMainFrame::SetResultListCursor() {
    POINT cursor = {};
    if (!m_ListFile || !m_ResultsHost || !m_ListFile->IsVisible() || !::GetCursorPos(&cursor) ||
        !::ScreenToClient(m_hWnd, &cursor))
        return false;
    const tagUIPoint pt{static_cast<int>(cursor.x), static_cast<int>(cursor.y)};
    if (!m_ListFile->GetList()->GetPos().Contains(pt) || !m_ResultsHost->Rows().IsOverClickZone(pt))
        return false;
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    return true;
}

void CMainFrame::OnThumbPreview(size_t row) {
    if (!m_ListFile || !m_ListFile->SelectItem(static_cast<int>(row)))
        return;
    PreviewCurrentItem();
}

void CMainFrame::OnThumbCheck(size_t row) {
    if (!m_Results || !m_ResultsHost)
        return;
    CResultListRows& rows = m_ResultsHost->Rows();
    m_Results->OnThumbCheck(rows.GetRowFile(row), rows.GetRowHit(row), rows.IsRowChecked(row));
}

void CMainFrame::OnHeaderClick(CControlUI* header) {
    if (!m_ListFile || !m_Results || !header || m_Results->Model().GetSize() == 0)
        return;
    // One permutation of the rows and one repaint.
    if (!m_ResultsHost || !m_ResultsHost->Rows().SortRows(m_HeaderSort, header->GetName(), m_Results->Model().IsDeepScan()))
        return;
    if (m_ThumbStop == 0)
        PostMessageW(WM_START_THUMBNAILS, 0, 0);
}

void CMainFrame::AppendResultListDump(std::vector<CString>* extra) const {
    extra->push_back(FormatText(u"#view tiles=%d stored=%d thumbstop=%d ticks=%u paused=%d",
                                m_ListFile && m_ListFile->IsTileMode() ? 1 : 0, g_ConfigSetting.ViewMode,
                                m_ThumbStop, m_FillTicks, m_ScanEngine && m_ScanEngine->IsPaused() ? 1 : 0));
    // The time the user last waited for the window (input to the end of the paint that followed it)
    // and the process's memory, for the bench of the result list.
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    (void)::GetProcessMemoryInfo(::GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                 sizeof(memory));
    const CPaintHostWin32* host = CPaintHostWin32::FromManager(const_cast<CPaintManagerUI&>(m_PaintManager));
    CString recent;
    if (host)
        for (int ms : host->GetRecentInputToPaintMs())
            recent += FormatText(recent.IsEmpty() ? u"%d" : u",%d", ms);
    extra->push_back(FormatText(u"#input ms=%d paints=%u private=%I64u working=%I64u recent=%s",
                                host ? host->GetLastInputToPaintMs() : -1, host ? host->GetInputPaints() : 0u,
                                // Wine leaves the private bytes 0; the commit charge is the same figure.
                                static_cast<uint64_t>(memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage),
                                static_cast<uint64_t>(memory.WorkingSetSize), recent.IsEmpty() ? CString(u"-") : recent));
    if (!m_ListFile || !m_ResultsHost)
        return;
    POINT origin = {0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    const CResultListRows& rows = m_ResultsHost->Rows();
    // The shown rows as a whole: their number, their checked bytes and digests of their order (FNV-1a
    // of each row's size and of each row's name, one line a row), for lists too long to list here.
    uint64_t checkedBytes = 0, checkedCount = 0;
    uint32_t sizes = 2166136261u, names = 2166136261u;
    const auto mix = [](uint32_t* hash, const std::string& text) {
        for (unsigned char c : text)
            *hash = (*hash ^ c) * 16777619u;
    };
    const int shown = m_ListFile->GetRows().GetShownCount();
    for (int position = 0; position < shown; ++position) {
        const size_t row = static_cast<size_t>(m_ListFile->RowAtPosition(position));
        const CFileItem* file = rows.GetRowFile(row);
        const tagDeepScanHit* hit = rows.GetRowHit(row);
        const uint64_t size = file ? file->GetSize() : hit && hit->m_Size > 0 ? static_cast<uint64_t>(hit->m_Size) : 0;
        if (rows.IsRowChecked(row)) {
            ++checkedCount;
            checkedBytes += size;
        }
        mix(&sizes, std::to_string(size) + "\n");
        mix(&names, (file ? file->GetName() : hit ? GetHitName(*hit) : CString()).ToUtf8() + "\n");
    }
    int first = 0, last = -1;
    m_ListFile->GetPositionsInView(&first, &last);
    const tagUISize scroll = m_ListFile->GetScrollPos(), range = m_ListFile->GetScrollRange();
    extra->push_back(FormatText(u"#rows shown=%d checked=%I64u bytes=%I64u sizes=%08x names=%08x first=%d last=%d "
                                u"scroll=%d range=%d",
                                shown, checkedCount, checkedBytes, sizes, names, first, last, scroll.cy, range.cy));
    // The shown rows in sight, in order: row, thumbnail state, check mark, size, screen rectangle, name.
    const tagUIRect view = m_ListFile->GetList()->GetPos();
    for (int position = std::max(first, 0); position <= last && position < shown; ++position) {
        const int row = m_ListFile->RowAtPosition(position);
        const tagUIRect p = m_ListFile->GetRowRect(row);
        if (!p.Intersects(view))
            continue;
        const tagUIRect r{p.left + origin.x, p.top + origin.y, p.right + origin.x, p.bottom + origin.y};
        const CFileItem* file = rows.GetRowFile(static_cast<size_t>(row));
        const tagDeepScanHit* hit = rows.GetRowHit(static_cast<size_t>(row));
        const uint64_t size = file                     ? file->GetSize()
                              : hit && hit->m_Size > 0 ? static_cast<uint64_t>(hit->m_Size)
                                                       : 0;
        extra->push_back(FormatText(u"#elem\t%d\t%d\t%d\t%I64u\t%d,%d,%d,%d\t%s", row,
                                    rows.GetThumbState(rows.ItemOfRow(static_cast<size_t>(row))),
                                    rows.IsRowChecked(static_cast<size_t>(row)) ? 1 : 0, size, r.left, r.top, r.right,
                                    r.bottom,
                                    file  ? file->GetName()
                                    : hit ? GetHitName(*hit)
                                          : CString()));
    }
}
