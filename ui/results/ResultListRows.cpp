// CResultListRows: the result list's rows, drawn from the records in sight.
#include "ui/results/ResultListRows.h"

#include "dui/controls/scroll/ScrollBarUI.h"
#include "ui/results/FilterKeys.h"
#include "ui/results/ThumbLayout.h"

#include <algorithm>

using namespace DuiLib;

void CResultListRows::SetList(CListUI* list) {
    m_List = list;
    m_Items.clear();
    m_Order.clear();
    m_Thumbs.clear();
    m_Committed = 0;
    if (!m_List)
        return;
    m_List->SetOwnerData(this);
    m_List->SetRowHeight(kResultRowHeight);
    m_List->SetTileSize(tagUISize{kResultTileWidth, kResultTileHeight});
}

void CResultListRows::SetTileView(bool tiles) {
    m_Tiles = tiles;
    if (m_List) {
        m_List->SetTileMode(tiles);
        m_List->Invalidate();
    }
}

const CResultListRows::tagItem* CResultListRows::ItemAt(size_t row) const {
    return row < m_Order.size() ? &m_Items[m_Order[row]] : nullptr;
}

CFileItem* CResultListRows::GetRowFile(size_t row) const {
    const tagItem* item = ItemAt(row);
    return item && !item->m_Hit ? static_cast<CFileItem*>(item->m_Record) : nullptr;
}

tagDeepScanHit* CResultListRows::GetRowHit(size_t row) const {
    const tagItem* item = ItemAt(row);
    return item && item->m_Hit ? static_cast<tagDeepScanHit*>(item->m_Record) : nullptr;
}

bool CResultListRows::IsRowVisible(size_t row) const {
    const tagItem* item = ItemAt(row);
    return item && item->m_Visible;
}

void CResultListRows::SetRowVisible(size_t row, bool visible) {
    if (row >= m_Order.size())
        return;
    tagItem& item = m_Items[m_Order[row]];
    if (item.m_Visible == visible)
        return;
    item.m_Visible = visible;
    m_VisibilityChanged = true;
}

void CResultListRows::SetRowChecked(size_t row, bool checked) {
    // The mark is the record's, set by the caller; the row only needs drawing again.
    (void)row, (void)checked;
    m_Dirty = true;
}

bool CResultListRows::IsRowChecked(size_t row) const {
    if (const CFileItem* file = GetRowFile(row))
        return file->m_Checked != 0;
    if (const tagDeepScanHit* hit = GetRowHit(row))
        return hit->m_Checked != 0;
    return false;
}

void CResultListRows::CommitRows() {
    if (!m_List)
        return;
    const bool grown = m_Committed != m_Order.size();
    if (grown) {
        // New rows come in shown; one pass over the rows when any of them is not.
        bool anyHidden = false;
        for (size_t row = m_Committed; row < m_Order.size() && !anyHidden; ++row)
            anyHidden = !m_Items[m_Order[row]].m_Visible;
        m_List->SetRowCount(static_cast<int>(m_Order.size()));
        m_Committed = m_Order.size();
        m_VisibilityChanged |= anyHidden;
    }
    if (m_VisibilityChanged)
        m_List->FilterRows([this](int row) { return m_Items[m_Order[static_cast<size_t>(row)]].m_Visible; });
    if (grown || m_VisibilityChanged || m_Dirty)
        m_List->Invalidate();
    m_VisibilityChanged = false;
    m_Dirty = false;
    if (m_FirstVisibleAdded != SIZE_MAX) {
        const size_t row = m_FirstVisibleAdded;
        m_FirstVisibleAdded = SIZE_MAX;
        if (m_OnVisibleAdded)
            m_OnVisibleAdded(row);
    }
}

void CResultListRows::Add(void* record, bool hit, bool media, bool visible) {
    if (!m_List || m_Items.size() >= static_cast<size_t>(INT32_MAX))
        return;
    tagItem item;
    item.m_Record = record;
    item.m_Hit = hit;
    item.m_Visible = visible;
    item.m_Thumb = media ? kThumbMedia : kThumbNone;
    m_Order.push_back(static_cast<uint32_t>(m_Items.size()));
    m_Items.push_back(item);
    if (visible && m_FirstVisibleAdded == SIZE_MAX)
        m_FirstVisibleAdded = m_Order.size() - 1;
}

