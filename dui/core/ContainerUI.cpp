// The container: children, scroll bars, floating children, painting and hit tests of the tree.
#include "dui/core/ContainerUI.h"

#include "dui/core/PaintManagerUI.h"

#include <algorithm>

namespace DuiLib {

namespace {

// Turns of the mouse wheel scroll three lines each, as list boxes do.
constexpr int kLinesPerWheelNotch = 3;

// Scroll bars take the <Default> of "VScrollBar" or "HScrollBar", by their direction.
void ApplyDefaults(CPaintManagerUI* manager, CScrollBarUI* bar) {
    if (!manager)
        return;
    // Without a default list for its direction the bar keeps its own settings.
    if (const CString* list =
            manager->GetDefaultAttributeList(bar->IsHorizontal() ? u"HScrollBar" : u"VScrollBar"))
        (void)bar->SetAttributeList(*list);
}

} // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    for (CControlUI* c : m_Items)
        delete c;
    m_Items.clear();
    // The scroll bars are owned too but are not in m_Items, so they are deleted separately; a bar
    // that was never enabled is null, which delete accepts.
    delete m_VScroll;
    delete m_HScroll;
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_Items.size()))
        return nullptr;
    return m_Items[static_cast<size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    for (size_t i = 0; i < m_Items.size(); ++i)
        if (m_Items[i] == control)
            return static_cast<int>(i);
    return -1;
}

// The index is the place the control has after the move, because it is taken out before it is put
// back. Moving A to 2 in A, B, C, D gives B, C, D and then B, C, A, D. An index equal to the count
// is refused, since it would lie past the end once the control is out.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
    const int from = CContainerUI::GetItemIndex(control);
    if (from < 0 || index < 0 || index >= static_cast<int>(m_Items.size()))
        return false;
    m_Items.erase(m_Items.begin() + from);
    m_Items.insert(m_Items.begin() + index, control);
    if (m_Manager)
        m_Manager->NameChanged();
    NeedUpdate();
    return true;
}

bool CContainerUI::SetItemOrder(const std::vector<CControlUI*>& order) {
    if (order.size() != m_Items.size())
        return false;
    // Sorted copies are compared, so the check ignores the sequence and leaves both lists
    // untouched. The search for equal neighbours also refuses a control that occurs twice.
    std::vector<CControlUI*> have(m_Items), want(order);
    std::sort(have.begin(), have.end());
    std::sort(want.begin(), want.end());
    if (have != want || std::adjacent_find(want.begin(), want.end()) != want.end())
        return false;
    m_Items = order;
    if (m_Manager)
        m_Manager->NameChanged();
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, static_cast<int>(m_Items.size()));
}

// An index equal to the count appends. On false nothing was stored, so the control still belongs
// to the caller. The manager may be null here; SetManager hands a later one down to the children.
bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control || index < 0 || index > static_cast<int>(m_Items.size()))
        return false;
    control->SetManager(m_Manager, this, true);
    control->SetInternVisible(IsVisible());
    m_Items.insert(m_Items.begin() + index, control);
    NeedUpdate();
    return true;
}

// Ends the life of a child that the caller has already taken out of m_Items. The manager is told
// of every control ForEach reaches in the subtree. While an event is being dispatched the deletion
// is left to the manager, because handlers still on the call stack may be using the control;
// otherwise it happens at once.
void CContainerUI::ReleaseChild(CControlUI* control) {
    if (m_Manager) {
        CPaintManagerUI* manager = m_Manager;
        control->ForEach([manager](CControlUI* c) { manager->ReapObjects(c); });
        if (manager->IsDispatching()) {
            manager->AddDelayedCleanup(control);
            return;
        }
    }
    delete control;
}

bool CContainerUI::Remove(CControlUI* control) {
    const int index = CContainerUI::GetItemIndex(control);
    return index >= 0 && RemoveAt(index);
}

