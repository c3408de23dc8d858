// CListBodyUI: the scrolling part of a list that holds its elements, as rows or as tiles.
#pragma once

#include "dui/layout/VerticalLayoutUI.h"

namespace DuiLib {

class CListUI;

/// The elements of a list. In row mode they stack like a vertical layout; in tile mode they are
/// placed left to right in their fixed sizes, wrapping at the right edge. A change of the scroll
/// position makes the list notify "scroll".
class CListBodyUI : public CVerticalLayoutUI {
public:
    explicit CListBodyUI(CListUI* owner) : m_Owner(owner) {}
    std::u16string_view GetClass() const override { return u"ListBody"; }

    bool IsTileMode() const { return m_TileMode; }
    void SetTileMode(bool tiles);
    void SetPos(const tagUIRect& rect) override;
    void DoEvent(tagEventUI& event) override;

protected:
    void OnScrollChanged() override;

private:
    void LayoutTiles();

    CListUI* m_Owner;
    bool m_TileMode = false;
};

} // namespace DuiLib
