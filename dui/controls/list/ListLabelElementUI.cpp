// The one-text list row.
#include "dui/controls/list/ListLabelElementUI.h"

#include "dui/core/PaintManagerUI.h"

namespace DuiLib {

namespace {

// Rows of no fixed height are their font's height plus this margin.
constexpr int kRowMargin = 8;

} // namespace

// Sizes and draws a row that shows a single text, using the font, padding and style from the
// list's item look. A fixed height wins; otherwise the height is measured.
tagUISize CListLabelElementUI::EstimateSize(tagUISize) {
    tagUISize size = m_FixedSize;
    if (size.cy == 0 && m_Manager && m_Manager->GetHost()) {
        tagHtmlStyle style;
        style.font = m_Owner ? m_Owner->GetListInfo().font : -1;
        // Measures a sample, not the row's own text, so rows of one font are equally tall: a
        // measured 16 gives 24.
        size.cy = m_Manager->GetHost()->MeasureText(u"Wg", style).cy + kRowMargin;
    }
    return size;
}

void CListLabelElementUI::DrawItemText(IRenderUI& render, const tagUIRect& rect) {
    // The font and padding come from the list, so without an owner no text is drawn.
    if (m_Text.IsEmpty() || !m_Owner)
        return;
    const tagListInfoUI& info = m_Owner->GetListInfo();
    const tagUIRect rc = rect.Deflate(info.textPadding);
    if (info.showHtml)
        PaintHtmlText(render, rc, m_Text, ItemTextColor(), info.font, info.textStyle);
    else
        render.DrawPlainText(rc, m_Text, ItemTextColor(), info.font, info.textStyle);
}

} // namespace DuiLib
