// CListLabelElementUI: a list element that shows one text.
#pragma once

#include "dui/controls/list/ListElementUI.h"

namespace DuiLib {

/// A one-text list row in the list's item font and colours (markup when the list shows markup).
class CListLabelElementUI : public CListElementUI {
public:
    std::u16string_view GetClass() const override { return u"ListLabelElement"; }
    tagUISize EstimateSize(tagUISize available) override;
    void DrawItemText(IRenderUI& render, const tagUIRect& rect) override;
};

} // namespace DuiLib
