// CControlUI: the base of every control: its state, its attributes, its events and its own painting.
#pragma once

#include "dui/markup/AttributeParser.h"
#include "dui/render/RenderUI.h"
#include "dui/core/UIDefs.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace DuiLib {

class CPaintManagerUI;

/// What SetAttribute made of one attribute.
enum class EAttributeResult {
    kOk,       ///< known and applied
    kUnknown,  ///< no control of this class has an attribute of that name
    kBadValue, ///< known, but the value cannot be read
};

/// A control. Position and size come from its parent's layout (SetPos); events arrive in DoEvent;
/// DoPaint draws it through the painter. Controls are owned by their parent container, the root by
/// the paint manager.
class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    /// The tag name of the class in layouts ("Control", "Button" ...).
    virtual std::u16string_view GetClass() const { return u"Control"; }

    const CString& GetName() const { return m_Name; }
    void SetName(const CString& name);

    virtual CString GetText() const { return m_Text; }
    virtual void SetText(const CString& text);
    const CString& GetToolTip() const { return m_ToolTip; }
    /// The tool tip at a point inside the control and the area it holds for: the control's own
    /// tool tip over the whole control unless a control of parts (a list row's cells) says otherwise.
    virtual CString GetToolTipAt(tagUIPoint pt, tagUIRect* area) const {
        (void)pt;
        *area = m_Pos;
        return m_ToolTip;
    }
    void SetToolTip(const CString& text) { m_ToolTip = text; }
    const CString& GetUserData() const { return m_UserData; }
    void SetUserData(const CString& text) { m_UserData = text; }
    /// A value of the program's own kept with the control (a record pointer, an index).
    uintptr_t GetTag() const { return m_Tag; }
    void SetTag(uintptr_t tag) { m_Tag = tag; }

    // Position and size.
    const tagUIRect& GetPos() const { return m_Pos; }
    /// Places the control; a floating control also keeps the place relative to its parent.
    virtual void SetPos(const tagUIRect& rect);
    const tagUIRect& GetPadding() const { return m_Padding; }
    void SetPadding(const tagUIRect& padding);
    /// Fixed width or height; 0 means the layout decides.
    int GetFixedWidth() const { return m_FixedSize.cx; }
    void SetFixedWidth(int cx);
    int GetFixedHeight() const { return m_FixedSize.cy; }
    void SetFixedHeight(int cy);
    int GetMinWidth() const { return m_MinSize.cx; }
    void SetMinWidth(int cx);
    int GetMaxWidth() const { return m_MaxSize.cx; }
    void SetMaxWidth(int cx);
    int GetMinHeight() const { return m_MinSize.cy; }
    void SetMinHeight(int cy);
    int GetMaxHeight() const { return m_MaxSize.cy; }
    void SetMaxHeight(int cy);
    /// Position of a floating control relative to its parent's top-left corner.
    tagUIPoint GetFixedXY() const { return m_FixedXY; }
    void SetFixedXY(tagUIPoint xy);
    bool IsFloat() const { return m_Float; }
    void SetFloat(bool floating);
    /// The size the control asks of its parent's layout; 0 in a dimension means "stretch".
    virtual tagUISize EstimateSize(tagUISize available);

    // State.
    bool IsVisible() const { return m_Visible && m_InternVisible; }
    virtual void SetVisible(bool visible = true);
    /// Visibility given by a hidden parent, apart from the control's own.
    virtual void SetInternVisible(bool visible = true);
    bool IsEnabled() const { return m_Enabled; }
    virtual void SetEnabled(bool enabled = true);
    bool IsMouseEnabled() const { return m_MouseEnabled; }
    void SetMouseEnabled(bool enabled) { m_MouseEnabled = enabled; }
    bool IsKeyboardEnabled() const { return m_KeyboardEnabled; }
    void SetKeyboardEnabled(bool enabled) { m_KeyboardEnabled = enabled; }
    bool IsFocused() const { return m_Focused; }
    /// Makes this the window's focused control.
    void SetFocus();
    /// Called by the paint manager when the focus moves to or from this control.
    void SetFocusedState(bool focused);
    bool IsContextMenuUsed() const { return m_MenuUsed; }
    void SetContextMenuUsed(bool used) { m_MenuUsed = used; }
    /// What a click or the space key does: buttons notify "click". False when disabled or hidden.
    virtual bool Activate();
    /// True for controls that the Tab key stops at (buttons, options, edit boxes, sliders).
    virtual bool IsTabStop() const { return false; }
    /// True for buttons, options and check boxes: Enter presses the focused one.
    virtual bool IsButton() const { return false; }
    /// True for the button that Enter presses when no other button has the focus.
    virtual bool IsDefaultButton() const { return false; }

    // Looks.
    uint32_t GetBkColor() const { return m_BkColor; }
    void SetBkColor(uint32_t argb);
    const CString& GetBkImage() const { return m_BkImageText; }
    /// Sets the background image from its description; an unreadable description clears it.
    void SetBkImage(const CString& description);
    uint32_t GetBorderColor() const { return m_BorderColor; }
    void SetBorderColor(uint32_t argb);
    int GetBorderSize() const { return m_BorderSize; }
    void SetBorderSize(int size);

    // Tree.
    CPaintManagerUI* GetManager() const { return m_Manager; }
    CControlUI* GetParent() const { return m_Parent; }
    /// Attaches the control (and a container's children) to a window's manager.
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
    /// Calls visit for this control and, for containers, every control below it, in layout order.
    virtual void ForEach(const std::function<void(CControlUI*)>& visit);
    /// The deepest visible control under the point that takes the mouse, or null.
    virtual CControlUI* FindControlAt(tagUIPoint pt);

    // Attributes.
    /// Applies one layout attribute.
    virtual EAttributeResult SetAttribute(std::u16string_view name, const CString& value);
    /// Applies name="value" pairs; false at the first that is unknown or unreadable.
    bool SetAttributeList(const CString& list);

    /// Asks for a new layout of the window (size, visibility or children changed).
    void NeedUpdate();
    /// Asks for the control's rectangle to be drawn again.
    void Invalidate();

    // Events and painting.
    virtual void DoEvent(tagEventUI& event);
    virtual void DoPaint(IRenderUI& render, const tagUIRect& paintRect);
    virtual void PaintBkColor(IRenderUI& render);
    virtual void PaintBkImage(IRenderUI& render);
    virtual void PaintStatusImage(IRenderUI& render);
    virtual void PaintText(IRenderUI& render);
    virtual void PaintBorder(IRenderUI& render);
    /// Draws the focus mark: a thin frame inside the control, shown once the keyboard was used.
    virtual void PaintFocusMark(IRenderUI& render);

    /// Sends a notification of the type, with this control as its sender, to the window's notifiers.
    void Notify(const char16_t* type, uintptr_t wParam = 0, intptr_t lParam = 0, bool async = false);

