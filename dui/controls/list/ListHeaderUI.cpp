// The header row.
#include "dui/controls/list/ListHeaderUI.h"

#include <algorithm>

namespace DuiLib {

// Returns the fixed size, but replaces a height of 0 by the largest estimate among visible
// captions; with none visible it stays 0.
tagUISize CListHeaderUI::EstimateSize(tagUISize available) {
    tagUISize size = m_FixedSize;
    if (size.cy == 0) {
        for (CControlUI* item : m_Items)
            if (item->IsVisible())
                size.cy = std::max(size.cy, item->EstimateSize(available).cy);
    }
    return size;
}

} // namespace DuiLib
