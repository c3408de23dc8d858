// CListTextElementUI: a list row with one text per header column.
#pragma once

#include "dui/controls/list/ListLabelElementUI.h"

#include <vector>

namespace DuiLib {

/// A row of column texts, each drawn under its header item.
class CListTextElementUI : public CListLabelElementUI {
public:
    std::u16string_view GetClass() const override { return u"ListTextElement"; }
    /// The text of a column; empty for a column that has none.
    CString GetText(int column) const;
    void SetText(int column, const CString& text);
    using CListLabelElementUI::GetText;
    using CListLabelElementUI::SetText;
    void DrawItemText(IRenderUI& render, const tagUIRect& rect) override;

private:
    std::vector<CString> m_Texts;
};

} // namespace DuiLib
