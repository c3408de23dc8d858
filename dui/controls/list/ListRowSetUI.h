// CListRowSetUI: the rows of a list in owner-data mode: how many there are, which are shown, which
// are selected. No row has a control; the owner keeps the records and draws them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DuiLib {

/// A run of row indices, first included, end excluded.
struct tagRowRangeUI {
    int first = 0;
    int end = 0;
};

/// A set of row indices kept as sorted, disjoint, non-adjacent runs, so that selecting 200,000 rows
/// costs one run.
class CRowRangesUI {
public:
    void Clear() { m_Ranges.clear(); }
    bool IsEmpty() const { return m_Ranges.empty(); }
    /// Adds the rows first to end - 1 (nothing when end <= first).
    void Add(int first, int end);
    void Remove(int first, int end);
    bool Contains(int row) const;
    /// The number of rows in the set.
    int64_t Count() const;
    /// The lowest row of the set, or -1.
    int First() const { return m_Ranges.empty() ? -1 : m_Ranges.front().first; }
    const std::vector<tagRowRangeUI>& Ranges() const { return m_Ranges; }

private:
    std::vector<tagRowRangeUI> m_Ranges;
};

/// The rows of an owner-data list. Rows are the owner's indices 0 to count - 1; positions are the
/// places of the shown rows, in row order. Hidden rows have no position and are never selected.
class CListRowSetUI {
public:
    int GetRowCount() const { return m_Count; }
    /// Changes the number of rows; new rows are shown, rows past the new count leave the selection.
    void SetRowCount(int count);
    bool IsRowShown(int row) const;
    /// Shows or hides one row; a row that is hidden leaves the selection.
    void SetRowShown(int row, bool shown);
    /// Shows exactly the rows for which shown(row) is true (one pass over the rows).
    template <class F> void FilterRows(F shown) {
        m_Hidden.assign(static_cast<size_t>(m_Count), false);
        m_HiddenCount = 0;
        for (int row = 0; row < m_Count; ++row) {
            if (!shown(row)) {
                m_Hidden[static_cast<size_t>(row)] = true;
                ++m_HiddenCount;
            }
        }
        m_PositionsDirty = true;
        DropHiddenFromSelection();
    }
    /// Shows every row.
    void ShowAllRows();

    /// The number of shown rows.
    int GetShownCount() const;
    /// The row at a position, or -1 outside 0 .. shown count - 1.
    int RowAt(int position) const;
    /// The position of a shown row, or -1 for a hidden row or one outside the rows.
    int PositionOf(int row) const;

    // Selection: row indices, kept while rows are hidden and shown again elsewhere.
    const CRowRangesUI& Selection() const { return m_Selection; }
    bool IsSelected(int row) const { return m_Selection.Contains(row); }
    void ClearSelection() { m_Selection.Clear(); }
    /// Selects the shown rows between two positions (both included, in either order).
    void SelectPositions(int fromPosition, int toPosition);
    void SelectRow(int row, bool select);

private:
    void RebuildPositions() const;
    void DropHiddenFromSelection();

    int m_Count = 0;
    bool AnyHidden() const { return m_HiddenCount > 0; }

    std::vector<bool> m_Hidden; ///< by row, while some rows are hidden
    int m_HiddenCount = 0;
    mutable std::vector<int> m_Positions; ///< position to row, while some rows are hidden
    mutable bool m_PositionsDirty = false;
    CRowRangesUI m_Selection;
};

} // namespace DuiLib
