// CListBodyUI: the scrolling part of a list that holds its elements, as rows or as tiles.
#pragma once

#include "dui/layout/VerticalLayoutUI.h"

namespace DuiLib {

class CListUI;

/// The elements of a list. In row mode they stack like a vertical layout; in tile mode they are
/// placed left to right in their fixed sizes, wrapping at the right edge. A change of the scroll
/// position makes the list notify "scroll". In owner-data mode the body holds no elements: it lays
/// out the list's shown rows by position (rows of one height, or tiles of one size) and draws only
/// those in sight through the list's data source.
class CListBodyUI : public CVerticalLayoutUI {
public:
    /// The keyboard goes to the list, never to its body.
    explicit CListBodyUI(CListUI* owner) : m_Owner(owner) { m_KeyboardEnabled = false; }
    std::u16string_view GetClass() const override { return u"ListBody"; }

    bool IsTileMode() const { return m_TileMode; }
    void SetTileMode(bool tiles);
    void SetPos(const tagUIRect& rect) override;
    void DoEvent(tagEventUI& event) override;
    void DoPaint(IRenderUI& render, const tagUIRect& paintRect) override;
    CControlUI* FindControlAt(tagUIPoint pt) override;
    CString GetToolTipAt(tagUIPoint pt, tagUIRect* area) const override;

    // Owner-data geometry, in client coordinates.
    /// The rectangle of a shown position (it may lie outside the view).
    tagUIRect PositionRect(int position) const;
    /// The shown position under a point, or -1.
    int PositionAt(tagUIPoint pt) const;
    /// The first and last positions at least partly in view; last < first when none is.
    void PositionsInView(int* first, int* last) const;
    /// Rows per line: 1 for detail rows, as many tiles as fit for tiles.
    int Columns() const;

protected:
    void OnScrollChanged() override;

private:
    void LayoutTiles();
    void LayoutOwnerData();
    int LineHeight() const;

    CListUI* m_Owner;
    bool m_TileMode = false;
};

} // namespace DuiLib
