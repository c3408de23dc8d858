// CListContainerElementUI: a list row that is itself a layout of controls (rows built from templates).
#pragma once

#include "dui/controls/list/ListItemBaseUI.h"
#include "dui/layout/HorizontalLayoutUI.h"

namespace DuiLib {

/// A row laid out as a horizontal layout, selected and activated like any list element.
class CListContainerElementUI : public CListItemBaseUI<CHorizontalLayoutUI> {
public:
    std::u16string_view GetClass() const override { return u"ListContainerElement"; }
};

} // namespace DuiLib
