// The control base: attributes, state changes, event defaults and the standard painting steps.
#include "dui/core/ControlUI.h"

#include "dui/core/PaintManagerUI.h"

#include <algorithm>

namespace DuiLib {

// Keeps the common state of a control and tells the window's manager what each change costs:
// setters that affect size or place ask for a new layout through NeedUpdate, those that affect
// only looks ask for a repaint through Invalidate. Layout text enters through SetAttributeList and
// SetAttribute, which parse a value and hand it to the typed setters. Events come in at DoEvent
// and climb the parent chain when not handled, while DoPaint runs the overridable painting steps.
// A control without a manager still stores its state, but its requests and notifications are
// dropped.
CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
    // Derived destructors have already run here, so a virtual call made on this object during
    // ReapObjects reaches the CControlUI version, not the subclass's.
    if (m_Manager)
        m_Manager->ReapObjects(this);
}

void CControlUI::SetName(const CString& name) {
    if (m_Name == name)
        return;
    m_Name = name;
    if (m_Manager)
        m_Manager->NameChanged();
}

void CControlUI::SetText(const CString& text) {
    if (m_Text == text)
        return;
    // Only a repaint is requested; a subclass whose size depends on its text has to ask for a
    // layout itself.
    m_Text = text;
    Invalidate();
}

void CControlUI::SetPos(const tagUIRect& rect) {
    tagUIRect r = rect;
    // An inverted rectangle collapses to an empty one at its left or top edge: left 50 with right
    // 40 becomes 50 to 50, so the width kept below is never negative.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    // This runs before the unchanged test, because the offset can differ even when the rectangle
    // does not, namely when the parent has moved. The fields are written directly since SetFixedXY
    // and SetFixedWidth would request another layout. With the parent at (100, 50), a control
    // placed at (130, 70) keeps the offset (30, 20).
    if (m_Float && m_Parent) {
        // A floating control keeps where it was put, relative to its parent, for later layouts.
        const tagUIRect& parent = m_Parent->GetPos();
        m_FixedXY = tagUIPoint{r.left - parent.left, r.top - parent.top};
        m_FixedSize = tagUISize{r.Width(), r.Height()};
    }
    if (r == m_Pos)
        return;
    // Invalidate works on m_Pos, so it is called on both sides of the assignment: first for the
    // area being left, then for the area being taken.
    Invalidate();
    m_Pos = r;
    Invalidate();
}

void CControlUI::SetPadding(const tagUIRect& padding) {
    m_Padding = padding;
    NeedUpdate();
}

void CControlUI::SetFixedWidth(int cx) {
    // A negative width is ignored and leaves the old one in force; 0 is accepted and hands the
    // width back to the layout.
    if (cx < 0 || cx == m_FixedSize.cx)
        return;
    m_FixedSize.cx = cx;
    NeedUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
    if (cy < 0 || cy == m_FixedSize.cy)
        return;
    m_FixedSize.cy = cy;
    NeedUpdate();
}

void CControlUI::SetMinWidth(int cx) {
    if (cx < 0)
        return;
    m_MinSize.cx = cx;
    NeedUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
    if (cx < 0)
        return;
    m_MaxSize.cx = cx;
    NeedUpdate();
}

void CControlUI::SetMinHeight(int cy) {
    if (cy < 0)
        return;
    m_MinSize.cy = cy;
    NeedUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
    if (cy < 0)
        return;
    m_MaxSize.cy = cy;
    NeedUpdate();
}

void CControlUI::SetFixedXY(tagUIPoint xy) {
    m_FixedXY = xy;
    NeedUpdate();
}

void CControlUI::SetFloat(bool floating) {
    if (m_Float == floating)
        return;
    m_Float = floating;
    NeedUpdate();
}

// The available size is ignored and the minimum and maximum sizes are not applied here; 0 in a
// dimension passes through as the wish to stretch.
tagUISize CControlUI::EstimateSize(tagUISize) {
    return m_FixedSize;
}

