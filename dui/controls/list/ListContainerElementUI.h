// CListContainerElementUI: a list row that is itself a layout of controls (rows built from templates).
#pragma once

#include "dui/layout/HorizontalLayoutUI.h"
#include "dui/controls/list/ListItemUI.h"

namespace DuiLib {

/// A row laid out as a horizontal layout, selected and activated like any list element.
class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
public:
    CListContainerElementUI() { m_KeyboardEnabled = false; }
    std::u16string_view GetClass() const override { return u"ListContainerElement"; }

    int GetIndex() const override { return m_Index; }
    void SetIndex(int index) override { m_Index = index; }
    IListOwnerUI* GetOwner() const override { return m_Owner; }
    void SetOwner(IListOwnerUI* owner) override { m_Owner = owner; }
    bool IsSelected() const override { return m_Selected; }
    bool Select(bool select = true) override;
    void DrawItemText(IRenderUI& render, const tagUIRect& rect) override;
    uint32_t GetButtonState() const { return m_ButtonState; }

    bool Activate() override;
    void DoEvent(tagEventUI& event) override;
    void DoPaint(IRenderUI& render, const tagUIRect& paintRect) override;

private:
    int m_Index = -1;
    IListOwnerUI* m_Owner = nullptr;
    bool m_Selected = false;
    uint32_t m_ButtonState = 0;
};

} // namespace DuiLib
