// CMainFrame's result list: the row and tile views, the thumbnail runs and the header sort.
#include "ui/win32/MainFrame.h"

#include "app/ConfigSetting.h"
#include "app/LangTextCache.h"
#include "app/Trace.h"
#include "app/WindowMessages.h"
#include "app/win32/TestHooks.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/win32/WaitCursor.h"
#include "engine/RecoverMode.h"
#include "platform/Format.h"
#include "platform/System.h"
#include "ui/MainPages.h"
#include "ui/results/FilterKeys.h"

#include <cstdlib>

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
    if (m_ResultsHost) {
        CResultListRows& rows = m_ResultsHost->Rows();
        rows.SetTileView(tiles);
        for (size_t row = 0; row < rows.GetRowCount(); ++row)
            if (CListThumbElementUI* element = rows.Element(row))
                element->SetTileView(tiles);
    }
    g_ConfigSetting.SetViewMode(mode);
    list->NeedUpdate();
    list->Invalidate();
}

void CMainFrame::OnSetViewMode(int mode) {
    const char16_t* name = mode == 1 ? u"optListView" : u"optThumbView";
    auto* option = dynamic_cast<COptionUI*>(FindControl(name));
    if (!option)
        return;
    option->Selected(true, false);
    FireNotify(name, notify::kClick);
}

