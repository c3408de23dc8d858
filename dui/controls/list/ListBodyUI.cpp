// The list body: row and tile placement.
#include "dui/controls/list/ListBodyUI.h"

#include "dui/controls/list/ListUI.h"

#include <algorithm>

namespace DuiLib {

namespace {

// A tile of no fixed size takes this square.
constexpr int kDefaultTileSize = 100;

} // namespace

void CListBodyUI::SetTileMode(bool tiles) {
    if (m_TileMode == tiles)
        return;
    m_TileMode = tiles;
    NeedUpdate();
    Invalidate();
}

void CListBodyUI::SetPos(const tagUIRect& rect) {
    if (!m_TileMode) {
        CVerticalLayoutUI::SetPos(rect);
        return;
    }
    CControlUI::SetPos(rect);
    LayoutTiles();
}

void CListBodyUI::LayoutTiles() {
    for (int pass = 0; pass < 2; ++pass) {
        const tagUIRect rc = GetContentRect();
        // First the rows the tiles need, then their places.
        int x = 0, rowHeight = 0, needed = 0;
        std::vector<tagUIRect> places;
        places.reserve(m_Items.size());
        for (CControlUI* child : m_Items) {
            if (!child->IsVisible() || child->IsFloat()) {
                places.push_back(tagUIRect{});
                continue;
            }
            const tagUISize est = child->EstimateSize(tagUISize{rc.Width(), rc.Height()});
            const int w = est.cx > 0 ? est.cx : kDefaultTileSize;
            const int h = est.cy > 0 ? est.cy : kDefaultTileSize;
            if (x > 0 && x + w > rc.Width()) {
                needed += rowHeight + m_ChildPadding;
                x = 0;
                rowHeight = 0;
            }
            places.push_back(tagUIRect{x, needed, x + w, needed + h});
            x += w + m_ChildPadding;
            rowHeight = std::max(rowHeight, h);
        }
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
            child->SetPos(places[i].Offset(view.left, top));
        }
        break;
    }
}

void CListBodyUI::DoEvent(tagEventUI& event) {
    if (event.type == EUIEvent::kKeyDown && m_Owner) {
        m_Owner->DoListEvent(event);
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

void CListBodyUI::OnScrollChanged() {
    if (m_Owner)
        m_Owner->Notify(notify::kScroll);
}

} // namespace DuiLib
