// Rows of an owner-data list: ranges, shown rows and their positions.
#include "dui/controls/list/ListRowSetUI.h"

#include <algorithm>

namespace DuiLib {

// Keeps two structures for a list without row controls: a set of row indices as sorted runs, and
// on top of it the row count, the hidden flags and the selection. While nothing is hidden, a
// position equals its row and neither flags nor position table are consulted. Once a row is
// hidden, queries by position go through a table of the shown rows, which changes only mark dirty
// and the next query rebuilds. Changes that hide or drop rows also take them out of the selection,
// so later steps can rely on selected rows being shown ones.
void CRowRangesUI::Add(int first, int end) {
    if (end <= first)
        return;
    // The runs that touch or overlap [first, end) merge with it.
    auto lo = std::lower_bound(m_Ranges.begin(), m_Ranges.end(), first,
                               [](const tagRowRangeUI& r, int value) { return r.end < value; });
    // Runs that merely touch are taken in as well, which keeps the stored runs non-adjacent. With
    // {0,3} and {5,8} stored, adding [3,5) absorbs both and leaves {0,8}.
    auto hi = lo;
    while (hi != m_Ranges.end() && hi->first <= end) {
        first = std::min(first, hi->first);
        end = std::max(end, hi->end);
        ++hi;
    }
    lo = m_Ranges.erase(lo, hi);
    m_Ranges.insert(lo, tagRowRangeUI{first, end});
}

void CRowRangesUI::Remove(int first, int end) {
    if (end <= first)
        return;
    std::vector<tagRowRangeUI> kept;
    // One more than before is the worst case: only a single run can stick out on both sides.
    // {0,10} without [3,5) becomes {0,3} and {5,10}.
    kept.reserve(m_Ranges.size() + 1);
    for (const tagRowRangeUI& r : m_Ranges) {
        if (r.end <= first || r.first >= end) {
            kept.push_back(r);
            continue;
        }
        if (r.first < first)
            kept.push_back(tagRowRangeUI{r.first, first});
        if (r.end > end)
            kept.push_back(tagRowRangeUI{end, r.end});
    }
    m_Ranges.swap(kept);
}

bool CRowRangesUI::Contains(int row) const {
    // Finds the first run that starts after the row; as runs are sorted and disjoint, the one
    // before it is the only run that can hold the row.
    auto it = std::upper_bound(m_Ranges.begin(), m_Ranges.end(), row,
                               [](int value, const tagRowRangeUI& r) { return value < r.first; });
    if (it == m_Ranges.begin())
        return false;
    --it;
    return row < it->end;
}

int64_t CRowRangesUI::Count() const {
    int64_t n = 0;
    for (const tagRowRangeUI& r : m_Ranges)
        n += r.end - r.first;
    return n;
}

void CListRowSetUI::SetRowCount(int count) {
    count = std::max(0, count);
    if (count < m_Count)
        m_Selection.Remove(count, m_Count);
    if (AnyHidden()) {
        // The hidden rows that fall away must leave the count before resize discards their flags,
        // or AnyHidden would stay true with nothing hidden.
        for (int row = count; row < m_Count; ++row)
            m_HiddenCount -= m_Hidden[static_cast<size_t>(row)] ? 1 : 0;
        m_Hidden.resize(static_cast<size_t>(count), false);
    }
    if (!AnyHidden())
        m_Hidden.clear();
    m_Count = count;
    m_PositionsDirty = true;
}

bool CListRowSetUI::IsRowShown(int row) const {
    if (row < 0 || row >= m_Count)
        return false;
    return !AnyHidden() || !m_Hidden[static_cast<size_t>(row)];
}

void CListRowSetUI::SetRowShown(int row, bool shown) {
    // Leaving when the state is already right keeps m_HiddenCount exact; hiding the same row twice
    // would otherwise count it twice.
    if (row < 0 || row >= m_Count || IsRowShown(row) == shown)
        return;
    // The flags are sized to the rows only while something is hidden, so the first hide has to
    // build them.
    if (!AnyHidden())
        m_Hidden.assign(static_cast<size_t>(m_Count), false);
    m_Hidden[static_cast<size_t>(row)] = !shown;
    m_HiddenCount += shown ? -1 : 1;
    if (!shown)
        m_Selection.Remove(row, row + 1);
    m_PositionsDirty = true;
}

void CListRowSetUI::ShowAllRows() {
    m_Hidden.clear();
    m_HiddenCount = 0;
    m_Positions.clear();
    m_PositionsDirty = false;
}

void CListRowSetUI::RebuildPositions() const {
    m_PositionsDirty = false;
    m_Positions.clear();
    if (!AnyHidden())
        return;
    for (int row = 0; row < m_Count; ++row)
        if (!m_Hidden[static_cast<size_t>(row)])
            m_Positions.push_back(row);
}

int CListRowSetUI::GetShownCount() const {
    if (!AnyHidden())
        return m_Count;
    if (m_PositionsDirty)
        RebuildPositions();
    return static_cast<int>(m_Positions.size());
}

int CListRowSetUI::RowAt(int position) const {
    // GetShownCount also rebuilds a dirty table, so the lookup below reads current positions.
    if (position < 0 || position >= GetShownCount())
        return -1;
    return AnyHidden() ? m_Positions[static_cast<size_t>(position)] : position;
}

int CListRowSetUI::PositionOf(int row) const {
    if (!IsRowShown(row))
        return -1;
    if (!AnyHidden())
        return row;
    if (m_PositionsDirty)
        RebuildPositions();
    // The row is known to be shown and the table is ascending, so the search lands exactly on it.
    auto it = std::lower_bound(m_Positions.begin(), m_Positions.end(), row);
    return static_cast<int>(it - m_Positions.begin());
}

void CListRowSetUI::SelectPositions(int fromPosition, int toPosition) {
    const int shown = GetShownCount();
    if (shown == 0)
        return;
    int a = std::clamp(std::min(fromPosition, toPosition), 0, shown - 1);
    int b = std::clamp(std::max(fromPosition, toPosition), 0, shown - 1);
    if (!AnyHidden()) {
        m_Selection.Add(a, b + 1);
        return;
    }
    // Consecutive rows among the positions make one run each.
    int runFirst = RowAt(a), runEnd = runFirst + 1;
    for (int p = a + 1; p <= b; ++p) {
        const int row = m_Positions[static_cast<size_t>(p)];
        if (row == runEnd) {
            ++runEnd;
            continue;
        }
        // A gap closes the run: positions holding rows 2, 3 and 6 add [2,4) and [6,7), leaving the
        // hidden rows 4 and 5 unselected.
        m_Selection.Add(runFirst, runEnd);
        runFirst = row;
        runEnd = row + 1;
    }
    m_Selection.Add(runFirst, runEnd);
}

void CListRowSetUI::SelectRow(int row, bool select) {
    if (!select) {
        m_Selection.Remove(row, row + 1);
        return;
    }
    // Only selecting needs a shown row; removing a row that is not in the set changes nothing.
    if (IsRowShown(row))
        m_Selection.Add(row, row + 1);
}

void CListRowSetUI::DropHiddenFromSelection() {
    if (!AnyHidden() || m_Selection.IsEmpty())
        return;
    // Collected in a second set because the runs of m_Selection are being walked meanwhile.
    CRowRangesUI kept;
    for (const tagRowRangeUI& r : m_Selection.Ranges()) {
        int runFirst = -1;
        for (int row = r.first; row < r.end; ++row) {
            const bool shown = !m_Hidden[static_cast<size_t>(row)];
            if (shown && runFirst < 0)
                runFirst = row;
            if (!shown && runFirst >= 0) {
                kept.Add(runFirst, row);
                runFirst = -1;
            }
        }
        if (runFirst >= 0)
            kept.Add(runFirst, r.end);
    }
    m_Selection = kept;
}

} // namespace DuiLib