void CControlUI::SetVisible(bool visible) {
    if (m_Visible == visible)
        return;
    // Effective visibility also depends on m_InternVisible, so it is compared before and after.
    // Under a hidden parent, switching m_Visible from false to true leaves IsVisible false, and no
    // repaint or layout is requested.
    const bool wasVisible = IsVisible();
    m_Visible = visible;
    // A control that can't be seen must not go on holding the keyboard focus.
    if (!IsVisible() && m_Focused && m_Manager)
        m_Manager->SetFocus(nullptr);
    if (IsVisible() != wasVisible)
        VisibilityChanged();
}

void CControlUI::VisibilityChanged() {
    // The place the control leaves, or the one it had when last laid out, is drawn again whichever
    // way it went; the new layout then places it and its siblings, and SetPos marks what moved (a
    // control shown for the first time has no place until then).
    if (m_Manager && !m_Pos.IsEmpty())
        m_Manager->Invalidate(m_Pos);
    NeedUpdate();
}

// Unlike SetVisible, this requests neither layout nor repaint; it only stores the flag and gives
// up the focus when hiding.
void CControlUI::SetInternVisible(bool visible) {
    m_InternVisible = visible;
    if (!visible && m_Focused && m_Manager)
        m_Manager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled) {
    if (m_Enabled == enabled)
        return;
    m_Enabled = enabled;
    Invalidate();
}

void CControlUI::SetFocus() {
    // m_Focused is not touched here; it changes through SetFocusedState or the focus events in
    // DoEvent.
    if (m_Manager)
        m_Manager->SetFocus(this);
}

void CControlUI::SetFocusedState(bool focused) {
    if (m_Focused == focused)
        return;
    m_Focused = focused;
    Invalidate();
}

bool CControlUI::Activate() {
    return IsVisible() && IsEnabled();
}

void CControlUI::SetBkColor(uint32_t argb) {
    if (m_BkColor == argb)
        return;
    m_BkColor = argb;
    Invalidate();
}

void CControlUI::SetBkImage(const CString& description) {
    tagImageDrawing imageDesc;
    CString error;
    if (!ParseImageDrawing(description, &imageDesc, &error)) {
        // A failed parse may have filled part of the description, so it is replaced by an empty
        // one, and the text is emptied with it to keep GetBkImage in step with what is drawn.
        imageDesc = tagImageDrawing{};
        m_BkImageText.Empty();
    } else {
        m_BkImageText = description;
    }
    m_BkImage = imageDesc;
    Invalidate();
}

void CControlUI::SetBorderColor(uint32_t argb) {
    m_BorderColor = argb;
    Invalidate();
}

void CControlUI::SetBorderSize(int size) {
    m_BorderSize = std::max(0, size);
    Invalidate();
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    m_Manager = manager;
    m_Parent = parent;
    // A name set before the control was attached could not be reported by SetName, so it is
    // reported now. Passing init as false skips this.
    if (init && manager && !m_Name.IsEmpty())
        manager->NameChanged();
}

void CControlUI::ForEach(const std::function<void(CControlUI*)>& visit) {
    visit(this);
}

CControlUI* CControlUI::FindControlAt(tagUIPoint pt) {
    if (!IsVisible() || !m_Pos.Contains(pt))
        return nullptr;
    // Only the mouse flag counts here; a control that is visible but disabled is still found.
    return m_MouseEnabled ? this : nullptr;
}

EAttributeResult CControlUI::ParseImageAttribute(const CString& value, tagImageDrawing* imageDesc) {
    CString error;
    return ParseImageDrawing(value, imageDesc, &error) ? EAttributeResult::kOk : EAttributeResult::kBadValue;
}

