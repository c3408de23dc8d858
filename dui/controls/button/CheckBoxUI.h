// CCheckBoxUI: an option without a group, toggled by every click.
#pragma once

#include "dui/controls/button/OptionUI.h"

namespace DuiLib {

/// A check box.
class CCheckBoxUI : public COptionUI {
public:
    CCheckBoxUI();
    std::u16string_view GetClass() const override { return u"CheckBox"; }
    bool GetCheck() const { return IsSelected(); }
    void SetCheck(bool checked) { Selected(checked); }
};

} // namespace DuiLib
