// The arithmetic of the result list's rows and tiles.
#include "ui/results/ThumbLayout.h"

#include <algorithm>

using DuiLib::tagUIRect;
using DuiLib::tagUISize;

// The zone is 14 by 14 in both views; only its offset from the element's corner differs.
tagUIRect ThumbCheckZone(const tagUIRect& element, bool tiles) {
    if (tiles)
        return tagUIRect{element.left + 10, element.top + 116, element.left + 24, element.top + 130};
    return tagUIRect{element.left + 4, element.top + 4, element.left + 18, element.top + 18};
}

tagUIRect ThumbPreviewZone(const tagUIRect& element, bool tiles, int scrollBarWidth) {
    if (tiles)
        return tagUIRect{element.left, element.top, element.right, element.top + 110};
    // Adding the scroll bar's width cancels the shift of the right edge. With right at 600 and a
    // bar of 17, the zone runs from 575 to 597.
    const int w = std::max(scrollBarWidth, 0);
    return tagUIRect{element.right + w - 42, element.top, element.right + w - 20, element.bottom};
}

tagUIRect ThumbPictureArea(const tagUIRect& element) {
    return tagUIRect{element.left + 5, element.top + 5, element.right - 5, element.top + 105};
}

// Centres the picture by taking half the spare room from each side. A side with no room to spare
// keeps the area's edges.
tagUIRect ThumbTarget(const tagUIRect& area, int width, int height) {
    tagUIRect target = area;
    const int dx = area.Width() - width;
    if (dx > 0) {
        target.left += dx / 2;
        target.right -= dx / 2;
    }
    const int dy = area.Height() - height;
    if (dy > 0) {
        target.top += dy / 2;
        target.bottom -= dy / 2;
    }
    return target;
}

tagUISize FitThumbnail(int width, int height, int boxWidth, int boxHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0)
        return tagUISize{0, 0};
    if (width <= boxWidth && height <= boxHeight)
        return tagUISize{width, height};
    // The smaller of the two scales, in 64-bit so that a huge picture cannot overflow.
    const int64_t byWidth = static_cast<int64_t>(height) * boxWidth;  // height at the box's width, x width
    const int64_t byHeight = static_cast<int64_t>(width) * boxHeight; // width at the box's height, x height
    // 400 by 300 in a box of 100 by 100 gives 30000 / 400 = 75, which fits, so the result is 100
    // by 75. The minimum of 1 keeps a very flat picture from vanishing.
    if (byWidth / width <= boxHeight)
        return tagUISize{boxWidth, static_cast<int>(std::max<int64_t>(1, byWidth / width))};
    return tagUISize{static_cast<int>(std::max<int64_t>(1, byHeight / height)), boxHeight};
}

tagThumbRunPlan PlanThumbnailRun(int scrollPos, int scrollRange, int count) {
    tagThumbRunPlan plan;
    if (count <= 0)
        return plan;
    // The share scrolled picks the row: halfway through 200 rows is row 100, less the lead. A
    // range of 0 starts at the top.
    const double ratio =
        scrollRange > 0 ? static_cast<double>(std::clamp(scrollPos, 0, scrollRange)) / scrollRange : 0.0;
    int start = static_cast<int>(count * ratio);
    start = start > kThumbRunLead ? start - kThumbRunLead : 0;
    plan.m_First = start;
    plan.m_Last = std::min(start + kThumbRunRows - 1, count);
    return plan;
}

uint32_t CThumbRunBook::StartRun(std::vector<void*> elements) {
    // The new number makes keys of earlier runs fail in Accept, so late results cannot reach
    // replaced elements.
    ++m_Run;
    m_Elements = std::move(elements);
    return m_Run;
}

void CThumbRunBook::Retire() {
    ++m_Run;
    m_Elements.clear();
}

void* CThumbRunBook::Accept(const tagThumbJobKey& key) const {
    // The run is compared first, since a slot has meaning only within the run that issued it.
    if (key.m_Run != m_Run || key.m_Slot >= m_Elements.size())
        return nullptr;
    return m_Elements[key.m_Slot];
}
