// CTabLayoutUI: pages of which one is shown at a time.
#pragma once

#include "dui/core/ContainerUI.h"

namespace DuiLib {

/// Shows one child, the selected page, over the whole inner rectangle; the others are hidden.
class CTabLayoutUI : public CContainerUI {
public:
    std::u16string_view GetClass() const override { return u"TabLayout"; }

    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    int GetCurSel() const { return m_CurSel; }
    /// Shows the page of that index and notifies "tabselect" (wParam the new, lParam the old index);
    /// false for an index out of range.
    bool SelectItem(int index);
    bool SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }
    void SetPos(const tagUIRect& rect) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

private:
    int m_CurSel = -1;
    int m_PendingSel = -1; ///< "selectedid" of the layout, applied once that page exists
};

} // namespace DuiLib
