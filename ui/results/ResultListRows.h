// CResultListRows: the result list's rows as plain text rows of "listFile", one per found item.
#pragma once

#include "dui/controls/list/ListUI.h"
#include "ui/results/ResultRows.h"

/// The rows of the results page in the list "listFile": one text row per item (a check mark, the
/// name, the size, the folder and the time), with the item's record in its tag. It stands for the
/// result element with its thumbnail until that element comes; the fill and the filter see only
/// IResultRows and IResultListSink.
class CResultListRows : public IResultRows, public IResultListSink {
public:
    /// The list (null: no rows are kept).
    void SetList(DuiLib::CListUI* list) { m_List = list; }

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
    void Add(uintptr_t record, bool hit, bool checked, bool visible, const CString& name, const CString& size,
             const CString& folder, const CString& time);

    DuiLib::CListUI* m_List = nullptr;
};
