// The horizontal row layout.
#include "dui/layout/HorizontalLayoutUI.h"

#include "dui/layout/BoxLayout.h"

#include <algorithm>

namespace DuiLib {

// Lays out visible children in a row by measuring them, letting DistributeAxis divide the width
// and then setting each rectangle. Floating children take no room in the row and are positioned
// last by SetFloatPos. The base SetPos has to come first because the steps after it work from the
// container's own rectangle.
void CHorizontalLayoutUI::SetPos(const tagUIRect& rect) {
    CControlUI::SetPos(rect);
    std::vector<CControlUI*> placed;
    for (CControlUI* child : m_Items)
        if (child->IsVisible() && !child->IsFloat())
            placed.push_back(child);
    for (int pass = 0; pass < 2; ++pass) {
        const tagUIRect rc = GetContentRect();
        std::vector<tagAxisItem> items;
        std::vector<tagUISize> estimates;
        items.reserve(placed.size());
        estimates.reserve(placed.size());
        for (CControlUI* child : placed) {
            const tagUIRect& pad = child->GetPadding();
            const tagUISize est =
                child->EstimateSize(tagUISize{rc.Width(), rc.Height() - pad.top - pad.bottom});
            estimates.push_back(est);
            items.push_back(
                tagAxisItem{est.cx, child->GetMinWidth(), child->GetMaxWidth(), pad.left, pad.right});
        }
        std::vector<tagAxisSlot> slots;
        const int needed = DistributeAxis(items, rc.Width(), m_ChildPadding, &slots);
        // A true result on the first pass means the measurements are taken again against a fresh
        // content rectangle. The second pass ignores the result, so the loop cannot go on
        // switching.
        if (ProcessScrollBar(m_Pos.Deflate(m_Inset), needed, 0) && pass == 0)
            continue;
        const tagUIRect view = GetContentRect();
        // Scrolling shifts the whole row: a scroll position of 30 starts it 30 pixels further
        // left.
        const int left = view.left - GetScrollPos().cx;
        for (size_t i = 0; i < placed.size(); ++i) {
            CControlUI* child = placed[i];
            const tagUIRect& pad = child->GetPadding();
            const int full = view.Height() - pad.top - pad.bottom;
            // An estimated height of 24 with a minimum of 30 gives 30. Without an estimate the
            // child fills the view less its padding, never below 0.
            const int height = estimates[i].cy > 0
                                   ? std::clamp(estimates[i].cy, child->GetMinHeight(),
                                                std::max(child->GetMinHeight(), child->GetMaxHeight()))
                                   : std::max(0, full);
            const int x = left + slots[i].offset;
            const int y = view.top + pad.top;
            child->SetPos(tagUIRect{x, y, x + slots[i].length, y + height});
        }
        break;
    }
    for (CControlUI* child : m_Items)
        if (child->IsVisible() && child->IsFloat())
            SetFloatPos(child);
}

} // namespace DuiLib