bool CContainerUI::RemoveAt(int index) {
    // The qualified call skips overrides in subclasses, so that the index means a place in
    // m_Items, which is what the erase below needs.
    CControlUI* control = CContainerUI::GetItemAt(index);
    if (!control)
        return false;
    Invalidate();
    m_Items.erase(m_Items.begin() + index);
    ReleaseChild(control);
    NeedUpdate();
    return true;
}

void CContainerUI::RemoveAll() {
    Invalidate();
    std::vector<CControlUI*> items;
    // The list is emptied before any child is released, so code that runs during a release finds
    // no half-deleted children here and cannot disturb the loop.
    items.swap(m_Items);
    for (CControlUI* c : items)
        ReleaseChild(c);
    if (m_VScroll)
        m_VScroll->SetScrollPos(0);
    if (m_HScroll)
        m_HScroll->SetScrollPos(0);
    NeedUpdate();
}

void CContainerUI::SetInset(const tagUIRect& inset) {
    m_Inset = inset;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
    m_ChildPadding = std::max(0, padding);
    NeedUpdate();
}

void CContainerUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    // Children get the state IsVisible() reports after the base call, not the argument, so they
    // follow what this container really shows.
    for (CControlUI* c : m_Items)
        c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (CControlUI* c : m_Items)
        c->SetInternVisible(IsVisible());
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Worked out before the base call, while m_Manager is still the old one. Setting the same
    // manager again therefore does not apply the default lists a second time over attributes the
    // bars have received since.
    const bool newManager = manager && manager != m_Manager;
    CControlUI::SetManager(manager, parent, init);
    for (CControlUI* c : m_Items)
        c->SetManager(manager, this, init);
    for (CScrollBarUI* bar : {m_VScroll, m_HScroll}) {
        if (!bar)
            continue;
        bar->SetManager(manager, this, false);
        if (newManager)
            ApplyDefaults(manager, bar);
    }
}

// Visits the container before its children and leaves out the scroll bars. The loop uses an index
// and reads the size anew each time, so items appended by the visitor do not break it.
void CContainerUI::ForEach(const std::function<void(CControlUI*)>& visit) {
    visit(this);
    for (size_t i = 0; i < m_Items.size(); ++i)
        m_Items[i]->ForEach(visit);
}

// Scroll bars are tried first, then the children, then the container itself. A child that does not
// float can be hit only inside the content rectangle, so parts scrolled out of view do not react;
// a floating one can be hit anywhere in the container. Returning null when the mouse is disabled
// lets the parent go on searching.
CControlUI* CContainerUI::FindControlAt(tagUIPoint pt) {
    if (!IsVisible() || !m_Pos.Contains(pt))
        return nullptr;
    if (m_MouseChildEnabled) {
        for (CScrollBarUI* bar : {m_VScroll, m_HScroll})
            if (bar && bar->IsVisible() && bar->GetPos().Contains(pt))
                return bar->FindControlAt(pt);
        const tagUIRect content = GetContentRect();
        // Runs from last to first because DoPaint draws in list order, which puts the last child
        // on top. The test comes before the decrement, so the unsigned index stops correctly:
        // three items give 2, 1, 0.
        for (size_t i = m_Items.size(); i-- > 0;) {
            CControlUI* child = m_Items[i];
            if (!child->IsFloat() && !content.Contains(pt))
                continue;
            if (CControlUI* hit = child->FindControlAt(pt))
                return hit;
        }
    }
    return m_MouseEnabled ? this : nullptr;
}

tagUIRect CContainerUI::GetContentRect() const {
    tagUIRect rc = m_Pos.Deflate(m_Inset);
    if (m_VScroll && m_VScroll->IsVisible())
        rc.right -= m_VScroll->GetFixedWidth();
    if (m_HScroll && m_HScroll->IsVisible())
        rc.bottom -= m_HScroll->GetFixedHeight();
    // Insets and bars may take more than there is. A container 10 wide with a bar of 16 gets an
    // empty content rectangle instead of one with negative width.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;
    return rc;
}

