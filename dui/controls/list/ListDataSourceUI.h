// IListDataSourceUI: the owner of an owner-data list: it keeps the records and draws their rows.
#pragma once

#include "dui/render/RenderUI.h"
#include "dui/core/UIDefs.h"

namespace DuiLib {

class CListUI;

/// What an owner-data list asks of its owner. Rows are the owner's indices 0 .. count - 1; the list
/// lays out and draws only the rows in sight, so a row costs no control and no memory of the list's.
class IListDataSourceUI {
public:
    /// Draws one row (a detail row or a tile) into rect. state holds kStateSelected and kStateHot;
    /// the list has drawn its item background already.
    virtual void PaintRow(CListUI& list, IRenderUI& render, int row, const tagUIRect& rect,
                          uint32_t state) = 0;
    /// A mouse event over a row (rect is the row's); true when the owner took it (a check box zone),
    /// so that the list neither selects nor notifies for it.
    virtual bool OnRowEvent(CListUI& list, int row, const tagUIRect& rect, const tagEventUI& event) {
        (void)list, (void)row, (void)rect, (void)event;
        return false;
    }
    /// The tool tip of a row.
    virtual CString GetRowToolTip(int row) {
        (void)row;
        return CString();
    }
    /// The tool tip at a point of a row (rect is the row's) and the area it holds for: the row's own
    /// tool tip over the whole row unless the owner tells its cells apart (a cut cell's whole text).
    virtual CString GetRowToolTipAt(CListUI& list, int row, const tagUIRect& rect, tagUIPoint pt,
                                    tagUIRect* area) {
        (void)list, (void)pt;
        *area = rect;
        return GetRowToolTip(row);
    }

protected:
    ~IListDataSourceUI() = default;
};

} // namespace DuiLib