void CMainFrame::OnViewOption(CControlUI* sender) {
    if (sender->GetName() == u"optThumbView") {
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
    if (!m_ListFile)
        return -1;
    int count = 0;
    for (int i = 0; i < m_ListFile->GetCount(); ++i)
        if (CControlUI* element = m_ListFile->GetItemAt(i); element && element->IsVisible())
            ++count;
    return count;
}

CListThumbElementUI* CMainFrame::GetVisibleRow(int n) const {
    if (!m_ListFile || n <= 0)
        return nullptr;
    for (int i = 0; i < m_ListFile->GetCount(); ++i)
        if (CControlUI* element = m_ListFile->GetItemAt(i); element && element->IsVisible() && --n == 0)
            return dynamic_cast<CListThumbElementUI*>(element);
    return nullptr;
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
    std::vector<tagThumbJob> jobs;
    const uint32_t run = m_ThumbRuns.CurrentRun() + 1;
    for (int n = std::max(plan.m_First, 1); n <= plan.m_Last; ++n) {
        CListThumbElementUI* element = GetVisibleRow(n);
        if (!element || element->GetThumbState() != kThumbNone)
            continue;
        tagThumbJob job;
        job.m_Key = tagThumbJobKey{run, static_cast<uint32_t>(elements->size())};
        if (const CFileItem* file = element->GetFile())
            job.m_File = *file;
        else if (const tagDeepScanHit* hit = element->GetHit())
            job.m_Hit = *hit;
        else
            continue;
        elements->push_back(element);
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
    if (!m_ThumbWorker)
        return;
    for (tagThumbResult& result : m_ThumbWorker->TakeResults()) {
        auto* element = static_cast<CListThumbElementUI*>(m_ThumbRuns.Accept(result.m_Key));
        if (!element || element->GetThumbState() != kThumbNone)
            continue;
        if (result.m_IsBitmap) {
            element->SetThumbState(kThumbBitmap);
            element->SetCompressedThumbnail(std::move(result.m_Packed), result.m_DibSize,
                                            tagUIRect{0, 0, result.m_Width, result.m_Height});
        } else {
            element->SetThumbState(kThumbText);
            element->SetText(result.m_Text);
        }
    }
}

void CMainFrame::StopThumbnails() {
    ::KillTimer(m_hWnd, kThumbCheckTimerId);
    m_PendingCheckElement = nullptr;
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

void CMainFrame::OnVisibleElementAdded(CListThumbElementUI* element) {
    if (m_PendingCheckElement)
        return;
    m_PendingCheckElement = element;
    ::SetTimer(m_hWnd, kThumbCheckTimerId, kThumbCheckDelayMs, nullptr);
}

bool CMainFrame::OnThumbCheckTimer(UINT_PTR id) {
    if (id != kThumbCheckTimerId)
        return false;
    ::KillTimer(m_hWnd, kThumbCheckTimerId);
    CListThumbElementUI* element = m_PendingCheckElement;
    m_PendingCheckElement = nullptr;
    if (element && m_ListFile && m_ListFile->GetItemIndex(element) >= 0 &&
        element->GetPos().Intersects(m_ListFile->GetPos()))
        PostMessageW(WM_START_THUMBNAILS, 0, 0);
    return true;
}

bool CMainFrame::SetResultListCursor() {
    POINT cursor = {};
    if (!m_ListFile || !::GetCursorPos(&cursor) || !::ScreenToClient(m_hWnd, &cursor))
        return false;
    const tagUIPoint pt{static_cast<int>(cursor.x), static_cast<int>(cursor.y)};
    for (CControlUI* control = m_PaintManager.FindControl(pt); control; control = control->GetParent()) {
        if (auto* element = dynamic_cast<CListThumbElementUI*>(control)) {
            if (!element->IsOverClickZone(pt))
                return false;
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return true;
        }
    }
    return false;
}

void CMainFrame::OnThumbPreview(CControlUI* element) {
    const int index = m_ListFile ? m_ListFile->GetItemIndex(element) : -1;
    if (index < 0)
        return;
    m_ListFile->SelectItem(index);
    PreviewCurrentItem();
}

void CMainFrame::OnThumbCheck(CControlUI* sender) {
    auto* element = dynamic_cast<CListThumbElementUI*>(sender);
    if (element && m_Results)
        m_Results->OnThumbCheck(element->GetFile(), element->GetHit(), element->IsChecked());
}

void CMainFrame::OnHeaderClick(CControlUI* header) {
    if (!m_ListFile || !m_Results || !header || m_Results->Model().GetSize() == 0)
        return;
    CWaitCursor wait;
    const int count = m_ListFile->GetCount();
    std::vector<tagSortRow> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        CControlUI* control = m_ListFile->GetItemAt(i);
        auto* element = dynamic_cast<CListThumbElementUI*>(control);
        rows.push_back(tagSortRow{control, element ? element->GetFile() : nullptr,
                                  element ? element->GetHit() : nullptr});
    }
    if (!m_HeaderSort.Sort(header->GetName(), m_Results->Model().IsDeepScan(), &rows))
        return;
    // One pass and one layout on this thread: a message per element would overrun the thread's
    // queue on a large list and leave it half sorted.
    std::vector<CControlUI*> order;
    order.reserve(rows.size());
    for (const tagSortRow& row : rows)
        order.push_back(static_cast<CControlUI*>(row.m_Element));
    (void)m_ListFile->ReorderItems(order);
    m_ListFile->NeedUpdate();
    m_ListFile->Invalidate();
    if (m_ThumbStop == 0)
        PostMessageW(WM_START_THUMBNAILS, 0, 0);
}

void CMainFrame::AppendResultListDump(std::vector<CString>* extra) const {
    extra->push_back(FormatText(u"#view tiles=%d stored=%d thumbstop=%d ticks=%u paused=%d",
                                m_ListFile && m_ListFile->IsTileMode() ? 1 : 0, g_ConfigSetting.ViewMode,
                                m_ThumbStop, m_FillTicks, m_ScanEngine && m_ScanEngine->IsPaused() ? 1 : 0));
    if (!m_ListFile)
        return;
    POINT origin = {0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    // The shown elements in list order: index, thumbnail state, check mark, size, screen rectangle, name.
    for (int i = 0; i < m_ListFile->GetCount(); ++i) {
        auto* element = dynamic_cast<CListThumbElementUI*>(m_ListFile->GetItemAt(i));
        if (!element || !element->IsVisible())
            continue;
        const tagUIRect& p = element->GetPos();
        const tagUIRect r{p.left + origin.x, p.top + origin.y, p.right + origin.x, p.bottom + origin.y};
        const CFileItem* file = element->GetFile();
        const tagDeepScanHit* hit = element->GetHit();
        const uint64_t size = file                     ? file->GetSize()
                              : hit && hit->m_Size > 0 ? static_cast<uint64_t>(hit->m_Size)
                                                       : 0;
        extra->push_back(FormatText(u"#elem\t%d\t%d\t%d\t%I64u\t%d,%d,%d,%d\t%s", i, element->GetThumbState(),
                                    element->IsChecked() ? 1 : 0, size, r.left, r.top, r.right, r.bottom,
                                    file  ? file->GetName()
                                    : hit ? GetHitName(*hit)
                                          : CString()));
    }
}
