// The list: elements, selection, keys and the item look.
#include "dui/controls/list/ListUI.h"

#include "dui/controls/list/ListHeaderItemUI.h"
#include "dui/core/PaintManagerUI.h"

#include <algorithm>
#include <set>

namespace DuiLib {

namespace {

IListItemUI* AsItem(CControlUI* control) {
    return dynamic_cast<IListItemUI*>(control);
}

} // namespace

CListUI::CListUI() {
    m_Header = new CListHeaderUI;
    m_Body = new CListBodyUI(this);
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
    for (int i = std::max(0, from); i < m_Body->GetCount(); ++i)
        if (IListItemUI* item = AsItem(m_Body->GetItemAt(i)))
            item->SetIndex(i);
}

bool CListUI::SetItemIndex(CControlUI* control, int index) {
    const int from = m_Body->GetItemIndex(control);
    if (from < 0 || !m_Body->SetItemIndex(control, index))
        return false;
    Reindex(std::min(from, index));
    // The selection follows its element.
    m_CurSel = -1;
    for (int i = 0; i < m_Body->GetCount(); ++i)
        if (IListItemUI* item = AsItem(m_Body->GetItemAt(i)); item && item->IsSelected())
            m_CurSel = i;
    return true;
}

bool CListUI::ReorderItems(const std::vector<CControlUI*>& order) {
    if (static_cast<int>(order.size()) != m_Body->GetCount())
        return false;
    std::set<CControlUI*> seen;
    for (CControlUI* c : order)
        if (m_Body->GetItemIndex(c) < 0 || !seen.insert(c).second)
            return false;
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        (void)m_Body->SetItemIndex(order[static_cast<size_t>(i)], i);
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
    if (auto* header = dynamic_cast<CListHeaderUI*>(control)) {
        // A header of the layout takes the place of the empty one.
        if (m_Header != header) {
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
        item->SetOwner(this);
        item->SetIndex(index);
    }
    Reindex(index + 1);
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
    if (index == m_CurSel)
        m_CurSel = -1;
    else if (index < m_CurSel)
        --m_CurSel;
    return true;
}

void CListUI::RemoveAll() {
    m_CurSel = -1;
    m_Body->RemoveAll();
}

bool CListUI::SelectItem(int index, bool takeFocus) {
    if (index == m_CurSel)
        return true;
    const int old = m_CurSel;
    if (old >= 0)
        if (IListItemUI* item = AsItem(m_Body->GetItemAt(old)))
            item->Select(false);
    if (index < 0) {
        m_CurSel = -1;
        return false;
    }
    CControlUI* control = m_Body->GetItemAt(index);
    IListItemUI* item = AsItem(control);
    if (!item || !control->IsVisible() || !control->IsEnabled() || !item->Select(true)) {
        m_CurSel = -1;
        return false;
    }
    m_CurSel = index;
    EnsureVisible(index);
    if (takeFocus)
        SetFocus();
    Notify(notify::kItemSelect, static_cast<uintptr_t>(index), old);
    return true;
}

void CListUI::EnsureVisible(int index) {
    CControlUI* control = m_Body->GetItemAt(index);
    if (!control)
        return;
    const tagUIRect item = control->GetPos();
    const tagUIRect view = m_Body->GetPos().Deflate(m_Body->GetInset());
    if (view.IsEmpty())
        return;
    tagUISize pos = m_Body->GetScrollPos();
    if (item.top < view.top)
        pos.cy -= view.top - item.top;
    else if (item.bottom > view.bottom)
        pos.cy += item.bottom - view.bottom;
    else
        return;
    m_Body->SetScrollPos(pos);
}

const tagListInfoUI& CListUI::GetListInfo() {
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
    if (m_Header->IsVisible() && m_Header->GetCount() > 0)
        headerHeight = std::min(rc.Height(), m_Header->EstimateSize(tagUISize{rc.Width(), rc.Height()}).cy);
    m_Header->SetPos(tagUIRect{rc.left, rc.top, rc.right, rc.top + headerHeight});
    m_Body->SetPos(tagUIRect{rc.left, rc.top + headerHeight, rc.right, rc.bottom});
}

void CListUI::DoListEvent(tagEventUI& event) {
    if (event.type == EUIEvent::kKeyDown) {
        const int count = m_Body->GetCount();
        int target = m_CurSel;
        switch (event.key) {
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
        m_Body->SetChildPadding(number);
    } else {
        return CVerticalLayoutUI::SetAttribute(name, value);
    }
    return R::kOk;
}

} // namespace DuiLib