void CResultListRows::AddFileRow(CFileItem& item, bool media, bool visible) { Add(&item, false, media, visible); }

void CResultListRows::AddHitRow(tagDeepScanHit& hit, bool media, bool visible) { Add(&hit, true, media, visible); }

void CResultListRows::RemoveAll() {
    m_Items.clear();
    m_Items.shrink_to_fit();
    m_Order.clear();
    m_Order.shrink_to_fit();
    m_Thumbs.clear();
    m_Committed = 0;
    m_VisibilityChanged = m_Dirty = false;
    m_FirstVisibleAdded = SIZE_MAX;
    if (m_List) {
        m_List->ClearRowSelection();
        m_List->SetRowCount(0);
        m_List->ShowAllRows();
        m_List->SetScrollPos(tagUISize{});
    }
}

size_t CResultListRows::CountVisible() const {
    if (m_List && m_Committed == m_Order.size() && !m_VisibilityChanged)
        return static_cast<size_t>(m_List->GetRows().GetShownCount());
    size_t count = 0;
    for (const tagItem& item : m_Items)
        count += item.m_Visible ? 1 : 0;
    return count;
}

bool CResultListRows::SortRows(CHeaderSortState& sort, const CString& header, bool deepScan) {
    std::vector<tagSortRow> rows;
    rows.reserve(m_Order.size());
    for (uint32_t index : m_Order) {
        const tagItem& item = m_Items[index];
        tagSortRow row;
        row.m_Element = reinterpret_cast<void*>(static_cast<uintptr_t>(index));
        if (item.m_Hit)
            row.m_Hit = static_cast<const tagDeepScanHit*>(item.m_Record);
        else
            row.m_File = static_cast<const CFileItem*>(item.m_Record);
        rows.push_back(row);
    }
    if (!sort.Sort(header, deepScan, &rows))
        return false;
    for (size_t row = 0; row < rows.size(); ++row)
        m_Order[row] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rows[row].m_Element));
    // The list's rows are places in the order: the shown places move with their items.
    if (m_List)
        m_List->ClearRowSelection();
    m_VisibilityChanged = true;
    CommitRows();
    return true;
}

uint32_t CResultListRows::ItemOfRow(size_t row) const { return row < m_Order.size() ? m_Order[row] + 1 : 0; }

CFileItem* CResultListRows::GetItemFile(uint32_t item) const {
    if (item == 0 || item > m_Items.size() || m_Items[item - 1].m_Hit)
        return nullptr;
    return static_cast<CFileItem*>(m_Items[item - 1].m_Record);
}

tagDeepScanHit* CResultListRows::GetItemHit(uint32_t item) const {
    if (item == 0 || item > m_Items.size() || !m_Items[item - 1].m_Hit)
        return nullptr;
    return static_cast<tagDeepScanHit*>(m_Items[item - 1].m_Record);
}

uint8_t CResultListRows::GetThumbState(uint32_t item) const {
    return item == 0 || item > m_Items.size() ? kThumbNone : m_Items[item - 1].m_Thumb;
}

void CResultListRows::SetThumbState(uint32_t item, uint8_t state) {
    if (item != 0 && item <= m_Items.size())
        m_Items[item - 1].m_Thumb = state;
}

void CResultListRows::SetThumb(uint32_t item, tagResultThumb thumb, uint8_t state) {
    if (item == 0 || item > m_Items.size())
        return;
    m_Items[item - 1].m_Thumb = state;
    m_Thumbs[item] = std::move(thumb);
    if (m_List)
        m_List->Invalidate();
}

const tagResultThumb* CResultListRows::GetThumb(uint32_t item) const {
    auto it = m_Thumbs.find(item);
    return it == m_Thumbs.end() ? nullptr : &it->second;
}