// The offset counts from the container's own corner, so neither the inset nor scrolling moves a
// floating child. A size of 0 stretches to the far edge: at x 50 in a container 200 wide the child
// becomes 150 wide. An offset beyond the edge gives 0.
void CContainerUI::SetFloatPos(CControlUI* child) {
    const tagUIPoint xy = child->GetFixedXY();
    tagUISize size = child->EstimateSize(tagUISize{m_Pos.Width(), m_Pos.Height()});
    if (size.cx == 0)
        size.cx = std::max(0, m_Pos.Width() - xy.x);
    if (size.cy == 0)
        size.cy = std::max(0, m_Pos.Height() - xy.y);
    const tagUIRect r{m_Pos.left + xy.x, m_Pos.top + xy.y, m_Pos.left + xy.x + size.cx,
                      m_Pos.top + xy.y + size.cy};
    child->SetPos(r);
}

void CContainerUI::SetPos(const tagUIRect& rect) {
    CControlUI::SetPos(rect);
    // The first pass works with the bars as they were. If ProcessScrollBar then changes one, the
    // content rectangle changes too and the children are placed again; the limit of two passes
    // keeps this from going on forever. The required size is 0 because this layout fits children
    // to the room and does not scroll them.
    for (int pass = 0; pass < 2; ++pass) {
        const tagUIRect rc = GetContentRect();
        for (CControlUI* child : m_Items) {
            if (!child->IsVisible())
                continue;
            if (child->IsFloat()) {
                SetFloatPos(child);
                continue;
            }
            const tagUIRect pad = child->GetPadding();
            const tagUIRect inner = rc.Deflate(pad);
            const tagUISize size = child->EstimateSize(tagUISize{inner.Width(), inner.Height()});
            // An estimate of 0 takes the whole inner width, without applying the limits. Any other
            // is held between them: 30 with a minimum of 50 becomes 50. std::clamp requires that
            // the minimum is not above the maximum.
            const int cx =
                size.cx > 0 ? std::clamp(size.cx, child->GetMinWidth(), child->GetMaxWidth()) : inner.Width();
            const int cy = size.cy > 0 ? std::clamp(size.cy, child->GetMinHeight(), child->GetMaxHeight())
                                       : inner.Height();
            child->SetPos(tagUIRect{inner.left, inner.top, inner.left + cx, inner.top + cy});
        }
        if (!ProcessScrollBar(m_Pos.Deflate(m_Inset), 0, 0))
            break;
    }
}

// The vertical bar is settled first, using the horizontal bar's old visibility; the horizontal one
// then sees the vertical bar's new state. Take content of 100 by 100, bars 16 thick and a required
// size of 90 by 120. The vertical bar appears with range 20, which leaves a width of 84, so the
// horizontal one appears with range 6. The result is true, and the caller's next call corrects the
// vertical range to 120 - 84 = 36.
bool CContainerUI::ProcessScrollBar(const tagUIRect& content, int cxRequired, int cyRequired) {
    bool changed = false;
    if (m_VScroll) {
        const int view =
            content.Height() - (m_HScroll && m_HScroll->IsVisible() ? m_HScroll->GetFixedHeight() : 0);
        if (cyRequired > view) {
            if (!m_VScroll->IsVisible()) {
                m_VScroll->SetVisible(true);
                changed = true;
            }
            m_VScroll->SetScrollRange(cyRequired - view);
            const int w = m_VScroll->GetFixedWidth();
            m_VScroll->SetPos(tagUIRect{content.right - w, content.top, content.right, content.top + view});
        } else {
            if (m_VScroll->IsVisible()) {
                m_VScroll->SetVisible(false);
                changed = true;
            }
            // Content that fits has nothing to scroll, and the position goes back to 0 so that an
            // old offset does not linger.
            m_VScroll->SetScrollRange(0);
            m_VScroll->SetScrollPos(0);
        }
    }
    if (m_HScroll) {
        const int view =
            content.Width() - (m_VScroll && m_VScroll->IsVisible() ? m_VScroll->GetFixedWidth() : 0);
        if (cxRequired > view) {
            if (!m_HScroll->IsVisible()) {
                m_HScroll->SetVisible(true);
                changed = true;
            }
            m_HScroll->SetScrollRange(cxRequired - view);
            const int h = m_HScroll->GetFixedHeight();
            m_HScroll->SetPos(
                tagUIRect{content.left, content.bottom - h, content.left + view, content.bottom});
        } else {
            if (m_HScroll->IsVisible()) {
                m_HScroll->SetVisible(false);
                changed = true;
            }
            m_HScroll->SetScrollRange(0);
            m_HScroll->SetScrollPos(0);
        }
    }
    return changed;
}

