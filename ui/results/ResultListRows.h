// CResultListRows: the result list's elements of "listFile", one per found item.
#pragma once

#include "dui/controls/list/ListUI.h"
#include "ui/results/ListThumbElementUI.h"
#include "ui/results/ResultRows.h"

#include <functional>

/// The rows of the results page in the list "listFile": one CListThumbElementUI per item, with the
/// item's record in its tag, drawn as a row or a tile by the view. The fill and the filter see only
/// IResultRows and IResultListSink.
class CResultListRows : public IResultRows, public IResultListSink {
public:
    /// The list (null: no rows are kept).
    void SetList(DuiLib::CListUI* list) { m_List = list; }
    DuiLib::CListUI* GetList() const { return m_List; }
    /// Tiles (true) or rows for the elements made from now on.
    void SetTileView(bool tiles) { m_Tiles = tiles; }
    bool IsTileView() const { return m_Tiles; }
    /// Called with each visible element just appended (the window's delayed visibility check).
    void SetOnVisibleAdded(std::function<void(CListThumbElementUI*)> onAdded) {
        m_OnVisibleAdded = std::move(onAdded);
    }
    /// The element of a row, or null.
    CListThumbElementUI* Element(size_t row) const;

    size_t GetRowCount() const override;
    CFileItem* GetRowFile(size_t row) const override;
    tagDeepScanHit* GetRowHit(size_t row) const override;
    bool IsRowVisible(size_t row) const override;
    void SetRowVisible(size_t row, bool visible) override;
    void SetRowChecked(size_t row, bool checked) override;
    void AddFileRow(CFileItem& item, bool media, bool visible) override;
    void AddHitRow(tagDeepScanHit& hit, bool media, bool visible) override;
    void RemoveAll();
    /// Rows shown, and rows whose record is checked.
    size_t CountVisible() const;

private:
    DuiLib::CControlUI* Row(size_t row) const;
    void Add(CListThumbElementUI* element, bool media, bool visible);

    DuiLib::CListUI* m_List = nullptr;
    bool m_Tiles = false;
    std::function<void(CListThumbElementUI*)> m_OnVisibleAdded;
};
