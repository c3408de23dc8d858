// The button: its states, events and pictures.
#include "dui/controls/button/ButtonUI.h"

namespace DuiLib {

// Turns mouse and key events into state flags, and the flags into colours and pictures. A press
// sets both the pushed and the captured flag; moving changes only the pushed one, and the release
// ends the capture and calls Activate when it lies inside the button. Activate sends the click,
// for the mouse and the keyboard alike. The paint methods only read the flags, so code that
// changes a flag must also invalidate the control.
CButtonUI::CButtonUI() {
    m_TextStyle = kTextCenter | kTextVCenter | kTextSingleLine;
}

bool CButtonUI::Activate() {
    // When the base class refuses activation, no click is sent.
    if (!CControlUI::Activate())
        return false;
    Notify(notify::kClick);
    return true;
}

void CButtonUI::SetEnabled(bool enabled) {
    CControlUI::SetEnabled(enabled);
    // Dropping the capture too means that a release after disabling cannot click, and a button
    // enabled again does not look hot or pushed.
    if (!enabled)
        m_ButtonState = 0;
}

void CButtonUI::PaintFocusMark(IRenderUI& render) {
    // The primary colour marks the focus; on a filled primary button, whose text is white, the
    // mark is white like its text, or it would not show.
    const uint32_t color = CurrentTextColor();
    if (color != 0xFFFFFFFF) {
        CLabelUI::PaintFocusMark(render);
        return;
    }
    tagUIRect mark = m_Pos;
    mark.left += 3;
    mark.top += 3;
    mark.right -= 3;
    mark.bottom -= 3;
    if (mark.right > mark.left && mark.bottom > mark.top)
        render.DrawBorder(mark, 1, color);
}

void CButtonUI::DoEvent(tagEventUI& event) {
    switch (event.type) {
    case EUIEvent::kButtonDown:
    case EUIEvent::kDoubleClick:
        if (IsEnabled() && m_Pos.Contains(event.point)) {
            m_ButtonState |= kStatePushed | kStateCaptured;
            Invalidate();
        }
        return;
    case EUIEvent::kMouseMove:
        if (m_ButtonState & kStateCaptured) {
            const uint32_t before = m_ButtonState;
            if (m_Pos.Contains(event.point))
                m_ButtonState |= kStatePushed;
            else
                m_ButtonState &= ~kStatePushed;
            if (before != m_ButtonState)
                Invalidate();
        }
        return;
    case EUIEvent::kButtonUp:
        if (m_ButtonState & kStateCaptured) {
            const bool inside = m_Pos.Contains(event.point);
            m_ButtonState &= ~(kStatePushed | kStateCaptured);
            Invalidate();
            if (inside)
                Activate();
        }
        return;
    case EUIEvent::kMouseEnter:
        if (IsEnabled()) {
            m_ButtonState |= kStateHot;
            Invalidate();
        }
        return;
    case EUIEvent::kMouseLeave:
        if (m_ButtonState & kStateHot) {
            m_ButtonState &= ~kStateHot;
            Invalidate();
        }
        return;
    case EUIEvent::kKeyDown:
        // As on Windows: Enter clicks at once, Space pushes the button and clicks when released, so
        // that the release never reaches the window behind a box that the click closed.
        if (IsKeyboardEnabled() && event.key == kKeyReturn) {
            Activate();
            return;
        }
        if (IsKeyboardEnabled() && IsEnabled() && event.key == kKeySpace) {
            m_ButtonState |= kStatePushed | kStateKeyPushed;
            Invalidate();
            return;
        }
        break;
    case EUIEvent::kKeyRelease:
        if (event.key == kKeySpace && (m_ButtonState & kStateKeyPushed)) {
            m_ButtonState &= ~(kStatePushed | kStateKeyPushed);
            Invalidate();
            Activate();
            return;
        }
        break;
    case EUIEvent::kKillFocus:
        // Focus gone while Space is held: no click follows.
        if (m_ButtonState & kStateKeyPushed) {
            m_ButtonState &= ~(kStatePushed | kStateKeyPushed);
            Invalidate();
        }
        break;
    default:
        break;
    }
    CLabelUI::DoEvent(event);
}

uint32_t CButtonUI::CurrentTextColor() const {
    if (IsEnabled()) {
        // A colour of 0 means not set and passes the choice on: a pushed, hot button with only a
        // hot colour is drawn in that one. Disabled buttons go straight to the label's colour.
        if ((m_ButtonState & kStatePushed) && m_PushedTextColor)
            return m_PushedTextColor;
        if ((m_ButtonState & kStateHot) && m_HotTextColor)
            return m_HotTextColor;
        if (IsFocused() && m_FocusedTextColor)
            return m_FocusedTextColor;
    }
    return CLabelUI::CurrentTextColor();
}

void CButtonUI::PaintBkColor(IRenderUI& render) {
    if ((m_ButtonState & kStateHot) && m_HotBkColor && IsEnabled()) {
        render.FillRect(m_Pos, m_HotBkColor);
        return;
    }
    CLabelUI::PaintBkColor(render);
}

// The first state that applies and has a picture wins, in the order disabled, pushed, hot,
// focused; a missing picture falls through to the next, at last to the normal one, which may be
// empty.
const tagImageDrawing& CButtonUI::StateImage() const {
    if (!IsEnabled() && !m_DisabledImage.IsEmpty())
        return m_DisabledImage;
    if ((m_ButtonState & kStatePushed) && !m_PushedImage.IsEmpty())
        return m_PushedImage;
    if ((m_ButtonState & kStateHot) && !m_HotImage.IsEmpty())
        return m_HotImage;
    if (IsFocused() && !m_FocusedImage.IsEmpty())
        return m_FocusedImage;
    return m_NormalImage;
}

void CButtonUI::PaintStatusImage(IRenderUI& render) {
    DrawImage(render, StateImage());
    // The fore picture is drawn second, so it lies over the state picture.
    if ((m_ButtonState & kStateHot) && !m_HotForeImage.IsEmpty())
        DrawImage(render, m_HotForeImage);
    else
        DrawImage(render, m_ForeImage);
}

EAttributeResult CButtonUI::SetAttribute(std::u16string_view name, const CString& value) {
    struct tagImageAttribute {
        std::u16string_view name;
        tagImageDrawing CButtonUI::*imageDesc;
    };
    static const tagImageAttribute kImages[] = {
        {u"normalimage", &CButtonUI::m_NormalImage},     {u"hotimage", &CButtonUI::m_HotImage},
        {u"pushedimage", &CButtonUI::m_PushedImage},     {u"focusedimage", &CButtonUI::m_FocusedImage},
        {u"disabledimage", &CButtonUI::m_DisabledImage}, {u"foreimage", &CButtonUI::m_ForeImage},
        {u"hotforeimage", &CButtonUI::m_HotForeImage},
    };
    for (const tagImageAttribute& a : kImages) {
        if (a.name == name) {
            Invalidate();
            return ParseImageAttribute(value, &(this->*a.imageDesc));
        }
    }
    struct tagColorAttribute {
        std::u16string_view name;
        uint32_t CButtonUI::*color;
    };
    static const tagColorAttribute kColors[] = {
        {u"hottextcolor", &CButtonUI::m_HotTextColor},
        {u"pushedtextcolor", &CButtonUI::m_PushedTextColor},
        {u"focusedtextcolor", &CButtonUI::m_FocusedTextColor},
        {u"hotbkcolor", &CButtonUI::m_HotBkColor},
    };
    if (name == u"default") {
        bool flag = false;
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        m_Default = flag;
        return EAttributeResult::kOk;
    }
    for (const tagColorAttribute& a : kColors) {
        if (a.name == name) {
            Invalidate();
            return ParseUIColor(value, &(this->*a.color)) ? EAttributeResult::kOk
                                                          : EAttributeResult::kBadValue;
        }
    }
    return CLabelUI::SetAttribute(name, value);
}

} // namespace DuiLib
