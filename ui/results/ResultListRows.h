// CResultListRows: the rows of the result list "listFile", drawn from the found items' records.
#pragma once

#include "dui/controls/list/ListUI.h"
#include "ui/results/ListThumbElementUI.h"
#include "ui/results/ResultRows.h"
#include "ui/results/ResultSort.h"

#include <functional>
#include <unordered_map>
#include <vector>

/// The rows of the results page: the list runs in owner-data mode and holds no control per row.
/// Each item that the fill moves in gets one small entry (its record, whether it is shown, its
/// thumbnail state); a row is a place in the shown order, which the header sort permutes. Texts are
/// made when a row is drawn, thumbnails are kept only for the items that got one, and the check
/// marks are the records' own. A pass over the rows (filter, check marks, sort) changes only these
/// entries and ends with one call to CommitRows, which hands the list its shown rows and invalidates
/// it once. The fill and the filter see only IResultRows and IResultListSink.
class CResultListRows : public IResultRows, public IResultListSink, public DuiLib::IListDataSourceUI {
public:
    CResultListRows() = default;
    CResultListRows(const CResultListRows&) = delete;
    CResultListRows& operator=(const CResultListRows&) = delete;

    /// The list (null: no rows are kept); it is switched to owner-data mode with these rows.
    void SetList(DuiLib::CListUI* list);
    DuiLib::CListUI* GetList() const { return m_List; }
    /// Tiles (true) or rows.
    void SetTileView(bool tiles);
    bool IsTileView() const { return m_Tiles; }
    /// Called once per slice with the first visible row appended in it (the window's delayed check).
    void SetOnVisibleAdded(std::function<void(size_t row)> onAdded) { m_OnVisibleAdded = std::move(onAdded); }
    /// A row's check box was clicked (its record has taken the new state).
    void SetOnRowCheck(std::function<void(size_t row)> onCheck) { m_OnRowCheck = std::move(onCheck); }
    /// A row's preview zone was clicked (the row is the list's current one).
    void SetOnRowPreview(std::function<void(size_t row)> onPreview) { m_OnRowPreview = std::move(onPreview); }

    size_t GetRowCount() const override { return m_Order.size(); }
    CFileItem* GetRowFile(size_t row) const override;
    tagDeepScanHit* GetRowHit(size_t row) const override;
    bool IsRowVisible(size_t row) const override;
    void SetRowVisible(size_t row, bool visible) override;
    void SetRowChecked(size_t row, bool checked) override;
    void CommitRows() override;
    void AddFileRow(CFileItem& item, bool media, bool visible) override;
    void AddHitRow(tagDeepScanHit& hit, bool media, bool visible) override;
    void EndOfSlice() override { CommitRows(); }
    void RemoveAll();
    /// Rows shown.
    size_t CountVisible() const;
    /// Whether the row's record is checked.
    bool IsRowChecked(size_t row) const;

    /// Sorts the rows by a header (CHeaderSortState's orderings) and commits; false, with nothing
    /// changed, for a header that does not sort in the mode. The selection is cleared.
    bool SortRows(CHeaderSortState& sort, const CString& header, bool deepScan);

    // Thumbnails, by item (an item keeps its id through sorts): ids count from 1.
    /// The item shown in a row, or 0.
    uint32_t ItemOfRow(size_t row) const;
    uint8_t GetThumbState(uint32_t item) const;
    void SetThumbState(uint32_t item, uint8_t state);
    /// Keeps a thumbnail (compressed DIB or text) for the item and invalidates the list.
    void SetThumb(uint32_t item, tagResultThumb thumb, uint8_t state);
    const tagResultThumb* GetThumb(uint32_t item) const;
    CFileItem* GetItemFile(uint32_t item) const;
    tagDeepScanHit* GetItemHit(uint32_t item) const;

    /// The shown rows (positions from 0) and their number, as the list places them.
    size_t RowAtPosition(size_t position) const;
    /// Whether a client point lies on a zone that takes a click (hand cursor).
    bool IsOverClickZone(DuiLib::tagUIPoint pt) const;
    /// The check-box and preview zones of a row in rect.
    DuiLib::tagUIRect PreviewZone(const DuiLib::tagUIRect& rect) const;

    // DuiLib::IListDataSourceUI
    void PaintRow(DuiLib::CListUI& list, DuiLib::IRenderUI& render, int row, const DuiLib::tagUIRect& rect,
                  uint32_t state) override;
    bool OnRowEvent(DuiLib::CListUI& list, int row, const DuiLib::tagUIRect& rect,
                    const DuiLib::tagEventUI& event) override;
    CString GetRowToolTip(int row) override;
    CString GetRowToolTipAt(DuiLib::CListUI& list, int row, const DuiLib::tagUIRect& rect, DuiLib::tagUIPoint pt,
                            DuiLib::tagUIRect* area) override;

private:
    /// One moved item: its record and its marks, in fill order.
    struct tagItem {
        void* m_Record = nullptr;
        uint8_t m_Thumb = kThumbNone;
        bool m_Hit = false;
        bool m_Visible = true;
    };
    void Add(void* record, bool hit, bool media, bool visible);
    const tagItem* ItemAt(size_t row) const;
    bool PreviewZoneTakesClicks(uint32_t item) const;

    DuiLib::CListUI* m_List = nullptr;
    bool m_Tiles = false;
    std::vector<tagItem> m_Items;
    std::vector<uint32_t> m_Order; ///< row to index in m_Items
    std::unordered_map<uint32_t, tagResultThumb> m_Thumbs; ///< by item id
    size_t m_Committed = 0;        ///< rows the list knows
    bool m_VisibilityChanged = false;
    bool m_Dirty = false;
    size_t m_FirstVisibleAdded = SIZE_MAX;
    std::function<void(size_t)> m_OnVisibleAdded;
    std::function<void(size_t)> m_OnRowCheck;
    std::function<void(size_t)> m_OnRowPreview;
};
