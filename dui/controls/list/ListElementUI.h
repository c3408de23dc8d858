// CListElementUI: the base of list elements drawn by the list's item look.
#pragma once

#include "dui/controls/list/ListItemBaseUI.h"

namespace DuiLib {

/// A list element drawn as one control: the item background, then the control's own painting,
/// then its texts (DrawItemText). The result tiles and the menu items derive from it.
class CListElementUI : public CListItemBaseUI<CControlUI> {
public:
    std::u16string_view GetClass() const override { return u"ListElement"; }
};

} // namespace DuiLib
