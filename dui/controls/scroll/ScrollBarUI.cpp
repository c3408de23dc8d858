// The scroll bar: parts, dragging and paging.
#include "dui/controls/scroll/ScrollBarUI.h"

#include "dui/core/ContainerUI.h"

#include <algorithm>

namespace DuiLib {

namespace {

// The width of a scroll bar that the layout does not size, as the system's is.
constexpr int kDefaultScrollBarSize = 16;
// Fallback colours when the skin gives no images: a light track and a grey thumb.
constexpr uint32_t kFallbackThumb = 0xFFC2C2C2;
constexpr uint32_t kFallbackButton = 0xFFDADADA;

// Picks the coordinate along the bar, so that press and drag code serves both orientations.
int Coordinate(const tagUIPoint& pt, bool horizontal) {
    return horizontal ? pt.x : pt.y;
}

} // namespace

CScrollBarUI::CScrollBarUI() {
    // Agrees with m_Horizontal starting as false: the thickness goes in cx, and cy stays 0.
    m_FixedSize = tagUISize{kDefaultScrollBarSize, 0};
    m_KeyboardEnabled = false;
}

// The thickness moves to the other axis, which overwrites a fixed size set earlier. Setting the
// orientation already in force leaves that size alone.
void CScrollBarUI::SetHorizontal(bool horizontal) {
    if (m_Horizontal == horizontal)
        return;
    m_Horizontal = horizontal;
    m_FixedSize = horizontal ? tagUISize{0, kDefaultScrollBarSize} : tagUISize{kDefaultScrollBarSize, 0};
    NeedUpdate();
}

// A shrinking range pulls the position with it: at position 70, a new range of 40 gives 40. The
// owner is not told. The thumb's size depends on the range, so the parts are laid out again.
void CScrollBarUI::SetScrollRange(int range) {
    m_Range = std::max(0, range);
    m_ScrollPos = std::clamp(m_ScrollPos, 0, m_Range);
    LayoutParts();
}

// Only records the position and moves the thumb; it does not scroll the owner. User input goes
// through ScrollTo instead.
void CScrollBarUI::SetScrollPos(int pos) {
    const int clamped = std::clamp(pos, 0, m_Range);
    if (clamped == m_ScrollPos)
        return;
    m_ScrollPos = clamped;
    LayoutParts();
    Invalidate();
}

void CScrollBarUI::SetShowButton1(bool show) {
    m_ShowButton1 = show;
    LayoutParts();
}

void CScrollBarUI::SetShowButton2(bool show) {
    m_ShowButton2 = show;
    LayoutParts();
}

void CScrollBarUI::SetPos(const tagUIRect& rect) {
    CControlUI::SetPos(rect);
    LayoutParts();
}

// Derives both button rectangles and the thumb from m_Pos, the range, the position and the button
// flags. Hit testing, dragging and painting read the stored rectangles, so a change to one of
// these inputs has to be followed by this call.
void CScrollBarUI::LayoutParts() {
    const tagUIRect& r = m_Pos;
    const int thickness = m_Horizontal ? r.Height() : r.Width();
    const int length = m_Horizontal ? r.Width() : r.Height();
    // A button is as long as the bar is thick, but takes at most half the length, so two buttons
    // on a very short bar do not overlap. A hidden button gets an empty rectangle.
    const int b1 = m_ShowButton1 ? std::min(thickness, length / 2) : 0;
    const int b2 = m_ShowButton2 ? std::min(thickness, length / 2) : 0;
    const int track = std::max(0, length - b1 - b2);
    // The thumb shows the visible part against the whole: the bar's length stands for the view.
    int thumb =
        m_Range > 0 ? static_cast<int>(static_cast<int64_t>(track) * length / (length + m_Range)) : track;
    // Keeps the thumb large enough to grab: at least the bar's thickness and never below 8, unless
    // the track itself is shorter. The inner std::min keeps the lower bound from exceeding the
    // upper one, as std::clamp requires.
    thumb = std::clamp(thumb, std::min(track, std::max(thickness, 8)), track);
    // Example: a vertical bar 16 wide and 200 high with both buttons and range 100 has a track of
    // 168 and a thumb of 168 * 200 / 300 = 112, leaving a travel of 56. Position 50 gives an
    // offset of 28, so the thumb starts 16 + 28 = 44 below the top.
    const int travel = track - thumb;
    const int offset =
        m_Range > 0 ? static_cast<int>(static_cast<int64_t>(travel) * m_ScrollPos / m_Range) : 0;
    if (m_Horizontal) {
        m_Button1 = tagUIRect{r.left, r.top, r.left + b1, r.bottom};
        m_Button2 = tagUIRect{r.right - b2, r.top, r.right, r.bottom};
        m_Thumb = tagUIRect{r.left + b1 + offset, r.top, r.left + b1 + offset + thumb, r.bottom};
    } else {
        m_Button1 = tagUIRect{r.left, r.top, r.right, r.top + b1};
        m_Button2 = tagUIRect{r.left, r.bottom - b2, r.right, r.bottom};
        m_Thumb = tagUIRect{r.left, r.top + b1 + offset, r.right, r.top + b1 + offset + thumb};
    }
}

// With an owner, the request goes to the container and m_ScrollPos is not written here; only the
// coordinate on this bar's axis is replaced, so the other axis keeps its place. A bar without an
// owner moves itself. Callers pass unclamped positions, which may be negative or beyond the range.
void CScrollBarUI::ScrollTo(int pos) {
    if (m_Owner) {
        tagUISize p = m_Owner->GetScrollPos();
        (m_Horizontal ? p.cx : p.cy) = pos;
        m_Owner->SetScrollPos(p);
    } else {
        SetScrollPos(pos);
    }
}

void CScrollBarUI::DoEvent(tagEventUI& event) {
    const int step = m_LineSize;
    // A page is the bar's length less one line, so some of the old view stays visible: 200 long
    // with a line of 8 pages by 192. On a very short bar it is still at least one line.
    const int page = std::max(step, (m_Horizontal ? m_Pos.Width() : m_Pos.Height()) - step);
    switch (event.type) {
    case EUIEvent::kButtonDown:
    // Treated as a press, so the second click of a fast pair on a button or the track scrolls too.
    case EUIEvent::kDoubleClick:
        if (!IsEnabled())
            return;
        if (m_ShowButton1 && m_Button1.Contains(event.point)) {
            m_Button1State |= kStatePushed;
            ScrollTo(m_ScrollPos - step);
        } else if (m_ShowButton2 && m_Button2.Contains(event.point)) {
            m_Button2State |= kStatePushed;
            ScrollTo(m_ScrollPos + step);
        } else if (m_Thumb.Contains(event.point)) {
            m_ThumbState |= kStatePushed | kStateCaptured;
            // The drag remembers where the pointer and the position started. Each move is computed
            // from these two, so rounding errors do not add up and returning the pointer to its
            // start restores the position.
            m_Dragging = true;
            m_DragStart = Coordinate(event.point, m_Horizontal);
            m_DragStartPos = m_ScrollPos;
        } else if (Coordinate(event.point, m_Horizontal) < (m_Horizontal ? m_Thumb.left : m_Thumb.top)) {
            // The press missed the buttons and the thumb, so it is on the track: before the thumb
            // pages back, after it pages forward.
            ScrollTo(m_ScrollPos - page);
        } else {
            ScrollTo(m_ScrollPos + page);
        }
        Invalidate();
        return;
    case EUIEvent::kMouseMove:
        if (m_Dragging) {
            const int length = m_Horizontal ? m_Pos.Width() : m_Pos.Height();
            const int track = length - (m_Horizontal ? m_Button1.Width() + m_Button2.Width()
                                                     : m_Button1.Height() + m_Button2.Height());
            // The same travel that LayoutParts used, recovered from the stored rectangles. It is 0
            // when the thumb fills the track, and the check below then prevents a division by
            // zero.
            const int travel = track - (m_Horizontal ? m_Thumb.Width() : m_Thumb.Height());
            if (travel > 0) {
                const int moved = Coordinate(event.point, m_Horizontal) - m_DragStart;
                // The inverse of the offset in LayoutParts: with travel 56 and range 100, moving
                // the pointer by 14 scrolls by 25.
                ScrollTo(m_DragStartPos + static_cast<int>(static_cast<int64_t>(moved) * m_Range / travel));
            }
        } else {
            const uint32_t before = m_ThumbState;
            m_ThumbState =
                m_Thumb.Contains(event.point) ? (m_ThumbState | kStateHot) : (m_ThumbState & ~kStateHot);
            if (before != m_ThumbState)
                Invalidate();
        }
        return;
    case EUIEvent::kButtonUp:
        // Clears the pressed state of every part wherever the release happens, since the pointer
        // may have left the part that was pressed.
        m_Dragging = false;
        m_ThumbState &= ~(kStatePushed | kStateCaptured);
        m_Button1State &= ~kStatePushed;
        m_Button2State &= ~kStatePushed;
        Invalidate();
        return;
    case EUIEvent::kMouseEnter:
        if (m_Thumb.Contains(event.point))
            m_ThumbState |= kStateHot;
        Invalidate();
        return;
    case EUIEvent::kMouseLeave:
        m_ThumbState &= ~kStateHot;
        Invalidate();
        return;
    case EUIEvent::kScrollWheel:
        // The wheel belongs to the container, which receives the event unchanged; without an owner
        // it has no effect.
        if (m_Owner)
            m_Owner->DoEvent(event);
        return;
    default:
        CControlUI::DoEvent(event);
        return;
    }
}

void CScrollBarUI::PaintPart(IRenderUI& render, const tagUIRect& rect, uint32_t state,
                             const tagImageDrawing& normal, const tagImageDrawing& hot, const tagImageDrawing& pushed,
                             uint32_t fallback) {
    if (rect.IsEmpty())
        return;
    // Pushed wins over hot, and a state without its own picture falls through to the next: a
    // pushed part with no pushed picture shows the hot one if it is also hot, otherwise the normal
    // one. The colour is used when the chosen picture is empty or fails to draw, and a fallback of
    // 0 means no fill.
    const tagImageDrawing* image = &normal;
    if ((state & kStatePushed) && !pushed.IsEmpty())
        image = &pushed;
    else if ((state & kStateHot) && !hot.IsEmpty())
        image = &hot;
    if (image->IsEmpty() || !render.DrawImage(rect, *image))
        if (fallback != 0)
            render.FillRect(rect, fallback);
}

void CScrollBarUI::DoPaint(IRenderUI& render, const tagUIRect& paintRect) {
    if (!paintRect.Intersects(m_Pos))
        return;
    PaintBkColor(render);
    if (!m_BkNormal.IsEmpty())
        render.DrawImage(m_Pos, m_BkNormal);
    if (m_ShowButton1)
        PaintPart(render, m_Button1, m_Button1State, m_Button1Normal, m_Button1Hot, m_Button1Pushed,
                  kFallbackButton);
    if (m_ShowButton2)
        PaintPart(render, m_Button2, m_Button2State, m_Button2Normal, m_Button2Hot, m_Button2Pushed,
                  kFallbackButton);
    // With range 0 there is nothing to scroll and the thumb would cover the whole track, so it is
    // left out.
    if (m_Range > 0)
        PaintPart(render, m_Thumb, m_ThumbState, m_ThumbNormal, m_ThumbHot, m_ThumbPushed, kFallbackThumb);
    // Drawn into the thumb's rectangle and after the thumb, so it lies on top of it.
    if (!m_RailNormal.IsEmpty() && m_Range > 0)
        render.DrawImage(m_Thumb, m_RailNormal);
}

EAttributeResult CScrollBarUI::SetAttribute(std::u16string_view name, const CString& value) {
    struct tagImageAttribute {
        std::u16string_view name;
        tagImageDrawing CScrollBarUI::*imageDesc;
    };
    // Maps each picture attribute to the member that stores it. A new picture needs only a row
    // here, as the loop below parses into whichever member matches.
    static const tagImageAttribute kImages[] = {
        {u"bknormalimage", &CScrollBarUI::m_BkNormal},
        {u"button1normalimage", &CScrollBarUI::m_Button1Normal},
        {u"button1hotimage", &CScrollBarUI::m_Button1Hot},
        {u"button1pushedimage", &CScrollBarUI::m_Button1Pushed},
        {u"button2normalimage", &CScrollBarUI::m_Button2Normal},
        {u"button2hotimage", &CScrollBarUI::m_Button2Hot},
        {u"button2pushedimage", &CScrollBarUI::m_Button2Pushed},
        {u"thumbnormalimage", &CScrollBarUI::m_ThumbNormal},
        {u"thumbhotimage", &CScrollBarUI::m_ThumbHot},
        {u"thumbpushedimage", &CScrollBarUI::m_ThumbPushed},
        {u"railnormalimage", &CScrollBarUI::m_RailNormal},
    };
    for (const tagImageAttribute& a : kImages) {
        if (a.name == name) {
            const EAttributeResult r = ParseImageAttribute(value, &(this->*a.imageDesc));
            Invalidate();
            return r;
        }
    }
    bool flag = false;
    int number = 0;
    if (name == u"hor") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        SetHorizontal(flag);
    } else if (name == u"linesize") {
        if (!ParseUIInt(value, &number) || number <= 0)
            return EAttributeResult::kBadValue;
        SetLineSize(number);
    } else if (name == u"range") {
        // Stricter than the setter: a negative range is reported as a bad value here, while
        // SetScrollRange would turn it into 0.
        if (!ParseUIInt(value, &number) || number < 0)
            return EAttributeResult::kBadValue;
        SetScrollRange(number);
    } else if (name == u"value") {
        if (!ParseUIInt(value, &number))
            return EAttributeResult::kBadValue;
        // Clamped to the current range, so a skin should give range first: value 150 before range
        // 300 ends at 100 with the default range.
        SetScrollPos(number);
    } else if (name == u"showbutton1") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        SetShowButton1(flag);
    } else if (name == u"showbutton2") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        SetShowButton2(flag);
    } else {
        return CControlUI::SetAttribute(name, value);
    }
    return EAttributeResult::kOk;
}

} // namespace DuiLib
