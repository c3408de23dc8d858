// CHorizontalLayoutUI: children side by side from left to right.
#pragma once

#include "dui/core/ContainerUI.h"

namespace DuiLib {

/// Places its children rightwards: fixed widths stay, the others share the rest (see DistributeAxis);
/// a child without a fixed height takes the full height. Content wider than the container scrolls
/// when the horizontal scroll bar is enabled.
class CHorizontalLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"HorizontalLayout"; }
    void SetPos(const tagUIRect& rect) override;
};

} // namespace DuiLib
