// The list: elements, selection, keys and the item look.
#include "dui/controls/list/ListUI.h"

#include "dui/controls/list/ListHeaderItemUI.h"
#include "dui/controls/list/ListItemBaseUI.h"
#include "dui/core/PaintManagerUI.h"

#include <algorithm>

namespace DuiLib {

namespace {

// Joins a header and a scrolling body into one list and runs it in one of two modes. With
// elements, the item calls go to the body, and the list keeps each element's index and m_CurSel in
// step with the order. With a data source, m_Rows holds the rows and the selection, the body turns
// points into positions, and mouse and key input ends in MoveCaret, which updates selection,
// anchor and current row, scrolls and notifies. Changes to the rows pass through RowsChanged,
// which drops stale row indices and asks for a new layout.
IListItemUI* AsItem(CControlUI* control) {
    return dynamic_cast<IListItemUI*>(control);
}

} // namespace

CListUI::CListUI() {
    m_Header = new CListHeaderUI;
    m_Body = new CListBodyUI(this);
    // The base class is named explicitly because the list's own AddAt sends controls to the header
    // or the body; header and body themselves must become direct children.
    CVerticalLayoutUI::AddAt(m_Header, 0);
    CVerticalLayoutUI::AddAt(m_Body, 1);
    m_Body->EnableScrollBar(true);
}

CControlUI* CListUI::GetItemAt(int index) const {
    return m_Body->GetItemAt(index);
}

int CListUI::GetItemIndex(CControlUI* control) const {
    return m_Body->GetItemIndex(control);
}

int CListUI::GetCount() const {
    return m_Body->GetCount();
}

void CListUI::Reindex(int from) {
    // Runs to the end of the body, since an insertion or removal shifts each later element.
    // Children that are no list items keep their place in the count but are told no index.
    for (int i = std::max(0, from); i < m_Body->GetCount(); ++i)
        if (IListItemUI* item = AsItem(m_Body->GetItemAt(i)))
            item->SetIndex(i);
}

bool CListUI::SetItemIndex(CControlUI* control, int index) {
    const int from = m_Body->GetItemIndex(control);
    if (from < 0 || !m_Body->SetItemIndex(control, index))
        return false;
    // Elements before both the old and the new place keep their index. Moving 5 to 2 shifts 2 to 4
    // up by one, so renumbering starts at 2.
    Reindex(std::min(from, index));
    // The selection follows its element.
    m_CurSel = -1;
    for (int i = 0; i < m_Body->GetCount(); ++i)
        if (IListItemUI* item = AsItem(m_Body->GetItemAt(i)); item && item->IsSelected())
            m_CurSel = i;
    return true;
}

bool CListUI::ReorderItems(const std::vector<CControlUI*>& order) {
    // One assignment of the whole order: a sort of a long list is not a move per row.
    if (!m_Body->SetItemOrder(order))
        return false;
    // Indices are renewed first; the selected element is then found again by its own state, as its
    // old index says nothing after a reorder.
    Reindex(0);
    m_CurSel = -1;
    for (int i = 0; i < m_Body->GetCount(); ++i)
        if (IListItemUI* item = AsItem(m_Body->GetItemAt(i)); item && item->IsSelected())
            m_CurSel = i;
    return true;
}

bool CListUI::Add(CControlUI* control) {
    return AddAt(control, m_Body->GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!control)
        return false;
    // Headers and header items are sorted out before the index is checked, so for them the index
    // plays no part.
    if (auto* header = dynamic_cast<CListHeaderUI*>(control)) {
        // A header of the layout takes the place of the empty one.
        if (m_Header != header) {
            // The qualified calls work on the list's direct children; the overrides would look in
            // the body instead.
            const int at = CVerticalLayoutUI::GetItemIndex(m_Header);
            CVerticalLayoutUI::RemoveAt(at);
            m_Header = header;
            CVerticalLayoutUI::AddAt(header, at);
        }
        return true;
    }
    if (dynamic_cast<CListHeaderItemUI*>(control))
        return m_Header->Add(control);
    if (index < 0 || index > m_Body->GetCount())
        return false;
    if (!m_Body->AddAt(control, index))
        return false;
    if (IListItemUI* item = AsItem(control)) {
        // Owner and index are set only after the body has accepted the control, so a refused one
        // is left untouched.
        item->SetOwner(this);
        item->SetIndex(index);
    }
    Reindex(index + 1);
    // An insertion at or before the selected element pushes it down by one: with 3 selected,
    // adding at 3 makes it 4.
    if (m_CurSel >= index)
        ++m_CurSel;
    return true;
}

bool CListUI::Remove(CControlUI* control) {
    const int index = m_Body->GetItemIndex(control);
    return index >= 0 && RemoveAt(index);
}

bool CListUI::RemoveAt(int index) {
    if (!m_Body->RemoveAt(index))
        return false;
    Reindex(index);
    // Removing the selected element leaves no selection; removing an earlier one moves the index
    // down with its element.
    if (index == m_CurSel)
        m_CurSel = -1;
    else if (index < m_CurSel)
        --m_CurSel;
    return true;
}

void CListUI::RemoveAll() {
    m_CurSel = -1;
    m_Body->RemoveAll();
    if (m_Source) {
        // Emptying the list empties its rows too, so that a window that clears the list by its
        // element calls works in both modes.
        m_Rows = CListRowSetUI{};
        m_Caret = m_Anchor = m_HotRow = m_PressedRow = -1;
        NeedUpdate();
    }
}

// In both modes a negative index clears the selection and returns false. With a data source a
// hidden or unknown row is refused and the selection stays as it was; otherwise the row becomes
// the single selection and the anchor.
bool CListUI::SelectItem(int index, bool takeFocus) {
    if (m_Source) {
        if (index < 0) {
            ClearRowSelection();
            return false;
        }
        if (!m_Rows.IsRowShown(index))
            return false;
        MoveCaret(index, false, false);
        if (takeFocus)
            SetFocus();
        return true;
    }
    if (index == m_CurSel)
        return true;
    const int old = m_CurSel;
    // The old element is deselected before the new one is tried, which is why the failure path
    // below has to set m_CurSel to -1 rather than keep the old index.
    if (old >= 0)
        if (IListItemUI* item = AsItem(m_Body->GetItemAt(old)))
            item->Select(false);
    if (index < 0) {
        m_CurSel = -1;
        return false;
    }
    CControlUI* control = m_Body->GetItemAt(index);
    IListItemUI* item = AsItem(control);
    // The item test comes first: it also catches an index without a control, so the calls on
    // control are not reached with null.
    if (!item || !control->IsVisible() || !control->IsEnabled() || !item->Select(true)) {
        m_CurSel = -1;
        return false;
    }
    // Stored before the notification, so that a handler asking GetCurSel gets the new index.
    m_CurSel = index;
    EnsureVisible(index);
    if (takeFocus)
        SetFocus();
    Notify(notify::kItemSelect, static_cast<uintptr_t>(index), old);
    return true;
}

void CListUI::EnsureVisible(int index) {
    tagUIRect item;
    if (m_Source) {
        item = GetRowRect(index);
        if (item.IsEmpty())
            return;
    } else {
        CControlUI* control = m_Body->GetItemAt(index);
        if (!control)
            return;
        item = control->GetPos();
    }
    // Item and view are both in client coordinates, with the scroll offset already applied, so the
    // overhang is exactly the distance to scroll. With the view's top at 30 and the item's at 10,
    // the position goes back by 20.
    const tagUIRect view = m_Body->GetPos().Deflate(m_Body->GetInset());
    if (view.IsEmpty())
        return;
    tagUISize pos = m_Body->GetScrollPos();
    // The top edge is tested first, so an item that sticks out on both sides is aligned to its
    // top.
    if (item.top < view.top)
        pos.cy -= view.top - item.top;
    else if (item.bottom > view.bottom)
        pos.cy += item.bottom - view.bottom;
    else
        return;
    m_Body->SetScrollPos(pos);
}

const tagListInfoUI& CListUI::GetListInfo() {
    // Only visible header items take a slot, so column n means the nth visible caption. The
    // rectangles are read anew on each call and follow a header that was resized; the limit
    // protects the fixed array.
    int n = 0;
    if (m_Header->IsVisible()) {
        for (int i = 0; i < m_Header->GetCount() && n < tagListInfoUI::kMaxColumns; ++i) {
            CControlUI* item = m_Header->GetItemAt(i);
            if (item && item->IsVisible())
                m_Info.columnRects[n++] = item->GetPos();
        }
    }
    m_Info.columns = n;
    return m_Info;
}

void CListUI::SetItemShowHtml(bool show) {
    m_Info.showHtml = show;
    Invalidate();
}

void CListUI::SetTileMode(bool tiles) {
    m_Body->SetTileMode(tiles);
}

void CListUI::SetPos(const tagUIRect& rect) {
    // The header is as tall as its captions (none: no header); the body takes the rest.
    CControlUI::SetPos(rect);
    const tagUIRect rc = m_Pos.Deflate(m_Inset);
    int headerHeight = 0;
    // Capped at the available height, so the body's top cannot pass its bottom when the list is
    // lower than its header.
    if (m_Header->IsVisible() && m_Header->GetCount() > 0)
        headerHeight = std::min(rc.Height(), m_Header->EstimateSize(tagUISize{rc.Width(), rc.Height()}).cy);
    m_Header->SetPos(tagUIRect{rc.left, rc.top, rc.right, rc.top + headerHeight});
    m_Body->SetPos(tagUIRect{rc.left, rc.top + headerHeight, rc.right, rc.bottom});
}

void CListUI::DoListEvent(tagEventUI& event) {
    if (m_Source && event.type == EUIEvent::kKeyDown) {
        DoRowListEvent(event);
        return;
    }
    if (event.type == EUIEvent::kKeyDown) {
        const int count = m_Body->GetCount();
        int target = m_CurSel;
        switch (event.key) {
        // The arrows only compute a target; the range check after the switch ignores one past
        // either end. With nothing selected (-1), Down gives 0 and Up gives -2, which is dropped.
        case kKeyUp:
            target = m_CurSel - 1;
            break;
        case kKeyDown:
            target = m_CurSel + 1;
            break;
        case kKeyHome:
            target = 0;
            break;
        case kKeyEnd:
            target = count - 1;
            break;
        case kKeyPrior:
            m_Body->PageUp();
            return;
        case kKeyNext:
            m_Body->PageDown();
            return;
        case kKeyReturn:
            if (CControlUI* c = m_Body->GetItemAt(m_CurSel))
                c->Activate();
            return;
        default:
            return;
        }
        if (target >= 0 && target < count)
            SelectItem(target, true);
        return;
    }
    if (event.type == EUIEvent::kScrollWheel) {
        m_Body->DoEvent(event);
        return;
    }
}

void CListUI::DoEvent(tagEventUI& event) {
    // Keys and wheel take the same route as events handed over through the owner interface, so
    // both behave alike.
    if (event.type == EUIEvent::kKeyDown || event.type == EUIEvent::kScrollWheel) {
        DoListEvent(event);
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

EAttributeResult CListUI::SetAttribute(std::u16string_view name, const CString& value) {
    using R = EAttributeResult;
    uint32_t color = 0;
    int number = 0;
    bool flag = false;
    tagUIRect rect;
    struct tagColorAttribute {
        std::u16string_view name;
        uint32_t tagListInfoUI::*field;
    };
    // Pairs each name with a member of the item info, so a new colour needs only a table row.
    static const tagColorAttribute kColors[] = {
        {u"itemtextcolor", &tagListInfoUI::textColor},
        {u"itembkcolor", &tagListInfoUI::bkColor},
        {u"itemselectedtextcolor", &tagListInfoUI::selectedTextColor},
        {u"itemselectedbkcolor", &tagListInfoUI::selectedBkColor},
        {u"itemhottextcolor", &tagListInfoUI::hotTextColor},
        {u"itemhotbkcolor", &tagListInfoUI::hotBkColor},
        {u"itemdisabledtextcolor", &tagListInfoUI::disabledTextColor},
        {u"itemlinecolor", &tagListInfoUI::lineColor},
    };
    for (const tagColorAttribute& a : kColors) {
        if (a.name == name) {
            if (!ParseUIColor(value, &color))
                return R::kBadValue;
            m_Info.*a.field = color;
            Invalidate();
            return R::kOk;
        }
    }
    if (name == u"header") {
        // "hidden" (or "false") hides the header, "true" shows it.
        if (value == u"hidden")
            flag = false;
        else if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        m_Header->SetVisible(flag);
    } else if (name == u"headerbkimage") {
        m_Header->SetBkImage(value);
    } else if (name == u"itemfont") {
        if (!ParseUIInt(value, &number) || number < -1)
            return R::kBadValue;
        m_Info.font = number;
    } else if (name == u"itemalign") {
        // The three alignment bits are cleared first so that alignments do not pile up; other
        // bits, such as the ellipsis, survive.
        uint32_t style = m_Info.textStyle & ~(kTextLeft | kTextCenter | kTextRight);
        if (value == u"center")
            style |= kTextCenter;
        else if (value == u"right")
            style |= kTextRight;
        else if (value != u"left")
            return R::kBadValue;
        m_Info.textStyle = style;
    } else if (name == u"itemendellipsis") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        m_Info.textStyle =
            flag ? (m_Info.textStyle | kTextEndEllipsis) : (m_Info.textStyle & ~kTextEndEllipsis);
    } else if (name == u"itemtextpadding") {
        if (!ParseUIRect(value, &rect))
            return R::kBadValue;
        m_Info.textPadding = rect;
    } else if (name == u"itemshowhtml") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetItemShowHtml(flag);
    } else if (name == u"itembkimage") {
        return ParseImageAttribute(value, &m_Info.bkImage);
    } else if (name == u"itemselectedimage") {
        return ParseImageAttribute(value, &m_Info.selectedImage);
    } else if (name == u"itemhotimage") {
        return ParseImageAttribute(value, &m_Info.hotImage);
    } else if (name == u"vscrollbar") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        // EnableScrollBar sets both bars at once, so the present state of the other one is passed
        // along to keep it.
        m_Body->EnableScrollBar(flag, m_Body->GetHorizontalScrollBar() != nullptr);
    } else if (name == u"hscrollbar") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        m_Body->EnableScrollBar(m_Body->GetVerticalScrollBar() != nullptr, flag);
    } else if (name == u"tilemode") {
        if (!ParseUIBool(value, &flag))
            return R::kBadValue;
        SetTileMode(flag);
    } else if (name == u"childpadding") {
        if (!ParseUIInt(value, &number))
            return R::kBadValue;
        // Applies to the gaps between the body's children; handing it to the base class would set
        // the list's own padding instead.
        m_Body->SetChildPadding(number);
    } else if (name == u"rowheight") {
        if (!ParseUIInt(value, &number) || number <= 0)
            return R::kBadValue;
        SetRowHeight(number);
    } else if (name == u"tilesize") {
        tagUISize size;
        if (!ParseUISize(value, &size) || size.cx <= 0 || size.cy <= 0)
            return R::kBadValue;
        SetTileSize(size);
    } else {
        return CVerticalLayoutUI::SetAttribute(name, value);
    }
    return R::kOk;
}

