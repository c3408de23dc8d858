// CTypeListPage: the deep scan's type page (page 7): its rows, their checks and the scan it starts.
#pragma once

#include "ui/TypeListPageHost.h"
#include "ui/TypeListRows.h"

/// The page's logic apart from the window: it owns the counters of its rows and reaches the list,
/// the window and the scan only through its host. User-interface thread only.
class CTypeListPage {
public:
    explicit CTypeListPage(ITypeListPageHost* host) : m_Host(host) {}

    /// Shows the page with one unchecked row per format that has a text, sorted by the text.
    void Show();
    /// Empties the list (the page is left, or its source changes).
    void Clear();
    /// "itemclick" on a row: it checks or unchecks.
    void ToggleRow(size_t row);
    /// "ListCheckAllType": every shown row checks, or unchecks when all were checked.
    void CheckAll();
    /// "btnNext_TypeList": the scan of the checked formats, or "SelectRecoverType" for none.
    void OnNext();

    const tagTypeListState& GetState() const { return m_State; }

private:
    ITypeListPageHost* m_Host;
    tagTypeListState m_State;
};
