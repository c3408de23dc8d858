// CVerticalLayoutUI: children stacked from top to bottom.
#pragma once

#include "dui/core/ContainerUI.h"

namespace DuiLib {

/// Stacks its children downwards: fixed heights stay, the others share the rest (see DistributeAxis);
/// a child without a fixed width takes the full width. Content taller than the container scrolls
/// when the vertical scroll bar is enabled.
class CVerticalLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"VerticalLayout"; }
    void SetPos(const tagUIRect& rect) override;
};

} // namespace DuiLib