tagUISize CContainerUI::GetScrollPos() const {
    return tagUISize{m_HScroll ? m_HScroll->GetScrollPos() : 0, m_VScroll ? m_VScroll->GetScrollPos() : 0};
}

tagUISize CContainerUI::GetScrollRange() const {
    return tagUISize{m_HScroll && m_HScroll->IsVisible() ? m_HScroll->GetScrollRange() : 0,
                     m_VScroll && m_VScroll->IsVisible() ? m_VScroll->GetScrollRange() : 0};
}

// The position is read back from the bars after setting it, since they may hold it to their range.
// At the end of the range nothing changes, and layout, repaint and notification are skipped. An
// axis without a bar stays at 0.
void CContainerUI::SetScrollPos(tagUISize pos) {
    const tagUISize before = GetScrollPos();
    if (m_VScroll)
        m_VScroll->SetScrollPos(pos.cy);
    if (m_HScroll)
        m_HScroll->SetScrollPos(pos.cx);
    const tagUISize after = GetScrollPos();
    if (after.cx == before.cx && after.cy == before.cy)
        return;
    // The rectangle is the same, but SetPos is virtual and runs the layout again, which lets a
    // scrolling layout move its children to the new position.
    SetPos(m_Pos);
    Invalidate();
    OnScrollChanged();
}

void CContainerUI::OnScrollChanged() {
    Notify(notify::kScroll, static_cast<uintptr_t>(GetScrollPos().cy));
}

// The container's own step comes first, then the vertical bar's line size, then 8 when there is no
// such bar.
int CContainerUI::LineStep() const {
    if (m_ScrollStep > 0)
        return m_ScrollStep;
    return m_VScroll ? m_VScroll->GetLineSize() : 8;
}

void CContainerUI::LineUp() {
    tagUISize p = GetScrollPos();
    p.cy -= LineStep();
    SetScrollPos(p);
}

void CContainerUI::LineDown() {
    tagUISize p = GetScrollPos();
    p.cy += LineStep();
    SetScrollPos(p);
}

void CContainerUI::PageUp() {
    tagUISize p = GetScrollPos();
    // A page is the content height less one line step, so a little of the old view stays visible,
    // but at least one step. With a step of 8, a height of 100 scrolls 92, and a height of 10
    // scrolls 8 rather than 2.
    p.cy -= std::max(LineStep(), GetContentRect().Height() - LineStep());
    SetScrollPos(p);
}

void CContainerUI::PageDown() {
    tagUISize p = GetScrollPos();
    p.cy += std::max(LineStep(), GetContentRect().Height() - LineStep());
    SetScrollPos(p);
}

void CContainerUI::HomeUp() {
    tagUISize p = GetScrollPos();
    p.cy = 0;
    SetScrollPos(p);
}

void CContainerUI::EndDown() {
    tagUISize p = GetScrollPos();
    // The range is the required height less the view, as ProcessScrollBar sets it, and so is the
    // last valid position.
    p.cy = GetScrollRange().cy;
    SetScrollPos(p);
}

