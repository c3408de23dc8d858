// The vertical stack layout.
#include "dui/layout/VerticalLayoutUI.h"

#include "dui/layout/BoxLayout.h"

#include <algorithm>

namespace DuiLib {

// Lays out visible children in a column: each is measured, DistributeAxis divides the height, and
// the resulting slots become rectangles. Hidden children cost neither height nor a gap, and
// floating ones are handed to SetFloatPos once the column is done.
void CVerticalLayoutUI::SetPos(const tagUIRect& rect) {
    CControlUI::SetPos(rect);
    std::vector<CControlUI*> stacked;
    for (CControlUI* child : m_Items)
        if (child->IsVisible() && !child->IsFloat())
            stacked.push_back(child);
    for (int pass = 0; pass < 2; ++pass) {
        const tagUIRect rc = GetContentRect();
        std::vector<tagAxisItem> items;
        std::vector<tagUISize> estimates;
        items.reserve(stacked.size());
        estimates.reserve(stacked.size());
        for (CControlUI* child : stacked) {
            const tagUIRect& pad = child->GetPadding();
            // The width offered already excludes the side padding, while top and bottom padding go
            // to DistributeAxis as part of the item.
            const tagUISize est =
                child->EstimateSize(tagUISize{rc.Width() - pad.left - pad.right, rc.Height()});
            estimates.push_back(est);
            items.push_back(
                tagAxisItem{est.cy, child->GetMinHeight(), child->GetMaxHeight(), pad.top, pad.bottom});
        }
        std::vector<tagAxisSlot> slots;
        const int needed = DistributeAxis(items, rc.Height(), m_ChildPadding, &slots);
        // The scroll bar can change the room the children were measured for, so a true result
        // repeats the measuring once. On the second pass placement goes ahead whatever is
        // returned.
        if (ProcessScrollBar(m_Pos.Deflate(m_Inset), 0, needed) && pass == 0)
            continue;
        // Read again after ProcessScrollBar, so that placement uses the current content area.
        const tagUIRect view = GetContentRect();
        const int top = view.top - GetScrollPos().cy;
        for (size_t i = 0; i < stacked.size(); ++i) {
            CControlUI* child = stacked[i];
            const tagUIRect& pad = child->GetPadding();
            const int full = view.Width() - pad.left - pad.right;
            // An estimated width of 500 with a maximum of 300 gives 300; an estimate of 0
            // stretches the child across the view less its padding.
            const int width = estimates[i].cx > 0
                                  ? std::clamp(estimates[i].cx, child->GetMinWidth(),
                                               std::max(child->GetMinWidth(), child->GetMaxWidth()))
                                  : std::max(0, full);
            const int x = view.left + pad.left;
            const int y = top + slots[i].offset;
            child->SetPos(tagUIRect{x, y, x + width, y + slots[i].length});
        }
        break;
    }
    for (CControlUI* child : m_Items)
        if (child->IsVisible() && child->IsFloat())
            SetFloatPos(child);
}

} // namespace DuiLib
