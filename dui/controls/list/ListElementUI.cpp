// List elements: selection, events and the item background.
#include "dui/controls/list/ListElementUI.h"

#include "dui/core/PaintManagerUI.h"

namespace DuiLib {

// Gives list elements their mouse and key behaviour, their background and their text colour. An
// element's DoEvent passes its hot-state bits to HandleListElementEvent, which changes them and
// asks for a repaint; the next DoPaint reads the same bits with the selection flag to choose the
// look. A press does not set the flag here: it goes to the owner's SelectItem. Elements without an
// owner still notify and turn hot, but get no item background.
void HandleListElementEvent(CControlUI* self, IListItemUI* item, uint32_t* buttonState, tagEventUI& event,
                            bool* handled) {
    *handled = true;
    IListOwnerUI* owner = item->GetOwner();
    switch (event.type) {
    case EUIEvent::kButtonDown:
    case EUIEvent::kRightButtonDown:
        if (self->IsEnabled()) {
            // The list is asked to select, and to take the focus, before the click is notified, so
            // listeners run after the selection request.
            if (owner)
                owner->SelectItem(item->GetIndex(), true);
            self->Notify(notify::kItemClick);
            self->Invalidate();
        }
        return;
    case EUIEvent::kDoubleClick:
        if (self->IsEnabled())
            self->Activate();
        return;
    case EUIEvent::kMouseEnter:
        if (self->IsEnabled()) {
            *buttonState |= kStateHot;
            self->Invalidate();
        }
        return;
    case EUIEvent::kMouseLeave:
        // There is no test for enabled here, so an element disabled while the mouse is over it
        // still loses its hot state.
        if (*buttonState & kStateHot) {
            *buttonState &= ~kStateHot;
            self->Invalidate();
        }
        return;
    case EUIEvent::kKeyDown:
    case EUIEvent::kScrollWheel:
        // Without an owner the event falls through to handled = false, and the control class gets
        // it.
        if (owner) {
            owner->DoListEvent(event);
            return;
        }
        break;
    default:
        break;
    }
    *handled = false;
}

void PaintListItemBk(IRenderUI& render, const tagUIRect& rect, IListOwnerUI* owner, bool selected,
                     uint32_t state, bool enabled) {
    if (!owner)
        return;
    const tagListInfoUI& info = owner->GetListInfo();
    uint32_t color = info.bkColor;
    const tagImageDrawing* image = &info.bkImage;
    // Selected wins over hot, and a disabled element keeps the plain look in both cases. Colour
    // and image are switched together, so an empty selected image does not fall back to the plain
    // one.
    if (selected && enabled) {
        color = info.selectedBkColor;
        image = &info.selectedImage;
    } else if ((state & kStateHot) && enabled) {
        color = info.hotBkColor;
        image = &info.hotImage;
    }
    if (color)
        render.FillRect(rect, color);
    if (!image->IsEmpty())
        render.DrawImage(rect, *image);
    // The line takes the last pixel row inside the rectangle: for a row from 20 to 40 it lies at y
    // = 39, clear of the next row.
    if (info.lineColor)
        render.DrawLine(tagUIPoint{rect.left, rect.bottom - 1}, tagUIPoint{rect.right, rect.bottom - 1}, 1,
                        info.lineColor);
}

bool CListElementUI::Select(bool select) {
    if (!IsEnabled() && select)
        return false;
    // No change counts as success but causes no repaint.
    if (m_Selected == select)
        return true;
    m_Selected = select;
    Invalidate();
    return true;
}

bool CListElementUI::Activate() {
    // The base decides whether activation may happen; when it refuses, nothing is notified.
    if (!CControlUI::Activate())
        return false;
    Notify(notify::kItemActivate);
    return true;
}

void CListElementUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    // Must follow the base call, because IsVisible is read after the change. Index -1 clears the
    // list's selection, so that no hidden element stays current.
    if (!IsVisible() && m_Selected && m_Owner)
        m_Owner->SelectItem(-1);
}

void CListElementUI::DoEvent(tagEventUI& event) {
    bool handled = false;
    HandleListElementEvent(this, this, &m_ButtonState, event, &handled);
    if (!handled)
        CControlUI::DoEvent(event);
}

void CListElementUI::DrawItemBk(IRenderUI& render, const tagUIRect& rect) {
    PaintListItemBk(render, rect, m_Owner, m_Selected, m_ButtonState, IsEnabled());
}

uint32_t CListElementUI::ItemTextColor() const {
    if (!m_Owner)
        return m_Manager ? m_Manager->GetDefaultFontColor() : 0xFF000000;
    const tagListInfoUI& info = m_Owner->GetListInfo();
    // A colour of 0 means not set. A selected element whose list has no selected text colour may
    // thus still take the hot one, and if the chosen colour is 0 the manager's default is used at
    // the end.
    uint32_t color = info.textColor;
    if (!IsEnabled())
        color = info.disabledTextColor;
    else if (m_Selected && info.selectedTextColor)
        color = info.selectedTextColor;
    else if ((m_ButtonState & kStateHot) && info.hotTextColor)
        color = info.hotTextColor;
    if (!color)
        color = m_Manager ? m_Manager->GetDefaultFontColor() : 0xFF000000;
    return color;
}

void CListElementUI::DrawItemText(IRenderUI&, const tagUIRect&) {}

void CListElementUI::DoPaint(IRenderUI& render, const tagUIRect& paintRect) {
    if (!paintRect.Intersects(m_Pos))
        return;
    // Background, control and texts are drawn in this order because each covers the one before.
    DrawItemBk(render, m_Pos);
    CControlUI::DoPaint(render, paintRect);
    DrawItemText(render, m_Pos);
}

} // namespace DuiLib