// The flags state which bars shall exist: false deletes a bar that is there, so a caller changing
// one must pass the present state of the other. A new bar stays hidden until ProcessScrollBar
// finds content that needs it.
void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
    if (vertical && !m_VScroll) {
        m_VScroll = new CScrollBarUI;
        m_VScroll->SetOwner(this);
        m_VScroll->SetManager(m_Manager, this, false);
        ApplyDefaults(m_Manager, m_VScroll);
        m_VScroll->SetVisible(false);
    } else if (!vertical && m_VScroll) {
        delete m_VScroll;
        m_VScroll = nullptr;
    }
    if (horizontal && !m_HScroll) {
        m_HScroll = new CScrollBarUI;
        // The direction must be set before ApplyDefaults, which picks the default list by it.
        m_HScroll->SetHorizontal(true);
        m_HScroll->SetOwner(this);
        m_HScroll->SetManager(m_Manager, this, false);
        ApplyDefaults(m_Manager, m_HScroll);
        m_HScroll->SetVisible(false);
    } else if (!horizontal && m_HScroll) {
        delete m_HScroll;
        m_HScroll = nullptr;
    }
    NeedUpdate();
}

void CContainerUI::DoEvent(tagEventUI& event) {
    if (event.type == EUIEvent::kScrollWheel && m_VScroll && m_VScroll->IsVisible() && IsEnabled()) {
        // Only the sign of the wheel delta counts. Each step goes through SetScrollPos, so a step
        // of 8 moves 24 pixels in all and can notify up to three times. Without a visible vertical
        // bar the event goes to the base class.
        for (int i = 0; i < kLinesPerWheelNotch; ++i) {
            if (event.wheelDelta > 0)
                LineUp();
            else
                LineDown();
        }
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(IRenderUI& render, const tagUIRect& paintRect) {
    if (!paintRect.Intersects(m_Pos))
        return;
    // The container draws itself first, so that the children come out on top of it.
    CControlUI::DoPaint(render, paintRect);
    const tagUIRect content = GetContentRect();
    const tagUIRect clip = content.Intersect(paintRect);
    render.PushClip(content);
    for (CControlUI* child : m_Items) {
        if (!child->IsVisible())
            continue;
        if (child->IsFloat()) {
            if (child->GetPos().Intersects(paintRect))
                child->DoPaint(render, paintRect);
        } else if (child->GetPos().Intersects(clip)) {
            // Passing the narrowed clip down lets nested containers skip whatever lies outside the
            // visible content.
            child->DoPaint(render, clip);
        }
    }
    // The bars lie outside the content rectangle, so the clip must be removed before they are
    // drawn.
    render.PopClip();
    for (CScrollBarUI* bar : {m_VScroll, m_HScroll})
        if (bar && bar->IsVisible())
            bar->DoPaint(render, paintRect);
}

EAttributeResult CContainerUI::SetAttribute(std::u16string_view name, const CString& value) {
    tagUIRect rect;
    int number = 0;
    bool flag = false;
    if (name == u"inset") {
        if (!ParseUIRect(value, &rect))
            return EAttributeResult::kBadValue;
        SetInset(rect);
    } else if (name == u"childpadding") {
        if (!ParseUIInt(value, &number))
            return EAttributeResult::kBadValue;
        SetChildPadding(number);
    } else if (name == u"mousechild") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        SetMouseChildEnabled(flag);
    } else if (name == u"vscrollbar") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        // The other bar's present state is passed along, so that switching one bar does not delete
        // the other.
        EnableScrollBar(flag, m_HScroll != nullptr);
    } else if (name == u"hscrollbar") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        EnableScrollBar(m_VScroll != nullptr, flag);
    } else if (name == u"scrollstepsize") {
        if (!ParseUIInt(value, &number) || number < 0)
            return EAttributeResult::kBadValue;
        SetScrollStepSize(number);
    } else {
        return CControlUI::SetAttribute(name, value);
    }
    return EAttributeResult::kOk;
}

} // namespace DuiLib
