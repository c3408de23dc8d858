// The arithmetic of the result list's rows and tiles: element sizes, the check-box and preview hit
// zones, the picture area and where a thumbnail lands in it, which rows a thumbnail run covers, and
// the run book that keys the worker's results so that a stale one never reaches a new row.
#pragma once

#include "dui/core/UIDefs.h"

#include <cstdint>
#include <vector>

/// A detail row is 22 pixels high and as wide as the list; a tile is 150 x 142.
constexpr int kResultRowHeight = 22;
constexpr int kResultTileWidth = 150;
constexpr int kResultTileHeight = 142;
/// The picture area of a tile: 5 pixels in from the sides and the top, 100 high (140 x 100 in a
/// tile); thumbnails are scaled to fit it before they are kept.
constexpr int kThumbBoxWidth = kResultTileWidth - 10;
constexpr int kThumbBoxHeight = 100;
/// The shell-icon thumbnail: 150 x 110, the 55-pixel icon at (47, 27).
constexpr int kIconThumbWidth = 150;
constexpr int kIconThumbHeight = 110;
/// A run covers at most 55 positions, from 20 before the one the scroll ratio points at.
constexpr int kThumbRunRows = 55;
constexpr int kThumbRunLead = 20;
/// A plug-in is given at most this much of a file or hit for its thumbnail (30 MiB).
constexpr uint64_t kThumbnailReadCap = 0x1E00000;
/// The delayed visibility check waits this long after the first visible element.
constexpr uint32_t kThumbCheckDelayMs = 2000;

/// The check-box zone of an element: tiles (left + 10, top + 116) to (left + 24, top + 130), rows
/// (left + 4, top + 4) to (left + 18, top + 18).
DuiLib::tagUIRect ThumbCheckZone(const DuiLib::tagUIRect& element, bool tiles);
/// The preview zone: a tile's picture band (the element down to top + 110); a row's preview column
/// from right + w - 42 to right + w - 20 over its height, w being the width of the list's vertical
/// scroll bar when it shows (0 otherwise).
DuiLib::tagUIRect ThumbPreviewZone(const DuiLib::tagUIRect& element, bool tiles, int scrollBarWidth);
/// The picture area of a tile: left + 5 to right - 5, top + 5 to top + 105.
DuiLib::tagUIRect ThumbPictureArea(const DuiLib::tagUIRect& element);
/// Where a thumbnail of width x height is drawn in the area: centred where it is smaller than the
/// area (by half the difference, integer division), squeezed where it is larger.
DuiLib::tagUIRect ThumbTarget(const DuiLib::tagUIRect& area, int width, int height);
/// The size a picture is kept at: scaled down to fit the box with its proportions, never up, never
/// below one pixel. A size of 0 or less gives 0 x 0.
DuiLib::tagUISize FitThumbnail(int width, int height, int boxWidth, int boxHeight);

/// The positions (counting the visible rows from 1) a thumbnail run covers.
struct tagThumbRunPlan {
    int m_First = 0; ///< position 0 stands for no row
    int m_Last = -1; ///< inclusive; m_Last < m_First: nothing
};
/// The run for a scroll position and range over count visible rows: start = count x pos / range
/// (0 for an empty range), less 20 when above 20, else 0; then up to 55 positions, never past count.
tagThumbRunPlan PlanThumbnailRun(int scrollPos, int scrollRange, int count);

/// Which run and which of its rows a thumbnail belongs to.
struct tagThumbJobKey {
    uint32_t m_Run = 0;
    uint32_t m_Slot = 0;
};

/// The rows of the current thumbnail run, kept on the user-interface thread. A new run, a cleared
/// list or a re-sorted one retires the rows of the runs before, so a result that comes back late
/// finds no row and is dropped.
class CThumbRunBook {
public:
    /// Starts a run over the elements (opaque here); its key's run number.
    uint32_t StartRun(std::vector<void*> elements);
    /// Forgets every run (the list is emptied).
    void Retire();
    /// The element a result is for, or null when its run is over or its slot unknown.
    void* Accept(const tagThumbJobKey& key) const;
    uint32_t CurrentRun() const { return m_Run; }

private:
    uint32_t m_Run = 0;
    std::vector<void*> m_Elements;
};
