// CContainerUI: a control that holds other controls, with insets, scroll bars and floating children.
#pragma once

#include "dui/core/ControlUI.h"
#include "dui/controls/scroll/ScrollBarUI.h"

#include <vector>

namespace DuiLib {

/// A container. It owns its children and deletes them with itself; its own layout gives every
/// child the whole inner rectangle (the vertical, horizontal, tab and tile layouts arrange them).
class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;
    std::u16string_view GetClass() const override { return u"Container"; }

    virtual CControlUI* GetItemAt(int index) const;
    virtual int GetItemIndex(CControlUI* control) const;
    virtual bool SetItemIndex(CControlUI* control, int index);
    /// Puts the items in the order given, in one pass; false (nothing moved) unless the order holds
    /// every item exactly once.
    bool SetItemOrder(const std::vector<CControlUI*>& order);
    virtual int GetCount() const { return static_cast<int>(m_Items.size()); }
    /// Adds a child at the end; the container owns it from now on.
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    /// Takes a child out and deletes it (after the event being handled, when one is).
    virtual bool Remove(CControlUI* control);
    virtual bool RemoveAt(int index);
    virtual void RemoveAll();

    const tagUIRect& GetInset() const { return m_Inset; }
    void SetInset(const tagUIRect& inset);
    int GetChildPadding() const { return m_ChildPadding; }
    void SetChildPadding(int padding);
    bool IsMouseChildEnabled() const { return m_MouseChildEnabled; }
    void SetMouseChildEnabled(bool enabled) { m_MouseChildEnabled = enabled; }

    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void ForEach(const std::function<void(CControlUI*)>& visit) override;
    CControlUI* FindControlAt(tagUIPoint pt) override;
    void SetPos(const tagUIRect& rect) override;
    void DoEvent(tagEventUI& event) override;
    void DoPaint(IRenderUI& render, const tagUIRect& paintRect) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

    // Scrolling.
    tagUISize GetScrollPos() const;
    tagUISize GetScrollRange() const;
    /// Scrolls the content; positions are clamped to the ranges.
    virtual void SetScrollPos(tagUISize pos);
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    void HomeUp();
    void EndDown();
    void EnableScrollBar(bool vertical, bool horizontal = false);
    CScrollBarUI* GetVerticalScrollBar() const { return m_VScroll; }
    CScrollBarUI* GetHorizontalScrollBar() const { return m_HScroll; }
    /// Pixels one wheel notch or arrow click scrolls; 0 takes the scroll bar's line size.
    void SetScrollStepSize(int size) { m_ScrollStep = size > 0 ? size : 0; }

protected:
    /// The inner rectangle: the position less the inset and the visible scroll bars.
    tagUIRect GetContentRect() const;
    /// Places a floating child by its fixed offset and size inside this container.
    void SetFloatPos(CControlUI* child);
    /// Shows or hides the scroll bars for content of the given size inside content, and places them.
    /// True when the visibility of a bar changed, so the caller lays out once more.
    bool ProcessScrollBar(const tagUIRect& content, int cxRequired, int cyRequired);
    /// Called after the scroll position changed; notifies "scroll" (wParam the vertical position).
    virtual void OnScrollChanged();
    int LineStep() const;
    void ReleaseChild(CControlUI* control);

    std::vector<CControlUI*> m_Items;
    tagUIRect m_Inset;
    int m_ChildPadding = 0;
    bool m_MouseChildEnabled = true;
    int m_ScrollStep = 0;
    CScrollBarUI* m_VScroll = nullptr;
    CScrollBarUI* m_HScroll = nullptr;
};

} // namespace DuiLib
