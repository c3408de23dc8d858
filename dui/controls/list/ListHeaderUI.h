// CListHeaderUI: the row of column captions above a list.
#pragma once

#include "dui/layout/HorizontalLayoutUI.h"

namespace DuiLib {

/// The header: a horizontal layout of CListHeaderItemUI captions. Without a fixed height it is as
/// tall as its tallest caption.
class CListHeaderUI : public CHorizontalLayoutUI {
public:
    std::u16string_view GetClass() const override { return u"ListHeader"; }
    tagUISize EstimateSize(tagUISize available) override;
};

} // namespace DuiLib
