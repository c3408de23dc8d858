// Fitting a pop-up into the work area.
#include "dui/layout/PopupPlacement.h"

namespace DuiLib {

// Shifts a pop-up back by its overrun without resizing it: with a work area bottom of 1040, a
// 200-high pop-up asked at 900 would end at 1100, so its top becomes 840.
tagUIRect FitPopupRect(tagUIPoint corner, tagUISize size, const tagUIRect& workArea) {
    tagUIRect r{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
    if (r.bottom > workArea.bottom) {
        const int top = size.cy < workArea.Height() ? workArea.bottom - size.cy : 0;
        r = r.Offset(0, top - r.top);
    }
    if (r.right > workArea.right) {
        const int left = size.cx < workArea.Width() ? workArea.right - size.cx : 0;
        r = r.Offset(left - r.left, 0);
    }
    return r;
}

} // namespace DuiLib
