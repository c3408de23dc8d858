// What the list elements share: their events, background and text colour.
#include "dui/controls/list/ListItemBaseUI.h"

#include "dui/core/PaintManagerUI.h"

namespace DuiLib {

// Holds the parts of a list element that do not depend on its control class, as free functions
// that CListItemBaseUI calls with its own owner, selection flag and state bits. The event function
// is the one that writes the state bits; the background and colour functions only read them. Each
// accepts a null owner.
void HandleListElementEvent(CControlUI* self, IListItemUI* item, uint32_t* buttonState, tagEventUI& event,
                            bool* handled) {
    *handled = true;
    IListOwnerUI* owner = item->GetOwner();
    switch (event.type) {
    case EUIEvent::kButtonDown:
    case EUIEvent::kRightButtonDown:
        if (self->IsEnabled()) {
            if (owner)
                owner->SelectItem(item->GetIndex(), true);
            self->Notify(notify::kItemClick);
            self->Invalidate();
        }
        return;
    case EUIEvent::kDoubleClick:
        // The element's own Activate runs here, and that is where the activation is notified.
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
        if (*buttonState & kStateHot) {
            *buttonState &= ~kStateHot;
            self->Invalidate();
        }
        return;
    case EUIEvent::kKeyDown:
    case EUIEvent::kScrollWheel:
        if (owner) {
            owner->DoListEvent(event);
            return;
        }
        // Reached only without an owner: the key or wheel turn is then reported as not handled.
        break;
    default:
        break;
    }
    *handled = false;
}

void PaintListItemBk(IRenderUI& render, const tagUIRect& rect, IListOwnerUI* owner, bool selected,
                     uint32_t state, bool enabled) {
    // The whole item look comes from the list, so without one there is nothing to draw.
    if (!owner)
        return;
    const tagListInfoUI& info = owner->GetListInfo();
    uint32_t color = info.bkColor;
    const tagImageDrawing* image = &info.bkImage;
    if (selected && enabled) {
        color = info.selectedBkColor;
        image = &info.selectedImage;
    } else if ((state & kStateHot) && enabled) {
        color = info.hotBkColor;
        image = &info.hotImage;
    }
    // A colour of 0 skips the fill, and the image is drawn after it, so it lies on top.
    if (color)
        render.FillRect(rect, color);
    if (!image->IsEmpty())
        render.DrawImage(rect, *image);
    if (info.lineColor)
        render.DrawLine(tagUIPoint{rect.left, rect.bottom - 1}, tagUIPoint{rect.right, rect.bottom - 1}, 1,
                        info.lineColor);
}

// Picks the colour in the order disabled, selected, hot, plain. Selected and hot count only when
// their colour is not 0, so an unset one leaves the choice to the next state; a final 0 gives way
// to the manager's default font colour, or to a constant without a manager.
uint32_t ListItemTextColor(const CControlUI* self, IListOwnerUI* owner, bool selected, uint32_t state) {
    CPaintManagerUI* manager = self->GetManager();
    const uint32_t fallback = manager ? manager->GetDefaultFontColor() : 0xFF000000;
    if (!owner)
        return fallback;
    const tagListInfoUI& info = owner->GetListInfo();
    uint32_t color = info.textColor;
    if (!self->IsEnabled())
        color = info.disabledTextColor;
    else if (selected && info.selectedTextColor)
        color = info.selectedTextColor;
    else if ((state & kStateHot) && info.hotTextColor)
        color = info.hotTextColor;
    return color ? color : fallback;
}

} // namespace DuiLib
