// The page switcher.
#include "dui/layout/TabLayoutUI.h"

#include "dui/core/PaintManagerUI.h"

namespace DuiLib {

// Keeps one child visible as the selected page and adjusts the selected index as pages come and
// go. The first page added becomes the selection, later ones are hidden, and inserting at or
// before the selected page moves its index up by one. A choice made through "selectedid" waits in
// m_PendingSel until an AddAt brings the page count past it, and is then applied without a
// notification.
bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index))
        return false;
    if (m_CurSel < 0) {
        m_CurSel = index;
    } else {
        if (index <= m_CurSel)
            ++m_CurSel;
        control->SetVisible(false);
    }
    if (m_PendingSel >= 0 && m_PendingSel < GetCount()) {
        m_CurSel = m_PendingSel;
        m_PendingSel = -1;
        for (int i = 0; i < GetCount(); ++i)
            GetItemAt(i)->SetVisible(i == m_CurSel);
    }
    return true;
}

bool CTabLayoutUI::RemoveAt(int index) {
    if (!CContainerUI::RemoveAt(index))
        return false;
    if (m_CurSel == index) {
        // Clearing the selection first makes SelectItem see a change and notify even when the
        // neighbour takes over the same index. Removing the selected last page of four selects
        // index 2.
        m_CurSel = -1;
        if (GetCount() > 0)
            SelectItem(index < GetCount() ? index : GetCount() - 1);
    } else if (index < m_CurSel) {
        // The same page stays selected; only its index drops.
        --m_CurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    m_CurSel = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount())
        return false;
    const int old = m_CurSel;
    m_CurSel = index;
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetVisible(i == index);
    NeedUpdate();
    Invalidate();
    // Selecting the current page again refreshes the layout but sends no notification. It goes out
    // last, when the visible page already matches GetCurSel.
    if (old != index)
        Notify(notify::kTabSelect, static_cast<uintptr_t>(index), old);
    return true;
}

void CTabLayoutUI::SetPos(const tagUIRect& rect) {
    CContainerUI::SetPos(rect);
}

EAttributeResult CTabLayoutUI::SetAttribute(std::u16string_view name, const CString& value) {
    if (name == u"selectedid") {
        int index = 0;
        if (!ParseUIInt(value, &index) || index < 0)
            return EAttributeResult::kBadValue;
        // The pages follow the attribute in the layout, so the choice waits for them.
        m_PendingSel = index;
        return EAttributeResult::kOk;
    }
    return CContainerUI::SetAttribute(name, value);
}

} // namespace DuiLib