void CListUI::SetOwnerData(IListDataSourceUI* source) {
    // Goes straight to the body, as the rows and all indices are reset just below anyway. The old
    // rows belong to the previous source, so nothing of them is carried over.
    if (source && m_Body->GetCount() > 0)
        m_Body->RemoveAll();
    m_Source = source;
    m_Rows = CListRowSetUI{};
    m_CurSel = m_Caret = m_Anchor = m_HotRow = m_PressedRow = -1;
    m_Body->SetScrollPos(tagUISize{});
    NeedUpdate();
    Invalidate();
}

void CListUI::RowsChanged() {
    // Current, anchor and hot row must each be shown or -1, because later code turns them into
    // positions without checking again. The selection needs no care here; m_Rows has already
    // trimmed it.
    if (m_Caret >= 0 && !m_Rows.IsRowShown(m_Caret))
        m_Caret = -1;
    if (m_Anchor >= 0 && !m_Rows.IsRowShown(m_Anchor))
        m_Anchor = -1;
    if (m_HotRow >= 0 && !m_Rows.IsRowShown(m_HotRow))
        m_HotRow = -1;
    // The next layout pass measures the rows again; until then painting clamps to the rows there are.
    // A change costs nothing more, so that rows hidden one by one stay cheap.
    NeedUpdate();
    Invalidate();
}

