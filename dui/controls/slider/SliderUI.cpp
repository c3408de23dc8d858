// The slider: thumb geometry, dragging, keys and painting.
#include "dui/controls/slider/SliderUI.h"

#include <algorithm>

namespace DuiLib {

namespace {

// The thumb's colour when the skin gives no picture.
constexpr uint32_t kFallbackThumbColor = 0xFF1E8FD6;

} // namespace

CSliderUI::CSliderUI() {
    m_KeyboardEnabled = true;
}

// Sizes below 1 are raised to 1, so the thumb never has an empty or negative extent.
void CSliderUI::SetThumbSize(tagUISize size) {
    m_ThumbSize = tagUISize{std::max(1, size.cx), std::max(1, size.cy)};
    Invalidate();
}

// The thumb's near edge moves over the control's length less the thumb's, so the thumb stays
// inside at both ends. For a width of 110, a thumb of 10 and the range 0 to 100, value 25 puts its
// left edge 25 from the control's. An empty range leaves it at the start; a vertical slider starts
// at the bottom.
tagUIRect CSliderUI::GetThumbRect() const {
    const int64_t span = static_cast<int64_t>(m_Max) - m_Min;
    const int64_t done = span > 0 ? static_cast<int64_t>(m_Value) - m_Min : 0;
    if (m_Horizontal) {
        const int travel = std::max(0, m_Pos.Width() - m_ThumbSize.cx);
        const int left = m_Pos.left + (span > 0 ? static_cast<int>(travel * done / span) : 0);
        const int top = m_Pos.top + (m_Pos.Height() - m_ThumbSize.cy) / 2;
        return tagUIRect{left, top, left + m_ThumbSize.cx, top + m_ThumbSize.cy};
    }
    const int travel = std::max(0, m_Pos.Height() - m_ThumbSize.cy);
    const int bottom = m_Pos.bottom - (span > 0 ? static_cast<int>(travel * done / span) : 0);
    const int left = m_Pos.left + (m_Pos.Width() - m_ThumbSize.cx) / 2;
    return tagUIRect{left, bottom - m_ThumbSize.cy, left + m_ThumbSize.cx, bottom};
}

// The inverse of GetThumbRect. Half the thumb is subtracted so that its centre lands under the
// pointer: with a width of 110 and a thumb of 10, a pointer 30 from the left gives offset 25,
// which is value 25 of 0 to 100.
int CSliderUI::ValueAtPoint(tagUIPoint pt) const {
    const int64_t span = static_cast<int64_t>(m_Max) - m_Min;
    if (span <= 0)
        return m_Min;
    int64_t offset = 0, travel = 0;
    if (m_Horizontal) {
        // At least 1, because travel is the divisor below and a control no longer than its thumb
        // would make it 0.
        travel = std::max(1, m_Pos.Width() - m_ThumbSize.cx);
        offset = pt.x - m_Pos.left - m_ThumbSize.cx / 2;
    } else {
        travel = std::max(1, m_Pos.Height() - m_ThumbSize.cy);
        offset = m_Pos.bottom - pt.y - m_ThumbSize.cy / 2;
    }
    // A pointer dragged past an end counts as being at that end. The offset is then never
    // negative, which the rounding relies on: travel 100, span 10 and offset 26 give (260 + 50) /
    // 100 = 3.
    offset = std::clamp<int64_t>(offset, 0, travel);
    // Rounded to the nearest value.
    return static_cast<int>(m_Min + (offset * span + travel / 2) / travel);
}

// The path for keys and the wheel. Comparing after SetValue has clamped means that a step against
// an end, which changes nothing, notifies nothing.
void CSliderUI::MoveTo(int value) {
    const int before = m_Value;
    SetValue(value);
    if (m_Value != before)
        Notify(notify::kValueChanged, static_cast<uintptr_t>(m_Value));
}

void CSliderUI::MoveBy(int delta) {
    // Added in 64 bits so that a value near the limits of int cannot overflow before it is
    // clamped.
    MoveTo(static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(m_Value) + delta, m_Min, m_Max)));
}

