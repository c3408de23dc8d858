// CListUI: a list of elements under an optional header of column captions.
#pragma once

#include "dui/controls/list/ListBodyUI.h"
#include "dui/controls/list/ListHeaderUI.h"
#include "dui/controls/list/ListItemUI.h"
#include "dui/layout/VerticalLayoutUI.h"

#include <functional>

namespace DuiLib {

/// A list: a header (CListHeaderUI) above a scrolling body of elements (IListItemUI). Elements are
/// indexed in the body's order; selecting one notifies "itemselect" (wParam the new index, lParam the
/// old). The body shows rows or, in tile mode, several elements per row.
class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
public:
    CListUI();
    std::u16string_view GetClass() const override { return u"List"; }

    CListHeaderUI* GetHeader() const { return m_Header; }
    CListBodyUI* GetList() const { return m_Body; }

    // The elements (a header or header item given to Add goes to the header).
    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    bool SetItemIndex(CControlUI* control, int index) override;
    int GetCount() const override;
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    /// Puts the elements in a new order (the same elements, each once).
    bool ReorderItems(const std::vector<CControlUI*>& order);

    // Selection.
    int GetCurSel() const override { return m_CurSel; }
    bool SelectItem(int index, bool takeFocus = false) override;
    /// Scrolls so that the element of that index is in view.
    void EnsureVisible(int index);

    // Look and mode.
    const tagListInfoUI& GetListInfo() override;
    tagListInfoUI& ListInfo() { return m_Info; }
    void SetItemShowHtml(bool show = true);
    bool IsItemShowHtml() const { return m_Info.showHtml; }
    bool IsTileMode() const { return m_Body->IsTileMode(); }
    /// Rows (false) or several elements per row (true).
    void SetTileMode(bool tiles);

    // Scrolling goes to the body.
    tagUISize GetScrollPos() const { return m_Body->GetScrollPos(); }
    tagUISize GetScrollRange() const { return m_Body->GetScrollRange(); }
    void SetScrollPos(tagUISize pos) override { m_Body->SetScrollPos(pos); }
    CScrollBarUI* GetVerticalScrollBar() const { return m_Body->GetVerticalScrollBar(); }
    void EnableScrollBar(bool vertical, bool horizontal = false) {
        m_Body->EnableScrollBar(vertical, horizontal);
    }

    void DoListEvent(tagEventUI& event) override;
    CScrollBarUI* GetListScrollBar() const override { return m_Body->GetVerticalScrollBar(); }
    CControlUI* GetListControl() override { return this; }

    void SetPos(const tagUIRect& rect) override;
    void DoEvent(tagEventUI& event) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

private:
    void Reindex(int from);

    CListHeaderUI* m_Header = nullptr;
    CListBodyUI* m_Body = nullptr;
    int m_CurSel = -1;
    tagListInfoUI m_Info;
};

} // namespace DuiLib
