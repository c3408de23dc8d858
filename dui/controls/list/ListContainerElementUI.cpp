// The row that holds controls.
#include "dui/controls/list/ListContainerElementUI.h"

#include "dui/controls/list/ListElementUI.h"

namespace DuiLib {

// Makes a horizontal layout of controls act as a list row: HandleListElementEvent sees each event
// first and the layout gets what it leaves, while painting lays the item background down before
// the layout draws over it.
bool CListContainerElementUI::Select(bool select) {
    // A disabled row refuses to be selected but can still be deselected.
    if (!IsEnabled() && select)
        return false;
    if (m_Selected == select)
        return true;
    m_Selected = select;
    Invalidate();
    return true;
}

// Draws nothing, since the row's content is its child controls.
void CListContainerElementUI::DrawItemText(IRenderUI&, const tagUIRect&) {}

bool CListContainerElementUI::Activate() {
    if (!CControlUI::Activate())
        return false;
    Notify(notify::kItemActivate);
    return true;
}

void CListContainerElementUI::DoEvent(tagEventUI& event) {
    bool handled = false;
    HandleListElementEvent(this, this, &m_ButtonState, event, &handled);
    if (!handled)
        CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::DoPaint(IRenderUI& render, const tagUIRect& paintRect) {
    if (!paintRect.Intersects(m_Pos))
        return;
    PaintListItemBk(render, m_Pos, m_Owner, m_Selected, m_ButtonState, IsEnabled());
    CHorizontalLayoutUI::DoPaint(render, paintRect);
}

} // namespace DuiLib
