// CListElementUI: the base of list elements drawn by the list's item look.
#pragma once

#include "dui/core/ControlUI.h"
#include "dui/controls/list/ListItemUI.h"

namespace DuiLib {

/// A list element: a press selects it and notifies "itemclick", a double click notifies
/// "itemactivate"; keys and wheel turns go to the list. It keeps the hot state while the mouse is over it.
class CListElementUI : public CControlUI, public IListItemUI {
public:
    /// Elements leave the keyboard to their list.
    CListElementUI() { m_KeyboardEnabled = false; }
    std::u16string_view GetClass() const override { return u"ListElement"; }

    int GetIndex() const override { return m_Index; }
    void SetIndex(int index) override { m_Index = index; }
    IListOwnerUI* GetOwner() const override { return m_Owner; }
    void SetOwner(IListOwnerUI* owner) override { m_Owner = owner; }
    bool IsSelected() const override { return m_Selected; }
    bool Select(bool select = true) override;
    void DrawItemText(IRenderUI& render, const tagUIRect& rect) override;
    uint32_t GetButtonState() const { return m_ButtonState; }

    bool Activate() override;
    void SetVisible(bool visible = true) override;
    void DoEvent(tagEventUI& event) override;
    void DoPaint(IRenderUI& render, const tagUIRect& paintRect) override;

protected:
    /// The background of the element by its state (selected, hot) and the list's item look.
    void DrawItemBk(IRenderUI& render, const tagUIRect& rect);
    uint32_t ItemTextColor() const;

    int m_Index = -1;
    IListOwnerUI* m_Owner = nullptr;
    bool m_Selected = false;
    uint32_t m_ButtonState = 0;
};

/// Shared event handling of the element kinds (the plain element and the container element).
void HandleListElementEvent(CControlUI* self, IListItemUI* item, uint32_t* buttonState, tagEventUI& event,
                            bool* handled);
/// Shared background drawing of the element kinds.
void PaintListItemBk(IRenderUI& render, const tagUIRect& rect, IListOwnerUI* owner, bool selected,
                     uint32_t state, bool enabled);

} // namespace DuiLib
