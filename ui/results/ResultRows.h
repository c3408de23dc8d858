// IResultRows and IResultListSink: the result list as the fill and the filter see it.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"

#include <cstddef>

/// The rows of the result list, in order. A row shows a found file (modes 1 to 5) or a hit (mode 6);
/// a row without a record answers null for both.
class IResultRows {
public:
    virtual ~IResultRows() = default;
    virtual size_t GetRowCount() const = 0;
    virtual CFileItem* GetRowFile(size_t row) const = 0;
    virtual tagDeepScanHit* GetRowHit(size_t row) const = 0;
    virtual bool IsRowVisible(size_t row) const = 0;
    virtual void SetRowVisible(size_t row, bool visible) = 0;
    /// The row's own check box; the record's mark is set by the caller.
    virtual void SetRowChecked(size_t row, bool checked) = 0;
    /// A pass of SetRowVisible and SetRowChecked calls has ended: the list is told once.
    virtual void CommitRows() {}
};

/// Where the fill puts the rows of new items (the result list's AddResultElement).
class IResultListSink {
public:
    virtual ~IResultListSink() = default;
    /// media: the item is an audio or video file, so no thumbnail is made for it.
    virtual void AddFileRow(CFileItem& item, bool media, bool visible) = 0;
    virtual void AddHitRow(tagDeepScanHit& hit, bool media, bool visible) = 0;
    /// The rows of one fill slice are in: the list is told once.
    virtual void EndOfSlice() {}
};
