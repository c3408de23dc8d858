// The arithmetic of stacking controls along one axis: fixed, stretched and clamped sizes.
#pragma once

#include <vector>

namespace DuiLib {

/// One control as the axis sees it.
struct tagAxisItem {
    int fixed = 0; ///< fixed length; 0 stretches
    int min = 0;
    int max = 9999;
    int padBefore = 0; ///< padding before the control (left or top)
    int padAfter = 0;
};

/// Where one control lands: offset of its start from the axis start, and its length.
struct tagAxisSlot {
    int offset = 0;
    int length = 0;
};

/// Shares available among the items: fixed items keep their length (clamped to min and max), the
/// stretched ones share the rest evenly, the last of them taking what rounding leaves, and a
/// stretched item that would fall below its min or above its max is clamped and leaves the share.
/// Returns the length the items need, paddings and gaps included (larger than available when they
/// do not fit, which then calls for a scroll bar).
int DistributeAxis(const std::vector<tagAxisItem>& items, int available, int gap,
                   std::vector<tagAxisSlot>* slots);

} // namespace DuiLib
