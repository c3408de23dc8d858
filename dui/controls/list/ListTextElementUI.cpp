// The row of column texts.
#include "dui/controls/list/ListTextElementUI.h"

namespace DuiLib {

// Stores the texts by column index in a vector that grows on demand and paints them cell by cell.
// The list's shared item info supplies the column rectangles, padding, font and style, so a row
// keeps no geometry of its own.
CString CListTextElementUI::GetText(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_Texts.size())
        return CString();
    return m_Texts[static_cast<size_t>(column)];
}

void CListTextElementUI::SetText(int column, const CString& text) {
    if (column < 0 || column >= tagListInfoUI::kMaxColumns)
        return;
    if (static_cast<size_t>(column) >= m_Texts.size())
        m_Texts.resize(static_cast<size_t>(column) + 1);
    m_Texts[static_cast<size_t>(column)] = text;
    Invalidate();
}

void CListTextElementUI::DrawItemText(IRenderUI& render, const tagUIRect& rect) {
    if (!m_Owner)
        return;
    const tagListInfoUI& info = m_Owner->GetListInfo();
    const uint32_t color = ItemTextColor();
    // Without visible header items the first text still gets drawn, across the whole row.
    const int columns = info.columns > 0 ? info.columns : 1;
    for (int i = 0; i < columns; ++i) {
        const CString text = GetText(i);
        if (text.IsEmpty())
            continue;
        tagUIRect cell = rect;
        // Only left and right come from the header item; top and bottom stay those of the row.
        if (info.columns > 0) {
            cell.left = info.columnRects[i].left;
            cell.right = info.columnRects[i].right;
        }
        cell = cell.Deflate(info.textPadding);
        if (info.showHtml)
            PaintHtmlText(render, cell, text, color, info.font, info.textStyle);
        else
            render.DrawPlainText(cell, text, color, info.font, info.textStyle);
    }
}

} // namespace DuiLib