protected:
    /// The control came or went: its old place is drawn again and the window lays itself out anew.
    void VisibilityChanged();
    /// Draws an image description into the control's rectangle; false when nothing was drawn.
    bool DrawImage(IRenderUI& render, const tagImageDrawing& image);
    /// Parses an image attribute into imageDesc and keeps its text; kBadValue when it cannot be read.
    static EAttributeResult ParseImageAttribute(const CString& value, tagImageDrawing* imageDesc);

    CPaintManagerUI* m_Manager = nullptr;
    CControlUI* m_Parent = nullptr;
    CString m_Name;
    CString m_Text;
    CString m_ToolTip;
    CString m_UserData;
    uintptr_t m_Tag = 0;
    tagUIRect m_Pos;
    tagUIRect m_Padding;
    tagUIPoint m_FixedXY;
    tagUISize m_FixedSize;
    tagUISize m_MinSize;
    tagUISize m_MaxSize{9999, 9999};
    bool m_Visible = true;
    bool m_InternVisible = true;
    bool m_Enabled = true;
    bool m_MouseEnabled = true;
    bool m_KeyboardEnabled = true;
    bool m_Focused = false;
    bool m_Float = false;
    bool m_MenuUsed = false;
    uint32_t m_BkColor = 0;
    uint32_t m_BorderColor = 0;
    int m_BorderSize = 0;
    CString m_BkImageText;
    tagImageDrawing m_BkImage;
};

} // namespace DuiLib