EAttributeResult CControlUI::SetAttribute(std::u16string_view name, const CString& value) {
    using R = EAttributeResult;
    tagUIRect rect;
    tagUISize size;
    uint32_t color = 0;
    int number = 0;
    bool flag = false;
    if (name == u"name") {
        SetName(value);
    } else if (name == u"text") {
        SetText(value);
    } else if (name == u"tooltip") {
        SetToolTip(value);
    } else if (name == u"userdata") {
        SetUserData(value);
    } else if (name == u"pos") {
        if (!ParseUIRect(value, &rect))
            return R::kBadValue;
        // The rectangle is read as offset and size: left 10, top 20, right 110, bottom 50 gives
        // offset (10, 20) and size 100 by 30. Inverted edges give size 0, which leaves that
        // dimension to the layout.
        m_FixedXY = tagUIPoint{rect.left, rect.top};
        m_FixedSize = tagUISize{std::max(0, rect.Width()), std::max(0, rect.Height())};
        NeedUpdate();
    } else if (name == u"padding") {
        if (!ParseUIRect(value, &rect))
            return R::kBadValue;
        SetPadding(rect);
    } else if (name == u"width") {
        // The sign is tested here although the setter ignores negatives too, because the setter
        // returns nothing and the caller would be told kOk.
        if (!ParseUIInt(value, &number) || number < 0)
            return R::kBadValue;
        SetFixedWidth(number);
    } else if (name == u"height") {
        if (!ParseUIInt(value, &number) || number < 0)
            return R::kBadValue;
        SetFixedHeight(number);
    } else if (name == u"minwidth") {
        if (!ParseUIInt(value, &number) || number < 0)
            return R::kBadValue;
        SetMinWidth(number);
    } else if (name == u"maxwidth") {
        if (!ParseUIInt(value, &number) || number < 0)
            return R::kBadValue;
        SetMaxWidth(number);
    } else if (name == u"minheight") {
        if (!ParseUIInt(value, &number) || number < 0)
            return R::kBadValue;
        SetMinHeight(number);
    } else if (name == u"maxheight") {
        if (!ParseUIInt(value, &number) || number < 0)
            return R::kBadValue;
        SetMaxHeight(number);
    } else if (name == u"size") {
        // Both dimensions are checked before either is applied, so a bad height does not leave a
        // new width behind.
        if (!ParseUISize(value, &size) || size.cx < 0 || size.cy < 0)
            return R::kBadValue;
        SetFixedWidth(size.cx);
        SetFixedHeight(size.cy);
    } else if (name == u"bkcolor") {
        if (!ParseUIColor(value, &color))
            return R::kBadValue;
        SetBkColor(color);
    } else if (name == u"bordercolor") {
        if (!ParseUIColor(value, &color))
            return R::kBadValue;
        SetBorderColor(color);
    } else if (name == u"bordersize") {
        if (!ParseUIInt(value, &number) || number < 0)
            return R::kBadValue;
        SetBorderSize(number);
    } else if (name == u"bkimage") {
        tagImageDrawing imageDesc;
        // This parse serves only as a check. SetBkImage clears the image on unreadable text, so
        // testing first keeps the current background when the value is bad.
        if (ParseImageAttribute(value, &imageDesc) != R::kOk)
            return R::kBadValue;
        SetBkImage(value);
    } else if (name == u"visible") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetVisible(flag);
    } else if (name == u"enabled") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetEnabled(flag);
    } else if (name == u"mouse") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetMouseEnabled(flag);
    } else if (name == u"keyboard") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetKeyboardEnabled(flag);
    } else if (name == u"float") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetFloat(flag);
    } else if (name == u"menu") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetContextMenuUsed(flag);
    } else {
        return R::kUnknown;
    }
    return R::kOk;
}

bool CControlUI::SetAttributeList(const CString& list) {
    std::vector<std::pair<CString, CString>> pairs;
    CString error;
    if (!ParseAttributeList(list, &pairs, &error))
        return false;
    // Pairs are applied in order with no rollback: if the second of three fails, the first stays
    // applied and the third is not tried. A list that does not parse at all changes nothing.
    for (const auto& [name, value] : pairs)
        if (SetAttribute(name.View(), value) != EAttributeResult::kOk)
            return false;
    return true;
}