size_t CResultListRows::RowAtPosition(size_t position) const {
    if (!m_List)
        return SIZE_MAX;
    const int row = m_List->RowAtPosition(static_cast<int>(std::min<size_t>(position, INT32_MAX)));
    return row < 0 ? SIZE_MAX : static_cast<size_t>(row);
}

bool CResultListRows::PreviewZoneTakesClicks(uint32_t item) const {
    return !m_Tiles || GetThumbState(item) != kThumbNone;
}

tagUIRect CResultListRows::PreviewZone(const tagUIRect& rect) const {
    int barWidth = 0;
    if (m_List)
        if (CScrollBarUI* bar = m_List->GetVerticalScrollBar(); bar && bar->IsVisible())
            barWidth = bar->GetFixedWidth();
    return ThumbPreviewZone(rect, m_Tiles, barWidth);
}

bool CResultListRows::IsOverClickZone(tagUIPoint pt) const {
    if (!m_List)
        return false;
    const int row = m_List->RowAtPoint(pt);
    if (row < 0)
        return false;
    const tagUIRect rect = m_List->GetRowRect(row);
    const uint32_t item = ItemOfRow(static_cast<size_t>(row));
    return (PreviewZoneTakesClicks(item) && PreviewZone(rect).Contains(pt)) ||
           ThumbCheckZone(rect, m_Tiles).Contains(pt);
}

void CResultListRows::PaintRow(CListUI& list, IRenderUI& render, int row, const tagUIRect& rect, uint32_t state) {
    if (row < 0)
        return;
    const uint32_t item = ItemOfRow(static_cast<size_t>(row));
    tagResultLook look;
    look.m_File = GetItemFile(item);
    look.m_Hit = GetItemHit(item);
    look.m_Checked = IsRowChecked(static_cast<size_t>(row));
    look.m_Hot = (state & kStateHot) != 0;
    look.m_Selected = (state & kStateSelected) != 0;
    look.m_ThumbState = GetThumbState(item);
    look.m_Thumb = GetThumb(item);
    if (m_Tiles)
        PaintResultTile(render, rect, look);
    else
        PaintResultRow(render, rect, look, list.GetListInfo());
}

bool CResultListRows::OnRowEvent(CListUI& list, int row, const tagUIRect& rect, const tagEventUI& event) {
    if (event.type != EUIEvent::kButtonUp || !list.IsEnabled() || row < 0)
        return false;
    const uint32_t item = ItemOfRow(static_cast<size_t>(row));
    if (PreviewZoneTakesClicks(item) && PreviewZone(rect).Contains(event.point)) {
        if (m_OnRowPreview)
            m_OnRowPreview(static_cast<size_t>(row));
        return true;
    }
    if (ThumbCheckZone(rect, m_Tiles).Contains(event.point)) {
        const bool checked = !IsRowChecked(static_cast<size_t>(row));
        if (CFileItem* file = GetItemFile(item))
            file->m_Checked = checked ? 1 : 0;
        else if (tagDeepScanHit* hit = GetItemHit(item))
            hit->m_Checked = checked ? 1 : 0;
        list.InvalidateRow(row);
        if (m_OnRowCheck)
            m_OnRowCheck(static_cast<size_t>(row));
        return true;
    }
    return false;
}

CString CResultListRows::GetRowToolTipAt(CListUI& list, int row, const tagUIRect& rect, tagUIPoint pt,
                                        tagUIRect* area) {
    if (!m_Tiles && row >= 0)
        if (const CFileItem* file = GetRowFile(static_cast<size_t>(row))) {
            const CString path = ResultRowPathToolTip(list.GetManager(), list.GetListInfo(), rect, *file, pt, area);
            if (!path.IsEmpty())
                return path;
        }
    *area = rect;
    return GetRowToolTip(row);
}

CString CResultListRows::GetRowToolTip(int row) {
    if (row < 0)
        return CString();
    if (const CFileItem* file = GetRowFile(static_cast<size_t>(row)))
        return file->GetName();
    if (const tagDeepScanHit* hit = GetRowHit(static_cast<size_t>(row)))
        return GetHitName(*hit);
    return CString();
}
