// The column caption.
#include "dui/controls/list/ListHeaderItemUI.h"

#include <algorithm>

namespace DuiLib {

namespace {

// A column is never dragged narrower than this.
constexpr int kMinColumnWidth = 16;

} // namespace

// Turns a button into a column caption that can be resized by dragging its right edge. DoEvent
// handles a drag as press, moves and release, held together by m_Sizing, and keeps those events
// from the button; other events reach it as usual.
CListHeaderItemUI::CListHeaderItemUI() = default;

bool CListHeaderItemUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    Notify(notify::kHeaderClick);
    return true;
}

void CListHeaderItemUI::DoEvent(tagEventUI& event) {
    if (m_Dragable && IsEnabled()) {
        // With a right edge at 200 and a separator of 4, a press at x = 196 or beyond starts a
        // drag.
        if (event.type == EUIEvent::kButtonDown && event.point.x >= m_Pos.right - m_SepWidth) {
            m_Sizing = true;
            m_SizingStart = event.point.x;
            m_SizingWidth = m_Pos.Width();
            return;
        }
        if (m_Sizing && event.type == EUIEvent::kMouseMove) {
            // Measured from the start of the drag, not from the last move: a width of 100 grabbed
            // at 198 becomes 52 at 150, and stays at 16 when the mouse is at 100.
            SetFixedWidth(std::max(kMinColumnWidth, m_SizingWidth + event.point.x - m_SizingStart));
            return;
        }
        if (m_Sizing && event.type == EUIEvent::kButtonUp) {
            m_Sizing = false;
            return;
        }
    }
    CButtonUI::DoEvent(event);
}

void CListHeaderItemUI::PaintStatusImage(IRenderUI& render) {
    CButtonUI::PaintStatusImage(render);
    if (!m_SepImage.IsEmpty()) {
        // Works on a copy so that the computed place is not stored and follows the caption's next
        // width. It is relative to the caption: 96 to 100 for a width of 100 and a separator of 4.
        tagImageDrawing sep = m_SepImage;
        if (!sep.hasDest) {
            sep.dest = tagUIRect{m_Pos.Width() - m_SepWidth, 0, m_Pos.Width(), m_Pos.Height()};
            sep.hasDest = true;
        }
        render.DrawImage(m_Pos, sep);
    }
}

EAttributeResult CListHeaderItemUI::SetAttribute(std::u16string_view name, const CString& value) {
    bool flag = false;
    int number = 0;
    if (name == u"dragable") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        SetDragable(flag);
    } else if (name == u"sepwidth") {
        if (!ParseUIInt(value, &number) || number < 0)
            return EAttributeResult::kBadValue;
        m_SepWidth = number;
    } else if (name == u"sepimage") {
        return ParseImageAttribute(value, &m_SepImage);
    } else {
        return CButtonUI::SetAttribute(name, value);
    }
    return EAttributeResult::kOk;
}

} // namespace DuiLib