void CControlUI::NeedUpdate() {
    if (m_Manager)
        m_Manager->NeedUpdate();
}

void CControlUI::Invalidate() {
    if (m_Manager && IsVisible() && !m_Pos.IsEmpty())
        m_Manager->Invalidate(m_Pos);
}

void CControlUI::DoEvent(tagEventUI& event) {
    // A control that does not use the menu, or is disabled, lets the event continue to its parent,
    // so an ancestor can answer it with its own notification.
    if (event.type == EUIEvent::kContextMenu && m_MenuUsed && IsEnabled()) {
        Notify(notify::kMenu, 0, PackPointParam(event.point));
        return;
    }
    // Focus events end here; passed upwards, they would mark every ancestor as focused too.
    if (event.type == EUIEvent::kSetFocus) {
        m_Focused = true;
        Invalidate();
        return;
    }
    if (event.type == EUIEvent::kKillFocus) {
        m_Focused = false;
        Invalidate();
        return;
    }
    // These concern this control alone, so they are dropped rather than forwarded.
    if (event.type == EUIEvent::kTimer || event.type == EUIEvent::kMouseEnter ||
        event.type == EUIEvent::kMouseLeave)
        return;
    // Everything else goes up to the parent (a list element passes wheel turns to its list).
    if (m_Parent)
        m_Parent->DoEvent(event);
}

void CControlUI::DoPaint(IRenderUI& render, const tagUIRect& paintRect) {
    // paintRect decides only whether to paint; the steps below draw against the whole of m_Pos.
    if (!paintRect.Intersects(m_Pos))
        return;
    // The steps go from back to front, each covering the one before, so the text lies over the
    // images and the focus mark over the border.
    PaintBkColor(render);
    PaintBkImage(render);
    PaintStatusImage(render);
    PaintText(render);
    PaintBorder(render);
    if (m_Focused && m_Manager && m_Manager->IsFocusMarkShown() && IsTabStop())
        PaintFocusMark(render);
}

void CControlUI::PaintFocusMark(IRenderUI& render) {
    // The primary colour marks the focus (the program's palette); inside the control, so that
    // neighbours 8 px away keep their own frames.
    constexpr int kInset = 2;
    constexpr uint32_t kFocusColor = 0xFF1E8FD6;
    tagUIRect mark = m_Pos;
    mark.left += kInset;
    mark.top += kInset;
    mark.right -= kInset;
    mark.bottom -= kInset;
    // A control 4 pixels wide or high has nothing left after 2 pixels are taken from each side, so
    // no mark is drawn. One of 100 by 30 gets a frame of 96 by 26.
    if (mark.right > mark.left && mark.bottom > mark.top)
        render.DrawBorder(mark, 1, kFocusColor);
}

void CControlUI::PaintBkColor(IRenderUI& render) {
    // Colour 0 stands for no background, so whatever lies beneath the control stays visible.
    if (m_BkColor != 0)
        render.FillRect(m_Pos, m_BkColor);
}

void CControlUI::PaintBkImage(IRenderUI& render) {
    if (!m_BkImage.IsEmpty())
        DrawImage(render, m_BkImage);
}

void CControlUI::PaintStatusImage(IRenderUI&) {}

void CControlUI::PaintText(IRenderUI&) {}

void CControlUI::PaintBorder(IRenderUI& render) {
    if (m_BorderSize > 0 && m_BorderColor != 0)
        render.DrawBorder(m_Pos, m_BorderSize, m_BorderColor);
}

bool CControlUI::DrawImage(IRenderUI& render, const tagImageDrawing& image) {
    if (image.IsEmpty())
        return false;
    return render.DrawImage(m_Pos, image);
}

void CControlUI::Notify(const char16_t* type, uintptr_t wParam, intptr_t lParam, bool async) {
    if (m_Manager)
        m_Manager->SendNotify(this, type, wParam, lParam, async);
}

} // namespace DuiLib
