// CListUI: a list of elements under an optional header of column captions.
#pragma once

#include "dui/controls/list/ListBodyUI.h"
#include "dui/controls/list/ListDataSourceUI.h"
#include "dui/controls/list/ListHeaderUI.h"
#include "dui/controls/list/ListItemUI.h"
#include "dui/controls/list/ListRowSetUI.h"
#include "dui/layout/VerticalLayoutUI.h"

#include <functional>

namespace DuiLib {

/// A list: a header (CListHeaderUI) above a scrolling body of elements (IListItemUI). Elements are
/// indexed in the body's order; selecting one notifies "itemselect" (wParam the new index, lParam the
/// old). The body shows rows or, in tile mode, several elements per row.
///
/// In owner-data mode (SetOwnerData) the list holds no elements: the owner gives a row count and
/// draws each row in sight (IListDataSourceUI), rows are hidden and shown without a control each,
/// and the selection is a set of row ranges (click, Shift and Ctrl clicks, keys). Its notifications
/// carry the row in wParam: "itemselect" (lParam the previous current row), "itemclick",
/// "itemactivate"; "scroll" and "menu" as in element mode. GetCurSel is the current row.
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

    // Owner-data mode.
    /// Switches to owner-data mode with the source (null goes back to elements); the rows start empty.
    /// RemoveAll empties the rows as well as the elements.
    void SetOwnerData(IListDataSourceUI* source);
    bool IsOwnerData() const { return m_Source != nullptr; }
    IListDataSourceUI* GetDataSource() const { return m_Source; }
    const CListRowSetUI& GetRows() const { return m_Rows; }
    int GetRowCount() const { return m_Rows.GetRowCount(); }
    /// Sets the number of rows (the fill appends by raising it); new rows are shown.
    void SetRowCount(int count);
    void SetRowShown(int row, bool shown);
    /// Shows exactly the rows for which shown(row) is true; the selection keeps its shown rows.
    template <class F> void FilterRows(F shown) {
        m_Rows.FilterRows(shown);
        RowsChanged();
    }
    void ShowAllRows();
    /// Height of a detail row and size of a tile (22 and 150 x 142 unless changed); the gap between
    /// tiles is the childpadding.
    int GetRowHeight() const { return m_RowHeight; }
    void SetRowHeight(int height);
    tagUISize GetTileSize() const { return m_TileSize; }
    void SetTileSize(tagUISize size);
    bool IsRowSelected(int row) const { return m_Rows.IsSelected(row); }
    const CRowRangesUI& GetSelectedRows() const { return m_Rows.Selection(); }
    /// Selects the shown rows from one row to another (both included), adding to the selection
    /// when add is true; the current row becomes toRow.
    void SelectRowRange(int fromRow, int toRow, bool add = false);
    void ClearRowSelection();
    /// The rectangle of a shown row in client coordinates (it may lie outside the view), empty for a
    /// hidden row.
    tagUIRect GetRowRect(int row) const;
    /// The shown row under a client point, or -1.
    int RowAtPoint(tagUIPoint pt) const;
    /// The tool tip at a point of the rows in owner-data mode, as the data source gives it.
    CString GetRowToolTipAt(tagUIPoint pt, tagUIRect* area);
    /// The shown rows at least partly in view, as positions among the shown rows (RowAtPosition).
    void GetPositionsInView(int* first, int* last) const { m_Body->PositionsInView(first, last); }
    int RowAtPosition(int position) const { return m_Rows.RowAt(position); }
    void InvalidateRow(int row);
    /// The body's handling of mouse events in owner-data mode; false for those it leaves alone.
    bool OnRowsEvent(tagEventUI& event);
    /// Draws one row: the item background by its state, then the source's painting.
    void PaintRowAt(IRenderUI& render, int row, const tagUIRect& rect);

    // Selection.
    int GetCurSel() const override { return m_Source ? m_Caret : m_CurSel; }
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
    void RowsChanged();
    /// Moves the current row (owner data): a single selection, or with extend the range from the anchor.
    void MoveCaret(int row, bool extend, bool toggle);
    void DoRowListEvent(tagEventUI& event);

    CListHeaderUI* m_Header = nullptr;
    CListBodyUI* m_Body = nullptr;
    int m_CurSel = -1;
    tagListInfoUI m_Info;
    IListDataSourceUI* m_Source = nullptr;
    CListRowSetUI m_Rows;
    int m_RowHeight = 22;
    tagUISize m_TileSize{150, 142};
    int m_Caret = -1;  ///< the current row of owner-data mode
    int m_Anchor = -1; ///< where Shift selections start
    int m_HotRow = -1;
    int m_PressedRow = -1;
};

} // namespace DuiLib
