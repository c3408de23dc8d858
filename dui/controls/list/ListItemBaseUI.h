// CListItemBaseUI: what every list element shares (index, owner, selection, hot state, the press,
// double click and key handling, the item background), over the control class it is drawn as.
#pragma once

#include "dui/controls/list/ListItemUI.h"
#include "dui/core/ControlUI.h"

namespace DuiLib {

/// Event handling of every element: a press (left or right) selects it and notifies "itemclick", a
/// double click activates it ("itemactivate"), the mouse makes it hot, keys and wheel turns go to
/// the list. handled is false for the events left to the control class.
void HandleListElementEvent(CControlUI* self, IListItemUI* item, uint32_t* buttonState, tagEventUI& event,
                            bool* handled);
/// The background of an element by its state and the list's item look.
void PaintListItemBk(IRenderUI& render, const tagUIRect& rect, IListOwnerUI* owner, bool selected,
                     uint32_t state, bool enabled);
/// The text colour of an element by its state and the list's item look.
uint32_t ListItemTextColor(const CControlUI* self, IListOwnerUI* owner, bool selected, uint32_t state);

/// The shared base of the list elements: TBase is the control class the element is (a plain
/// control for drawn elements, a horizontal layout for rows of controls).
template <class TBase> class CListItemBaseUI : public TBase, public IListItemUI {
public:
    /// Elements leave the keyboard to their list.
    CListItemBaseUI() { this->m_KeyboardEnabled = false; }

    int GetIndex() const override { return m_Index; }
    void SetIndex(int index) override { m_Index = index; }
    IListOwnerUI* GetOwner() const override { return m_Owner; }
    void SetOwner(IListOwnerUI* owner) override { m_Owner = owner; }
    bool IsSelected() const override { return m_Selected; }
    bool Select(bool select = true) override {
        if (!this->IsEnabled() && select)
            return false;
        if (m_Selected == select)
            return true;
        m_Selected = select;
        this->Invalidate();
        return true;
    }
    void DrawItemText(IRenderUI&, const tagUIRect&) override {}
    uint32_t GetButtonState() const { return m_ButtonState; }

    bool Activate() override {
        if (!CControlUI::Activate())
            return false;
        this->Notify(notify::kItemActivate);
        return true;
    }
    /// A selected element that is hidden gives up the list's selection.
    void SetVisible(bool visible = true) override {
        TBase::SetVisible(visible);
        if (!this->IsVisible() && m_Selected && m_Owner)
            m_Owner->SelectItem(-1);
    }
    void DoEvent(tagEventUI& event) override {
        bool handled = false;
        HandleListElementEvent(this, this, &m_ButtonState, event, &handled);
        if (!handled)
            TBase::DoEvent(event);
    }
    void DoPaint(IRenderUI& render, const tagUIRect& paintRect) override {
        if (!paintRect.Intersects(this->m_Pos))
            return;
        DrawItemBk(render, this->m_Pos);
        TBase::DoPaint(render, paintRect);
        DrawItemText(render, this->m_Pos);
    }

protected:
    void DrawItemBk(IRenderUI& render, const tagUIRect& rect) {
        PaintListItemBk(render, rect, m_Owner, m_Selected, m_ButtonState, this->IsEnabled());
    }
    uint32_t ItemTextColor() const { return ListItemTextColor(this, m_Owner, m_Selected, m_ButtonState); }

    int m_Index = -1;
    IListOwnerUI* m_Owner = nullptr;
    bool m_Selected = false;
    uint32_t m_ButtonState = 0;
};

} // namespace DuiLib
