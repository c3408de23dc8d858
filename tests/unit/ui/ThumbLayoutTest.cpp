// The result list's geometry and thumbnail runs: which rows a run covers for a scroll position, the
// hit zones of rows and tiles, where a thumbnail lands in its box, and stale results dropped.
#include "ui/results/ThumbLayout.h"

#include <gtest/gtest.h>

using DuiLib::tagUIRect;

namespace {

// Checks the result list's layout arithmetic with literal numbers, without a window or a list
// control. A scroll position becomes a span of rows to load, tile and row rectangles are cut into
// hit zones, and a picture is fitted to the tile box and placed inside it. The last test follows a
// run: StartRun gives out an id, Accept turns an id and a slot back into a row, and a newer run or
// Retire makes that id stale.
struct tagRunCase {
    const char* name;
    int pos, range, count;
    int first, last;
};

} // namespace

TEST(ThumbLayout, RunCoversFiftyFiveRowsFromTwentyBeforeTheScrollRatio) {
    const tagRunCase cases[] = {
        {"middle of 1000", 500, 1000, 1000, 480, 534},
        {"top: position 0 stands for no row", 0, 1000, 1000, 0, 54},
        {"no scroll range", 300, 0, 1000, 0, 54},
        {"short list stops at its count", 0, 0, 30, 0, 30},
        {"bottom", 1000, 1000, 1000, 980, 1000},
        {"ratio within the first 20 rows", 10, 1000, 1000, 0, 54},
        {"position past the range is the bottom", 5000, 1000, 100, 80, 100},
        {"empty list", 0, 0, 0, 0, -1},
    };
    // The start is pos / range * count - 20, held at 0 or above: 500 of 1000 gives 500 - 20 = 480,
    // and 480 + 54 = 534. The end is cut at the count, so the bottom gives 980 to 1000.
    for (const tagRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const tagThumbRunPlan plan = PlanThumbnailRun(c.pos, c.range, c.count);
        EXPECT_EQ(plan.m_First, c.first);
        EXPECT_EQ(plan.m_Last, c.last);
        // Both ends are inclusive, hence the + 1; the empty list's 0 and -1 come out as a length
        // of 0.
        EXPECT_LE(plan.m_Last - plan.m_First + 1, kThumbRunRows);
    }
}

TEST(ThumbLayout, HitZonesOfTilesAndRows) {
    const tagUIRect tile{100, 200, 250, 342};
    const tagUIRect row{1, 50, 600, 72};
    // The check box is 14 pixels square in both views. The row preview column is 22 wide, as high
    // as the row; passing 12 for the scroll bar moves it 12 pixels to the right, from 558 to 570.
    struct {
        const char* name;
        tagUIRect got, want;
    } cases[] = {
        {"tile check box", ThumbCheckZone(tile, true), {110, 316, 124, 330}},
        {"row check box", ThumbCheckZone(row, false), {5, 54, 19, 68}},
        {"tile picture band", ThumbPreviewZone(tile, true, 12), {100, 200, 250, 310}},
        {"row preview column", ThumbPreviewZone(row, false, 0), {558, 50, 580, 72}},
        {"row preview column beside a scroll bar", ThumbPreviewZone(row, false, 12), {570, 50, 592, 72}},
        {"tile picture area", ThumbPictureArea(tile), {105, 205, 245, 305}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.left, c.want.left);
        EXPECT_EQ(c.got.top, c.want.top);
        EXPECT_EQ(c.got.right, c.want.right);
        EXPECT_EQ(c.got.bottom, c.want.bottom);
    }
}

TEST(ThumbLayout, ThumbnailIsCentredWhenSmallerAndSqueezedWhenLarger) {
    const tagUIRect area{5, 5, 145, 105}; // 140 x 100
    const tagUIRect centred = ThumbTarget(area, 100, 80);
    // 140 - 100 leaves 40, so 20 on each side: 5 + 20 = 25 and 145 - 20 = 125.
    EXPECT_EQ(centred.left, 25);
    EXPECT_EQ(centred.right, 125);
    EXPECT_EQ(centred.top, 15);
    EXPECT_EQ(centred.bottom, 95);
    const tagUIRect full = ThumbTarget(area, 150, 110);
    EXPECT_EQ(full.left, 5);
    EXPECT_EQ(full.right, 145);
    EXPECT_EQ(full.top, 5);
    EXPECT_EQ(full.bottom, 105);
    const tagUIRect odd = ThumbTarget(area, 99, 100); // half of 41 each side
    EXPECT_EQ(odd.left, 25);
    // The half of 41 is cut to 20 and taken off both sides, so the target is 100 wide for a
    // 99-wide picture.
    EXPECT_EQ(odd.right, 125);
}

TEST(ThumbLayout, PicturesAreKeptScaledToTheTileBox) {
    struct {
        int w, h, wantW, wantH;
    } cases[] = {
        {4000, 3000, 133, 100}, {100, 80, 100, 80},  {140, 100, 140, 100}, {1000, 10, 140, 1},
        {10, 100000, 1, 100},   {280, 100, 140, 50}, {0, 50, 0, 0},        {50, -1, 0, 0},
    };
    // The tighter side sets the scale: 4000 x 3000 is limited by its height, and 4000 * 100 / 3000
    // gives 133. Smaller pictures are not enlarged, a side that would round to 0 becomes 1, and a
    // size without area gives 0 x 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const DuiLib::tagUISize fit = FitThumbnail(c.w, c.h, kThumbBoxWidth, kThumbBoxHeight);
        EXPECT_EQ(fit.cx, c.wantW);
        EXPECT_EQ(fit.cy, c.wantH);
    }
}

TEST(ThumbLayout, ResultsOfARetiredRunFindNoRow) {
    int a = 0, b = 0, c = 0;
    CThumbRunBook book;
    const uint32_t first = book.StartRun({&a, &b});
    EXPECT_EQ(book.Accept({first, 1}), &b);
    EXPECT_EQ(book.Accept({first, 2}), nullptr) << "a slot the run never had";
    const uint32_t second = book.StartRun({&c});
    // Slot 0 exists in both runs, so only a differing id can tell a late result of the old run
    // from a new one.
    EXPECT_NE(first, second);
    EXPECT_EQ(book.Accept({first, 0}), nullptr) << "the old run's result is stale";
    EXPECT_EQ(book.Accept({second, 0}), &c);
    book.Retire();
    EXPECT_EQ(book.Accept({second, 0}), nullptr) << "the list was emptied";
}
