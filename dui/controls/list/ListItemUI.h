// The contract between a list and its elements: the list's look for items, the owner and item
// interfaces.
#pragma once

#include "dui/markup/AttributeParser.h"
#include "dui/render/RenderUI.h"
#include "dui/core/UIDefs.h"

namespace DuiLib {

struct tagEventUI;
class CScrollBarUI;

/// How the elements of a list are drawn, and where the header's columns lie.
struct tagListInfoUI {
    static constexpr int kMaxColumns = 32;
    int columns = 0;
    tagUIRect columnRects[kMaxColumns];
    int font = -1;
    uint32_t textStyle = kTextLeft | kTextVCenter | kTextSingleLine;
    tagUIRect textPadding;
    uint32_t textColor = 0;
    uint32_t bkColor = 0;
    uint32_t selectedTextColor = 0;
    uint32_t selectedBkColor = 0xFFC1E3FF;
    uint32_t hotTextColor = 0;
    uint32_t hotBkColor = 0xFFE9F5FF;
    uint32_t disabledTextColor = 0xFFCCCCCC;
    uint32_t lineColor = 0;
    bool showHtml = false;
    tagImageDrawing bkImage;
    tagImageDrawing selectedImage;
    tagImageDrawing hotImage;
};

/// What an element asks of the list it is in.
class IListOwnerUI {
public:
    virtual const tagListInfoUI& GetListInfo() = 0;
    virtual int GetCurSel() const = 0;
    virtual bool SelectItem(int index, bool takeFocus = false) = 0;
    /// Events the element does not handle itself (keys, wheel turns) go to the list.
    virtual void DoListEvent(tagEventUI& event) = 0;
    /// The list's vertical scroll bar, or null.
    virtual CScrollBarUI* GetListScrollBar() const = 0;
    /// The list as a control (the sender of its notifications).
    virtual CControlUI* GetListControl() = 0;

protected:
    ~IListOwnerUI() = default;
};

/// An element of a list.
class IListItemUI {
public:
    virtual int GetIndex() const = 0;
    virtual void SetIndex(int index) = 0;
    virtual IListOwnerUI* GetOwner() const = 0;
    virtual void SetOwner(IListOwnerUI* owner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool select = true) = 0;
    /// Draws the element's texts into rect.
    virtual void DrawItemText(IRenderUI& render, const tagUIRect& rect) = 0;

protected:
    ~IListItemUI() = default;
};

} // namespace DuiLib
