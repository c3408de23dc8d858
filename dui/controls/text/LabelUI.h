// CLabelUI: a control that shows a text, plain or as markup.
#pragma once

#include "dui/core/ControlUI.h"

namespace DuiLib {

/// A text in a font and colour of the window, aligned inside the control less its text padding.
/// Without a fixed height it asks for the font's height.
class CLabelUI : public CControlUI {
public:
    CLabelUI();
    std::u16string_view GetClass() const override { return u"Label"; }

    bool IsShowHtml() const { return m_ShowHtml; }
    /// Shows the text as the library's markup ("<b>", "<c #RRGGBB>" ...) or as it stands.
    void SetShowHtml(bool show = true);
    int GetFont() const { return m_Font; }
    void SetFont(int font);
    uint32_t GetTextColor() const { return m_TextColor; }
    void SetTextColor(uint32_t argb);
    uint32_t GetDisabledTextColor() const { return m_DisabledTextColor; }
    void SetDisabledTextColor(uint32_t argb);
    uint32_t GetTextStyle() const { return m_TextStyle; }
    void SetTextStyle(uint32_t style);
    const tagUIRect& GetTextPadding() const { return m_TextPadding; }
    void SetTextPadding(const tagUIRect& padding);
    bool IsAutoCalcWidth() const { return m_AutoCalcWidth; }
    void SetAutoCalcWidth(bool on);

    void SetText(const CString& text) override;
    tagUISize EstimateSize(tagUISize available) override;
    void PaintText(IRenderUI& render) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

protected:
    /// The colour the text is drawn in now (by the enabled state; subclasses add theirs).
    virtual uint32_t CurrentTextColor() const;
    /// Draws text (plain or markup) into the control's text rectangle; returns the link rectangles.
    std::vector<std::pair<int, tagUIRect>> DrawLabelText(IRenderUI& render, const CString& text,
                                                         uint32_t color);

    uint32_t m_TextColor = 0;
    uint32_t m_DisabledTextColor = 0;
    int m_Font = -1;
    uint32_t m_TextStyle = kTextVCenter | kTextSingleLine;
    tagUIRect m_TextPadding;
    bool m_ShowHtml = false;
    bool m_AutoCalcWidth = false;
};

} // namespace DuiLib