void CListUI::SetRowCount(int count) {
    m_Rows.SetRowCount(count);
    RowsChanged();
}

void CListUI::SetRowShown(int row, bool shown) {
    m_Rows.SetRowShown(row, shown);
    RowsChanged();
}

void CListUI::ShowAllRows() {
    m_Rows.ShowAllRows();
    RowsChanged();
}

void CListUI::SetRowHeight(int height) {
    if (height <= 0 || height == m_RowHeight)
        return;
    m_RowHeight = height;
    NeedUpdate();
    Invalidate();
}

void CListUI::SetTileSize(tagUISize size) {
    if (size.cx <= 0 || size.cy <= 0)
        return;
    m_TileSize = size;
    NeedUpdate();
    Invalidate();
}

void CListUI::ClearRowSelection() {
    // Remembered before the reset, as the notification reports the previous row; without a current
    // row there is nothing to report. The new index is sent as -1 cast to unsigned, so a handler
    // has to cast it back.
    const int old = m_Caret;
    m_Rows.ClearSelection();
    m_Caret = m_Anchor = -1;
    Invalidate();
    if (old >= 0)
        Notify(notify::kItemSelect, static_cast<uintptr_t>(-1), old);
}

void CListUI::SelectRowRange(int fromRow, int toRow, bool add) {
    // Both ends must be shown rows; otherwise the call leaves the old selection alone, even
    // without add.
    const int a = m_Rows.PositionOf(fromRow), b = m_Rows.PositionOf(toRow);
    if (a < 0 || b < 0)
        return;
    if (!add)
        m_Rows.ClearSelection();
    m_Rows.SelectPositions(a, b);
    const int old = m_Caret;
    m_Anchor = fromRow;
    m_Caret = toRow;
    Invalidate();
    if (old != m_Caret)
        Notify(notify::kItemSelect, static_cast<uintptr_t>(m_Caret), old);
}