void CSliderUI::DoEvent(tagEventUI& event) {
    if (!IsEnabled() && event.type != EUIEvent::kSetFocus && event.type != EUIEvent::kKillFocus) {
        CProgressUI::DoEvent(event);
        return;
    }
    switch (event.type) {
    case EUIEvent::kButtonDown:
    case EUIEvent::kDoubleClick:
        if (m_Pos.Contains(event.point)) {
            m_Dragging = true;
            // Taken before the value jumps to the pointer, so the release compares against the
            // value from before the press. A press that moves 20 to 60 and a drag back to 20
            // notify nothing.
            m_ValueAtPress = m_Value;
            m_ThumbState |= kStatePushed;
            // Uses SetValue, not MoveTo, so listeners are not notified during the drag, only on
            // release.
            SetValue(ValueAtPoint(event.point));
            // Needed even when the value stays the same, as SetValue then returns without
            // repainting and the pushed thumb would not show.
            Invalidate();
        }
        return;
    case EUIEvent::kMouseMove:
        if (m_Dragging) {
            SetValue(ValueAtPoint(event.point));
            return;
        }
        break;
    case EUIEvent::kButtonUp:
        if (m_Dragging) {
            // Cleared before the notification, so a listener that asks IsDragging gets false.
            m_Dragging = false;
            m_ThumbState &= ~kStatePushed;
            // A release outside every control (the capture was lost) keeps the value reached.
            if (event.point.x >= 0 || event.point.y >= 0)
                SetValue(ValueAtPoint(event.point));
            Invalidate();
            if (m_Value != m_ValueAtPress)
                Notify(notify::kValueChanged, static_cast<uintptr_t>(m_Value));
        }
        return;
    case EUIEvent::kMouseEnter:
        m_ThumbState |= kStateHot;
        Invalidate();
        return;
    case EUIEvent::kMouseLeave:
        m_ThumbState &= ~kStateHot;
        Invalidate();
        return;
    case EUIEvent::kScrollWheel:
        MoveBy(event.wheelDelta > 0 ? m_Step : -m_Step);
        return;
    case EUIEvent::kKeyDown: {
        // The step is the lower limit: for the range 0 to 5 a tenth truncates to 0, and the page
        // keys would do nothing.
        const int page = std::max(m_Step, (m_Max - m_Min) / 10);
        switch (event.key) {
        case kKeyLeft:
        case kKeyDown:
            MoveBy(-m_Step);
            return;
        case kKeyRight:
        case kKeyUp:
            MoveBy(m_Step);
            return;
        case kKeyPrior:
            MoveBy(page);
            return;
        case kKeyNext:
            MoveBy(-page);
            return;
        case kKeyHome:
            MoveTo(m_Min);
            return;
        case kKeyEnd:
            MoveTo(m_Max);
            return;
        default:
            // Other keys leave both switches and reach the base class at the end.
            break;
        }
        break;
    }
    default:
        break;
    }
    CProgressUI::DoEvent(event);
}

void CSliderUI::PaintStatusImage(IRenderUI& render) {
    // The bar goes first so that the thumb covers its end. At width 110, thumb 10 and value 50 of
    // 100, the bar ends at 55, the middle of a thumb spanning 50 to 60.
    CProgressUI::PaintStatusImage(render);
    const tagUIRect thumb = GetThumbRect();
    const tagImageDrawing* image = &m_ThumbImage;
    if ((m_ThumbState & kStatePushed) && !m_ThumbPushedImage.IsEmpty())
        image = &m_ThumbPushedImage;
    else if ((m_ThumbState & kStateHot) && !m_ThumbHotImage.IsEmpty())
        image = &m_ThumbHotImage;
    if (image->IsEmpty() || !render.DrawImage(thumb, *image))
        render.FillRect(thumb, kFallbackThumbColor);
}

EAttributeResult CSliderUI::SetAttribute(std::u16string_view name, const CString& value) {
    int number = 0;
    if (name == u"step") {
        if (!ParseUIInt(value, &number) || number <= 0)
            return EAttributeResult::kBadValue;
        SetChangeStep(number);
    } else if (name == u"thumbsize") {
        tagUISize size;
        if (!ParseUISize(value, &size) || size.cx <= 0 || size.cy <= 0)
            return EAttributeResult::kBadValue;
        SetThumbSize(size);
    } else if (name == u"thumbimage") {
        return ParseImageAttribute(value, &m_ThumbImage);
    } else if (name == u"thumbhotimage") {
        return ParseImageAttribute(value, &m_ThumbHotImage);
    } else if (name == u"thumbpushedimage") {
        return ParseImageAttribute(value, &m_ThumbPushedImage);
    } else {
        // The range, value, orientation and fore picture are handled by the progress bar.
        return CProgressUI::SetAttribute(name, value);
    }
    return EAttributeResult::kOk;
}

} // namespace DuiLib
