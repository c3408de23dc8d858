// The label: text attributes, its size and its drawing.
#include "dui/controls/text/LabelUI.h"

#include "dui/core/PaintManagerUI.h"

namespace DuiLib {

namespace {

// A label of no fixed height is its font's height plus this margin, as the system's statics are.
constexpr int kLabelHeightMargin = 4;

} // namespace

CLabelUI::CLabelUI() = default;

void CLabelUI::SetShowHtml(bool show) {
    if (m_ShowHtml == show)
        return;
    m_ShowHtml = show;
    Invalidate();
}

// The font decides the height EstimateSize returns, and the width too when that follows the text,
// so a new font needs a layout as well as a repaint. The colour and style setters only repaint,
// because EstimateSize reads neither.
void CLabelUI::SetFont(int font) {
    m_Font = font;
    NeedUpdate();
    Invalidate();
}

void CLabelUI::SetTextColor(uint32_t argb) {
    m_TextColor = argb;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(uint32_t argb) {
    m_DisabledTextColor = argb;
    Invalidate();
}

void CLabelUI::SetTextStyle(uint32_t style) {
    m_TextStyle = style;
    Invalidate();
}

void CLabelUI::SetTextPadding(const tagUIRect& padding) {
    m_TextPadding = padding;
    NeedUpdate();
    Invalidate();
}

void CLabelUI::SetAutoCalcWidth(bool on) {
    m_AutoCalcWidth = on;
    NeedUpdate();
}

// An equal text returns before the base class is reached. A different one asks for a layout only
// when the width follows the text, since the height is measured from a fixed sample and stays the
// same.
void CLabelUI::SetText(const CString& text) {
    if (text == m_Text)
        return;
    CControlUI::SetText(text);
    if (m_AutoCalcWidth)
        NeedUpdate();
}

// Starts from the fixed size and replaces what must be measured: the width whenever auto width is
// on, even over a fixed one, and the height only when it is 0. Without a manager or host nothing
// can be measured, and a 0 stays 0, which CContainerUI::SetPos takes as "use all the room".
tagUISize CLabelUI::EstimateSize(tagUISize available) {
    tagUISize size = m_FixedSize;
    IPaintHostUI* host = m_Manager ? m_Manager->GetHost() : nullptr;
    tagHtmlStyle style;
    style.font = m_Font;
    if (m_AutoCalcWidth && host) {
        // Markup is measured as its plain text, so that the tags add no width. The whole text is
        // measured in m_Font.
        const CString shown = m_ShowHtml ? HtmlPlainText(m_Text) : m_Text;
        size.cx = host->MeasureText(shown.View(), style).cx + m_TextPadding.left + m_TextPadding.right;
    }
    // The sample has a capital and a descender, so the height does not depend on the text and an
    // empty label keeps its line. With a measured height of 16 and a text padding of 2 above and
    // below, the result is 16 + 4 + 2 + 2 = 24.
    if (size.cy == 0 && host)
        size.cy = host->MeasureText(u"Wg", style).cy + kLabelHeightMargin + m_TextPadding.top +
                  m_TextPadding.bottom;
    (void)available;
    return size;
}

// A colour of 0 means "not set" and falls through to the manager's default, then to a constant
// when there is no manager. A disabled label never uses m_TextColor.
uint32_t CLabelUI::CurrentTextColor() const {
    if (!IsEnabled()) {
        if (m_DisabledTextColor)
            return m_DisabledTextColor;
        return m_Manager ? m_Manager->GetDefaultDisabledColor() : 0xFFA7A6AA;
    }
    if (m_TextColor)
        return m_TextColor;
    return m_Manager ? m_Manager->GetDefaultFontColor() : 0xFF000000;
}

// The text is a parameter so that a subclass can draw something other than m_Text. Only markup can
// yield link rectangles; plain or empty text returns an empty list.
std::vector<std::pair<int, tagUIRect>> CLabelUI::DrawLabelText(IRenderUI& render, const CString& text,
                                                               uint32_t color) {
    if (text.IsEmpty())
        return {};
    const tagUIRect rc = m_Pos.Deflate(m_TextPadding);
    if (m_ShowHtml)
        return PaintHtmlText(render, rc, text, color, m_Font, m_TextStyle);
    render.DrawPlainText(rc, text, color, m_Font, m_TextStyle);
    return {};
}

void CLabelUI::PaintText(IRenderUI& render) {
    DrawLabelText(render, m_Text, CurrentTextColor());
}

EAttributeResult CLabelUI::SetAttribute(std::u16string_view name, const CString& value) {
    using R = EAttributeResult;
    uint32_t color = 0;
    int number = 0;
    bool flag = false;
    tagUIRect rect;
    if (name == u"align") {
        // All three alignment bits are cleared first, so that an earlier alignment cannot remain
        // beside the new one. A bad value returns before SetTextStyle and leaves the style as it
        // was.
        uint32_t style = m_TextStyle & ~(kTextLeft | kTextCenter | kTextRight);
        if (value == u"left")
            style |= kTextLeft;
        else if (value == u"center")
            style |= kTextCenter;
        else if (value == u"right")
            style |= kTextRight;
        else
            return R::kBadValue;
        SetTextStyle(style);
    } else if (name == u"valign") {
        uint32_t style = m_TextStyle & ~(kTextTop | kTextVCenter | kTextBottom);
        if (value == u"top")
            style |= kTextTop;
        else if (value == u"vcenter" || value == u"center")
            style |= kTextVCenter;
        else if (value == u"bottom")
            style |= kTextBottom;
        else
            return R::kBadValue;
        SetTextStyle(style);
    } else if (name == u"endellipsis") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetTextStyle(flag ? (m_TextStyle | kTextEndEllipsis) : (m_TextStyle & ~kTextEndEllipsis));
    } else if (name == u"wordbreak" || name == u"multiline") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        // Word break and single line are switched as a pair, so exactly one of them is set
        // afterwards.
        SetTextStyle(flag ? ((m_TextStyle | kTextWordBreak) & ~kTextSingleLine)
                          : ((m_TextStyle & ~kTextWordBreak) | kTextSingleLine));
    } else if (name == u"font") {
        // -1 is the initial value of m_Font and stays allowed, so markup can go back to it;
        // anything lower is refused.
        if (!ParseUIInt(value, &number) || number < -1)
            return R::kBadValue;
        SetFont(number);
    } else if (name == u"textcolor") {
        if (!ParseUIColor(value, &color))
            return R::kBadValue;
        SetTextColor(color);
    } else if (name == u"disabledtextcolor") {
        if (!ParseUIColor(value, &color))
            return R::kBadValue;
        SetDisabledTextColor(color);
    } else if (name == u"textpadding") {
        if (!ParseUIRect(value, &rect))
            return R::kBadValue;
        SetTextPadding(rect);
    } else if (name == u"showhtml") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetShowHtml(flag);
    } else if (name == u"autocalcwidth") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetAutoCalcWidth(flag);
    } else {
        return CControlUI::SetAttribute(name, value);
    }
    return R::kOk;
}

} // namespace DuiLib