void CListUI::MoveCaret(int row, bool extend, bool toggle) {
    const int old = m_Caret;
    // There are three cases. Toggle flips one row and keeps the rest; extend replaces the
    // selection with the range from the anchor, which stays put so that the next Shift step can
    // shrink or turn it; else the row alone is selected. Extend without an anchor falls to the
    // last case. With the anchor at position 4, Shift to 7 selects 4 to 7, and Shift to 2 then
    // selects 2 to 4.
    if (toggle) {
        m_Rows.SelectRow(row, !m_Rows.IsSelected(row));
        m_Anchor = row;
    } else if (extend && m_Anchor >= 0) {
        m_Rows.ClearSelection();
        m_Rows.SelectPositions(m_Rows.PositionOf(m_Anchor), m_Rows.PositionOf(row));
    } else {
        m_Rows.ClearSelection();
        m_Rows.SelectRow(row, true);
        m_Anchor = row;
    }
    m_Caret = row;
    EnsureVisible(row);
    Invalidate();
    // A changed selection on the same current row, such as a toggle of it, sends no notification.
    if (old != m_Caret)
        Notify(notify::kItemSelect, static_cast<uintptr_t>(m_Caret), old);
}

tagUIRect CListUI::GetRowRect(int row) const {
    const int position = m_Rows.PositionOf(row);
    return position < 0 ? tagUIRect{} : m_Body->PositionRect(position);
}

