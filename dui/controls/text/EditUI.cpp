// The edit field.
#include "dui/controls/text/EditUI.h"

#include "dui/core/PaintManagerUI.h"

namespace DuiLib {

CEditUI::CEditUI() {
    m_TextStyle = kTextLeft | kTextVCenter | kTextSingleLine;
    m_TextPadding = tagUIRect{4, 3, 4, 3};
}

void CEditUI::SetReadOnly(bool readOnly) {
    m_ReadOnly = readOnly;
    Invalidate();
}

void CEditUI::SetPasswordMode(bool on) {
    m_Password = on;
    Invalidate();
}

// Zero or a negative count selects 255. Text already held is not shortened; the new limit applies
// from the next SetText or native change.
void CEditUI::SetMaxChar(int count) {
    m_MaxChar = count > 0 ? count : 255;
}

// Applies the length limit only; the digit filter is in LimitText, which this path does not use.
void CEditUI::SetText(const CString& text) {
    CLabelUI::SetText(m_MaxChar > 0 && text.GetLength() > m_MaxChar ? text.Left(m_MaxChar) : text);
}

// Filters before it cuts, so rejected characters do not use up the limit: "a1b2c3" with numbers
// only and a limit of 2 gives "12", whereas cutting first would leave "1". A limit of 0 or less
// means no limit.
CString CEditUI::LimitText(const CString& text, bool numberOnly, int maxChar) {
    CString kept;
    if (numberOnly) {
        for (int i = 0; i < text.GetLength(); ++i)
            if (text[i] >= u'0' && text[i] <= u'9')
                kept += text[i];
    } else {
        kept = text;
    }
    if (maxChar > 0 && kept.GetLength() > maxChar)
        kept = kept.Left(maxChar);
    return kept;
}

// Takes in what the user typed. The comparison is made after limiting, so input that is wholly
// rejected, such as a letter in a number field, sends no notification. m_Text is written directly
// because the limits have already been applied.
void CEditUI::OnNativeTextChanged(const CString& text) {
    const CString kept = LimitText(text, m_NumberOnly, m_MaxChar);
    if (kept == m_Text)
        return;
    m_Text = kept;
    Notify(notify::kTextChanged);
}

void CEditUI::DoEvent(tagEventUI& event) {
    switch (event.type) {
    case EUIEvent::kButtonDown:
    case EUIEvent::kSetFocus:
        // Focus must also reach the base class, and does so before editing begins. A press is
        // handled here alone.
        if (event.type == EUIEvent::kSetFocus)
            CLabelUI::DoEvent(event);
        // A control not yet attached to a manager, or whose manager has no host, cannot start
        // editing. Read-only is not tested, so such a field reaches BeginEdit too.
        if (IsEnabled() && m_Manager && m_Manager->GetHost())
            m_Manager->GetHost()->BeginEdit(this);
        return;
    case EUIEvent::kMouseEnter:
        m_EditState |= kStateHot;
        Invalidate();
        return;
    case EUIEvent::kMouseLeave:
        m_EditState &= ~kStateHot;
        Invalidate();
        return;
    default:
        CLabelUI::DoEvent(event);
    }
}

void CEditUI::PaintStatusImage(IRenderUI& render) {
    // Disabled comes before focused, and focused before hot. A state without a picture is passed
    // over, so a focused field with no focused picture can still show the hot one.
    const tagImageDrawing* image = &m_NormalImage;
    if (!IsEnabled() && !m_DisabledImage.IsEmpty())
        image = &m_DisabledImage;
    else if (IsFocused() && !m_FocusedImage.IsEmpty())
        image = &m_FocusedImage;
    else if ((m_EditState & kStateHot) && !m_HotImage.IsEmpty())
        image = &m_HotImage;
    DrawImage(render, *image);
}

void CEditUI::PaintText(IRenderUI& render) {
    // One star for each UTF-16 unit, so "abc" is drawn as "***"; m_Text keeps the real text.
    const CString shown = m_Password ? CString(u'*', static_cast<size_t>(m_Text.GetLength())) : m_Text;
    const bool html = m_ShowHtml;
    // Markup is switched off for this one draw so that typed text such as "<b>" appears as
    // written, and the control's own setting is put back afterwards.
    m_ShowHtml = false;
    DrawLabelText(render, shown, CurrentTextColor());
    m_ShowHtml = html;
}

EAttributeResult CEditUI::SetAttribute(std::u16string_view name, const CString& value) {
    bool flag = false;
    int number = 0;
    if (name == u"readonly") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        SetReadOnly(flag);
    } else if (name == u"password") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        SetPasswordMode(flag);
    } else if (name == u"maxchar") {
        // Zero and negative limits are refused here, although SetMaxChar itself would turn them
        // into 255.
        if (!ParseUIInt(value, &number) || number <= 0)
            return EAttributeResult::kBadValue;
        SetMaxChar(number);
    } else if (name == u"numberonly") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        SetNumberOnly(flag);
    } else if (name == u"nativebkcolor") {
        return ParseUIColor(value, &m_NativeBkColor) ? EAttributeResult::kOk : EAttributeResult::kBadValue;
    } else if (name == u"normalimage") {
        return ParseImageAttribute(value, &m_NormalImage);
    } else if (name == u"hotimage") {
        return ParseImageAttribute(value, &m_HotImage);
    } else if (name == u"focusedimage") {
        return ParseImageAttribute(value, &m_FocusedImage);
    } else if (name == u"disabledimage") {
        return ParseImageAttribute(value, &m_DisabledImage);
    } else {
        return CLabelUI::SetAttribute(name, value);
    }
    return EAttributeResult::kOk;
}

} // namespace DuiLib
