// The list body: row and tile placement.
#include "dui/controls/list/ListBodyUI.h"

#include "dui/controls/list/ListUI.h"

#include <algorithm>
#include <cstdint>

namespace DuiLib {

namespace {

// A tile of no fixed size takes this square.
constexpr int kDefaultTileSize = 100;

} // namespace

// Lays out and draws the scrolling area of a list in one of three ways: owner-data rows or tiles
// computed from their position, element controls placed as wrapping tiles, or element controls
// stacked by the vertical layout. SetPos picks the way and tests owner data first. In owner-data
// mode no control is placed: LayoutOwnerData only sets the scroll range, and the position methods
// work out rectangles on demand from the scroll offset, LineHeight and Columns. Those methods read
// m_Owner unchecked, so they need an owner.
void CListBodyUI::SetTileMode(bool tiles) {
    if (m_TileMode == tiles)
        return;
    m_TileMode = tiles;
    NeedUpdate();
    Invalidate();
}

void CListBodyUI::SetPos(const tagUIRect& rect) {
    if (m_Owner && m_Owner->IsOwnerData()) {
        CControlUI::SetPos(rect);
        LayoutOwnerData();
        return;
    }
    if (!m_TileMode) {
        CVerticalLayoutUI::SetPos(rect);
        return;
    }
    CControlUI::SetPos(rect);
    LayoutTiles();
}

void CListBodyUI::LayoutTiles() {
    // The tiles are placed only after ProcessScrollBar has settled. If it reports a change on the
    // first pass, the content width may differ and the wrapping is worked out again; the second
    // pass places the tiles whatever it reports.
    for (int pass = 0; pass < 2; ++pass) {
        const tagUIRect rc = GetContentRect();
        // First the rows the tiles need, then their places.
        int x = 0, rowHeight = 0, needed = 0;
        std::vector<tagUIRect> places;
        places.reserve(m_Items.size());
        for (CControlUI* child : m_Items) {
            if (!child->IsVisible() || child->IsFloat()) {
                // An empty entry keeps places index for index with m_Items, which the placing loop
                // below relies on.
                places.push_back(tagUIRect{});
                continue;
            }
            const tagUISize est = child->EstimateSize(tagUISize{rc.Width(), rc.Height()});
            const int w = est.cx > 0 ? est.cx : kDefaultTileSize;
            const int h = est.cy > 0 ? est.cy : kDefaultTileSize;
            // With a width of 250, tiles of 100 and a padding of 10, the third tile would start at
            // 220 and end at 320, so it wraps to y = 110. The test x > 0 lets a tile wider than
            // the view stay on its own line without leaving an empty one before it.
            if (x > 0 && x + w > rc.Width()) {
                needed += rowHeight + m_ChildPadding;
                x = 0;
                rowHeight = 0;
            }
            places.push_back(tagUIRect{x, needed, x + w, needed + h});
            x += w + m_ChildPadding;
            rowHeight = std::max(rowHeight, h);
        }
        // The last line has no wrap after it, so its height is added here, without padding.
        needed += rowHeight;
        if (ProcessScrollBar(m_Pos.Deflate(m_Inset), 0, needed) && pass == 0)
            continue;
        const tagUIRect view = GetContentRect();
        const int top = view.top - GetScrollPos().cy;
        for (size_t i = 0; i < m_Items.size(); ++i) {
            CControlUI* child = m_Items[i];
            if (!child->IsVisible())
                continue;
            if (child->IsFloat()) {
                SetFloatPos(child);
                continue;
            }
            // The places count from the top left of the whole content; this moves them into the
            // view and up by the scroll offset.
            child->SetPos(places[i].Offset(view.left, top));
        }
        break;
    }
}

// The distance from one line to the next, which in tile mode includes the padding. The floor of 1
// keeps a row height or tile height of 0 from causing a division by zero in PositionAt and
// PositionsInView.
int CListBodyUI::LineHeight() const {
    if (!m_TileMode)
        return std::max(1, m_Owner->GetRowHeight());
    return std::max(1, m_Owner->GetTileSize().cy) + m_ChildPadding;
}

int CListBodyUI::Columns() const {
    if (!m_TileMode || !m_Owner)
        return 1;
    const int w = std::max(1, m_Owner->GetTileSize().cx) + m_ChildPadding;
    // The last tile of a line needs no padding after it, so one padding is added to the width
    // first: with 320 wide, tiles of 100 and padding 10, 330 / 110 gives 3, where 320 / 110 would
    // give 2. The result is at least 1 because callers divide by it.
    return std::max(1, (GetContentRect().Width() + m_ChildPadding) / w);
}

void CListBodyUI::LayoutOwnerData() {
    // Two passes: a scroll bar that appears narrows the view, which may change the tiles per line.
    for (int pass = 0; pass < 2; ++pass) {
        const int shown = m_Owner->GetRows().GetShownCount();
        const int columns = Columns();
        // Rounds up so that a part-filled line counts: 10 shown tiles in 3 columns give (10 + 2) /
        // 3 = 4 lines. The sum is 64-bit because the line count times the line height may exceed
        // an int.
        const int64_t lines = (static_cast<int64_t>(shown) + columns - 1) / columns;
        int64_t needed = lines * LineHeight();
        if (m_TileMode && lines > 0)
            needed -= m_ChildPadding;
        // The scroll bar takes an int, so a very long list is capped here before the cast.
        const int cy = static_cast<int>(std::min<int64_t>(needed, INT32_MAX / 2));
        if (!ProcessScrollBar(m_Pos.Deflate(m_Inset), 0, cy))
            break;
    }
}

tagUIRect CListBodyUI::PositionRect(int position) const {
    const tagUIRect view = GetContentRect();
    const int columns = Columns();
    const int line = position / columns, column = position % columns;
    const int top = view.top + line * LineHeight() - GetScrollPos().cy;
    if (!m_TileMode)
        return tagUIRect{view.left, top, view.right, top + m_Owner->GetRowHeight()};
    const tagUISize tile = m_Owner->GetTileSize();
    const int left = view.left + column * (tile.cx + m_ChildPadding);
    return tagUIRect{left, top, left + tile.cx, top + tile.cy};
}

int CListBodyUI::PositionAt(tagUIPoint pt) const {
    const tagUIRect view = GetContentRect();
    if (!view.Contains(pt))
        return -1;
    const int y = pt.y - view.top + GetScrollPos().cy;
    const int line = y / LineHeight();
    int column = 0;
    if (m_TileMode) {
        const tagUISize tile = m_Owner->GetTileSize();
        column = (pt.x - view.left) / (tile.cx + m_ChildPadding);
        // The strip to the right of the last full tile would otherwise count as the first tile of
        // the next line.
        if (column >= Columns())
            return -1;
    }
    const int64_t position = static_cast<int64_t>(line) * Columns() + column;
    if (position >= m_Owner->GetRows().GetShownCount())
        return -1;
    // Between tiles (the padding) is no tile.
    if (!PositionRect(static_cast<int>(position)).Contains(pt))
        return -1;
    return static_cast<int>(position);
}

void CListBodyUI::PositionsInView(int* first, int* last) const {
    const tagUIRect view = GetContentRect();
    const int shown = m_Owner->GetRows().GetShownCount();
    const int columns = Columns();
    const int firstLine = GetScrollPos().cy / LineHeight();
    const int lastLine = (GetScrollPos().cy + std::max(0, view.Height() - 1)) / LineHeight();
    *first = std::min(shown, firstLine * columns);
    *last = std::min(shown - 1, (lastLine + 1) * columns - 1);
}

void CListBodyUI::DoPaint(IRenderUI& render, const tagUIRect& paintRect) {
    if (!m_Owner || !m_Owner->IsOwnerData()) {
        CVerticalLayoutUI::DoPaint(render, paintRect);
        return;
    }
    if (!paintRect.Intersects(m_Pos))
        return;
    // Paints the body as a plain control, bypassing the vertical layout's painting, as the rows
    // are drawn below through the owner.
    CControlUI::DoPaint(render, paintRect);
    const tagUIRect content = GetContentRect();
    // Keeps rows that are partly scrolled out from drawing outside the content. It is popped
    // before the scroll bars are drawn, so it does not cut them.
    render.PushClip(content.Intersect(paintRect));
    int first = 0, last = -1;
    PositionsInView(&first, &last);
    for (int p = first; p <= last; ++p) {
        const tagUIRect rect = PositionRect(p);
        if (!rect.Intersects(paintRect))
            continue;
        m_Owner->PaintRowAt(render, m_Owner->GetRows().RowAt(p), rect);
    }
    render.PopClip();
    for (CScrollBarUI* bar : {m_VScroll, m_HScroll})
        if (bar && bar->IsVisible())
            bar->DoPaint(render, paintRect);
}

CControlUI* CListBodyUI::FindControlAt(tagUIPoint pt) {
    if (!m_Owner || !m_Owner->IsOwnerData())
        return CVerticalLayoutUI::FindControlAt(pt);
    if (!IsVisible() || !m_Pos.Contains(pt))
        return nullptr;
    for (CScrollBarUI* bar : {m_VScroll, m_HScroll})
        if (bar && bar->IsVisible() && bar->GetPos().Contains(pt))
            return bar->FindControlAt(pt);
    // Rows are not controls in this mode, so a point off the scroll bars belongs to the body,
    // whose DoEvent offers the event to the list.
    return this;
}

CString CListBodyUI::GetToolTipAt(tagUIPoint pt, tagUIRect* area) const {
    if (!m_Owner || !m_Owner->IsOwnerData())
        return CVerticalLayoutUI::GetToolTipAt(pt, area);
    return m_Owner->GetRowToolTipAt(pt, area);
}

void CListBodyUI::DoEvent(tagEventUI& event) {
    // The list sees each event first in owner-data mode. What it does not take goes on to the key
    // handling and then to the layout.
    if (m_Owner && m_Owner->IsOwnerData() && m_Owner->OnRowsEvent(event))
        return;
    if (event.type == EUIEvent::kKeyDown && m_Owner) {
        m_Owner->DoListEvent(event);
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

// Sends the vertical offset along with the notification.
void CListBodyUI::OnScrollChanged() {
    if (m_Owner)
        m_Owner->Notify(notify::kScroll, static_cast<uintptr_t>(GetScrollPos().cy));
}

} // namespace DuiLib