int CListUI::RowAtPoint(tagUIPoint pt) const {
    if (!m_Source)
        return -1;
    // The body answers in positions, which skip hidden rows; a position outside the shown rows
    // comes back as -1.
    return m_Rows.RowAt(m_Body->PositionAt(pt));
}

void CListUI::InvalidateRow(int row) {
    // Row -1 has no position and so an empty rectangle, which lets callers pass m_HotRow
    // unchecked.
    const tagUIRect rect = GetRowRect(row).Intersect(m_Body->GetPos());
    if (m_Manager && IsVisible() && !rect.IsEmpty())
        m_Manager->Invalidate(rect);
}

void CListUI::PaintRowAt(IRenderUI& render, int row, const tagUIRect& rect) {
    if (row < 0)
        return;
    uint32_t state = 0;
    if (m_Rows.IsSelected(row))
        state |= kStateSelected;
    if (row == m_HotRow)
        state |= kStateHot;
    // The background goes first so that the source paints over it and need not draw the state
    // itself.
    PaintListItemBk(render, rect, this, (state & kStateSelected) != 0, state, IsEnabled());
    m_Source->PaintRow(*this, render, row, rect, state);
}

CString CListUI::GetRowToolTipAt(tagUIPoint pt, tagUIRect* area) {
    const int row = m_Source && IsEnabled() ? RowAtPoint(pt) : -1;
    if (row < 0) {
        *area = m_Body->GetPos();
        return CString();
    }
    return m_Source->GetRowToolTipAt(*this, row, GetRowRect(row), pt, area);
}

bool CListUI::OnRowsEvent(tagEventUI& event) {
    switch (event.type) {
    case EUIEvent::kMouseMove:
    case EUIEvent::kMouseEnter: {
        const int row = RowAtPoint(event.point);
        if (row != m_HotRow) {
            InvalidateRow(m_HotRow);
            m_HotRow = IsEnabled() ? row : -1;
            InvalidateRow(m_HotRow);
        }
        if (row >= 0)
            m_Source->OnRowEvent(*this, row, GetRowRect(row), event);
        return true;
    }
    case EUIEvent::kMouseLeave:
        InvalidateRow(m_HotRow);
        m_HotRow = -1;
        return true;
    case EUIEvent::kButtonDown:
    case EUIEvent::kRightButtonDown:
    case EUIEvent::kDoubleClick: {
        if (!IsEnabled())
            return true;
        SetFocus();
        const int row = RowAtPoint(event.point);
        m_PressedRow = row;
        if (row < 0)
            return true;
        if (m_Source->OnRowEvent(*this, row, GetRowRect(row), event))
            return true;
        if (event.type == EUIEvent::kDoubleClick) {
            Notify(notify::kItemActivate, static_cast<uintptr_t>(row));
            return true;
        }
        if (event.type == EUIEvent::kRightButtonDown) {
            if (!m_Rows.IsSelected(row))
                MoveCaret(row, false, false);
        } else {
            MoveCaret(row, (event.keyState & kModShift) != 0, (event.keyState & kModControl) != 0);
        }
        Notify(notify::kItemClick, static_cast<uintptr_t>(row));
        return true;
    }
    case EUIEvent::kButtonUp: {
        const int row = RowAtPoint(event.point);
        const int pressed = m_PressedRow;
        m_PressedRow = -1;
        if (row >= 0 && row == pressed)
            m_Source->OnRowEvent(*this, row, GetRowRect(row), event);
        return true;
    }
    case EUIEvent::kContextMenu:
        DoEvent(event);
        return true;
    default:
        return false;
    }
}

void CListUI::DoRowListEvent(tagEventUI& event) {
    const int shown = m_Rows.GetShownCount();
    if (shown == 0)
        return;
    // Keys step through positions, not rows, so hidden rows are skipped without a search.
    const int current = m_Caret >= 0 ? m_Rows.PositionOf(m_Caret) : -1;
    int first = 0, last = -1;
    m_Body->PositionsInView(&first, &last);
    // A page is what is in view less one line, so a line of context remains. Positions 0 to 9 in
    // one column give 9; 12 tiles in 4 columns give 8. The minimum of 1 keeps the keys moving in a
    // very low view.
    const int page = std::max(1, (last - first + 1) - m_Body->Columns());
    const int columns = m_Body->Columns();
    int target = current;
    switch (event.key) {
    case kKeyUp:
        target = current - columns;
        break;
    case kKeyDown:
        // Without a current row, Down starts at the first position; adding the columns to -1 would
        // land on 3 with four columns.
        target = current < 0 ? 0 : current + columns;
        break;
    case kKeyLeft:
        target = current - 1;
        break;
    case kKeyRight:
        target = current + 1;
        break;
    case kKeyHome:
        target = 0;
        break;
    case kKeyEnd:
        target = shown - 1;
        break;
    case kKeyPrior:
        target = current - page;
        break;
    case kKeyNext:
        target = current + page;
        break;
    case kKeyReturn:
        if (m_Caret >= 0)
            Notify(notify::kItemActivate, static_cast<uintptr_t>(m_Caret));
        return;
    default:
        return;
    }
    // Unlike in element mode, a step past the end goes to the nearest end: with 10 tiles in 4
    // columns, Down from position 7 aims at 11 and lands on 9.
    target = std::clamp(target, 0, shown - 1);
    MoveCaret(m_Rows.RowAt(target), (event.keyState & kModShift) != 0, false);
}

} // namespace DuiLib
