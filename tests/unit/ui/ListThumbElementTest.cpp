// The result rows under the mouse and the painter: the check box and preview zones in both views,
// what they report, and the thumbnail kept compressed and drawn centred.
#include "ui/results/ListThumbElementUI.h"

#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"
#include "ui/DibMath.h"
#include "ui/results/ResultListRows.h"
#include "ui/results/ThumbLayout.h"

#include "../dui/RecordingRender.h"
#include "UiTestTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace DuiLib;

namespace {

// Builds a real list from markup, without a window, and hands it to the row code under test. Mouse
// input goes in through the manager; what comes out is gathered as notification names in seen and
// as row indexes in checks and previews.
class CListFixture : public INotifyUI {
public:
    explicit CListFixture(bool tiles) {
        manager.Init(nullptr);
        manager.AddNotifier(this);
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromText(
            u"<Window size='800,600'><List name='listFile'><ListHeader height='26'><ListHeaderItem "
            u"width='20'/>"
            u"<ListHeaderItem name='FileName' width='200'/><ListHeaderItem name='FileSize' width='75'/>"
            u"<ListHeaderItem name='FilePath'/><ListHeaderItem name='LastModify' width='115'/>"
            u"<ListHeaderItem width='55'/></ListHeader></List></Window>",
            u"thumb_test.xml", nullptr, &manager);
        // A constructor cannot use the ASSERT macros, since they return a value-less result from
        // the function, so a failed build is reported with the builder's own error text.
        EXPECT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
        manager.AttachDialog(root);
        list = static_cast<CListUI*>(manager.FindControl(u"listFile"));
        rows.SetList(list);
        rows.SetTileView(tiles);
        rows.SetOnRowCheck([this](size_t row) { checks.push_back(row); });
        rows.SetOnRowPreview([this](size_t row) { previews.push_back(row); });
    }
    tagUIRect Rect(int row) const { return list->GetRowRect(row); }
    void Notify(tagNotifyUI& msg) override {
        // The window's own start-up message is dropped, which leaves seen to what the list and its
        // rows send.
        if (msg.type != notify::kWindowInit)
            seen.push_back(msg.type.ToUtf8());
    }
    // Call this after the rows are added and before Rect or Click, because the tests take their
    // mouse points from the row rectangles that the layout sets.
    void Layout() { manager.UpdateLayout(tagUIRect{0, 0, 800, 600}); }
    // A whole click is move, press and release at one point. The move comes first so that the
    // manager knows what is under the mouse before the button goes down.
    void Click(tagUIPoint p) {
        manager.OnMouseMove(p, 0);
        manager.OnButtonDown(p, 0);
        manager.OnButtonUp(p, 0);
    }
    bool Saw(const char* type) const { return std::find(seen.begin(), seen.end(), type) != seen.end(); }

    // Declared first, so it is constructed before the manager and the rows and destroyed after
    // them.
    CCachedTextsForTest cached;
    CPaintManagerUI manager;
    CListUI* list = nullptr;
    CResultListRows rows;
    std::vector<std::string> seen;
    std::vector<size_t> checks, previews;
};

tagUIPoint Centre(const tagUIRect& r) {
    return tagUIPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

/// A packed 24-bit DIB of random pixels: noise that does not compress.
std::vector<uint8_t> NoisyDib(int width, int height) {
    // DIB rows are padded to a multiple of four bytes. A width of 100 needs 300 bytes, which is
    // already a multiple, so 80 rows and the 40-byte header make 24040 bytes.
    const uint32_t rowBytes = DibRowBytes(24, width);
    std::vector<uint8_t> dib(40 + static_cast<size_t>(rowBytes) * height);
    const uint32_t fields[] = {40, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    // Fills the first twelve header bytes with header size, width and height. Fields not set here
    // or just below stay zero from the vector, which for the compression field means plain
    // uncompressed pixels.
    std::memcpy(dib.data(), fields, sizeof fields);
    dib[12] = 1;  // planes
    dib[14] = 24; // bit count
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (size_t i = 40; i < dib.size(); ++i)
        dib[i] = static_cast<uint8_t>(random());
    return dib;
}

} // namespace

TEST(ListThumbElement, TileCheckBoxTogglesAndPictureClicksWaitForAThumbnail) {
    CListFixture w(true);
    CFileItem file(u"a.jpg", u"C:\\p\\", u"2015-06-20  10:30", 100, 0);
    w.rows.AddFileRow(file, false, true);
    w.rows.EndOfSlice();
    w.Layout();
    const tagUIRect tile = w.Rect(0);
    EXPECT_EQ(tile.Width(), kResultTileWidth);
    EXPECT_EQ(tile.Height(), kResultTileHeight);

    // One click has two effects: it flips the mark in the caller's own file item and it still
    // reaches the list as an ordinary row click. The callback receives the row index, 0.
    w.Click(Centre(ThumbCheckZone(tile, true)));
    EXPECT_EQ(file.m_Checked, 1u);
    EXPECT_EQ(w.checks, std::vector<size_t>{0});
    EXPECT_TRUE(w.Saw("itemclick")) << "the press still selects the row";

    EXPECT_TRUE(w.rows.IsOverClickZone(Centre(ThumbCheckZone(tile, true))));
    EXPECT_FALSE(w.rows.IsOverClickZone(Centre(ThumbPictureArea(tile))))
        << "no hand over a picture that is not made yet";

    w.Click(Centre(ThumbPictureArea(tile)));
    EXPECT_TRUE(w.previews.empty()) << "a tile that still shows its pending text does nothing";
    // Changing the state alone, with no picture supplied, is enough to make the area clickable.
    // The same point that was ignored above now shows the hand and reports row 0.
    w.rows.SetThumbState(w.rows.ItemOfRow(0), kThumbText);
    EXPECT_TRUE(w.rows.IsOverClickZone(Centre(ThumbPictureArea(tile))));
    w.Click(Centre(ThumbPictureArea(tile)));
    EXPECT_EQ(w.previews, std::vector<size_t>{0});
    EXPECT_EQ(file.m_Checked, 1u) << "a preview click leaves the check mark";
}

TEST(ListThumbElement, RowZonesFollowTheHeaderAndMediaKeepsItsState) {
    CListFixture w(false);
    CFileItem file(u"song.mp3", u"C:\\m\\", u"2015-06-20  10:30", 100, 0);
    // A file moved out of a lost folder shows where the tree puts it, not where it was found.
    file.ReplaceFolder(u"C:\\Music\\");
    w.rows.AddFileRow(file, true, true);
    w.rows.EndOfSlice();
    w.Layout();
    // The row is in the media state as soon as it is added, with no SetThumbState call, so the
    // preview click below is tested without a finished thumbnail.
    EXPECT_EQ(w.rows.GetThumbState(w.rows.ItemOfRow(0)), kThumbMedia);
    const tagUIRect row = w.Rect(0);
    EXPECT_EQ(row.Height(), kResultRowHeight);

    w.Click(Centre(w.rows.PreviewZone(row)));
    EXPECT_EQ(w.previews.size(), 1u) << "rows preview from their icon column in any state";
    EXPECT_EQ(file.m_Checked, 0u);
    w.Click(Centre(ThumbCheckZone(row, false)));
    EXPECT_EQ(file.m_Checked, 1u);
    // The second click at the same point takes the mark off again. Both changes are reported,
    // which is why checks ends with two entries.
    w.Click(Centre(ThumbCheckZone(row, false)));
    EXPECT_EQ(file.m_Checked, 0u);
    EXPECT_EQ(w.checks.size(), 2u);

    // The texts land in the header's columns: the name in the second, the size in the third.
    CRecordingRender render;
    // Painting goes straight to a recorder that keeps each text with its rectangle, so the columns
    // can be checked without a screen.
    w.rows.PaintRow(*w.list, render, 0, row, 0);
    const tagListInfoUI& info = w.list->GetListInfo();
    bool nameSeen = false, sizeSeen = false, folderSeen = false;
    // The flags are gathered with |= because the row paints several texts: one match anywhere is
    // enough, and the paint order does not matter.
    for (const auto& [rect, text] : render.texts) {
        folderSeen |= text == u"C:\\Music\\" && rect.left >= info.columnRects[3].left;
        // The name has to start at least 18 pixels into its column and end within it, whereas the
        // size may start at its column's very edge.
        nameSeen |= text == u"song.mp3" && rect.left >= info.columnRects[1].left + 18 &&
                    rect.right <= info.columnRects[1].right;
        sizeSeen |= text == file.GetSizeText() && rect.left >= info.columnRects[2].left &&
                    rect.right <= info.columnRects[2].right;
    }
    EXPECT_TRUE(nameSeen);
    EXPECT_TRUE(sizeSeen);
    EXPECT_TRUE(folderSeen);
}

TEST(ListThumbElement, NoisyThumbnailIsKeptCompressedAndDrawnCentred) {
    CListFixture w(true);
    tagDeepScanHit hit;
    SetHitText(hit.m_Name, sizeof hit.m_Name, "File0000001.jpg");
    w.rows.AddHitRow(hit, false, true);
    w.rows.EndOfSlice();
    w.Layout();
    // The element compresses a DIB as the worker does; the rows keep what it made.
    CListThumbElementUI element;
    // The same DIB takes two ways: into a single element, to check its sizes, and compressed by
    // hand into the rows, to check what is painted.
    const std::vector<uint8_t> dib = NoisyDib(100, 80);
    ASSERT_TRUE(element.SetThumbnail(dib, tagUIRect{0, 0, 100, 80}));
    EXPECT_EQ(element.GetDibSize(), dib.size());
    EXPECT_GT(element.GetPackedSize(), 0u);
    tagResultThumb thumb;
    ASSERT_TRUE(CompressPicture(CByteSpan(dib.data(), dib.size()), &thumb.m_Dib));
    // The unpacked size is stored beside the compressed bytes, since those alone no longer show
    // how long the DIB was.
    thumb.m_DibSize = static_cast<uint32_t>(dib.size());
    thumb.m_ImageRect = tagUIRect{0, 0, 100, 80};
    const uint32_t item = w.rows.ItemOfRow(0);
    w.rows.SetThumb(item, std::move(thumb), kThumbBitmap);

    const tagUIRect tile = w.Rect(0);
    CRecordingRender render;
    w.rows.PaintRow(*w.list, render, 0, tile, 0);
    ASSERT_EQ(render.bitmaps.size(), 1u);
    const tagUIRect area = ThumbPictureArea(tile);
    // The picture keeps its 100 x 80 size and the spare room is halved on each side: an area of
    // 140 x 100 leaves (140 - 100) / 2 = 20 and (100 - 80) / 2 = 10.
    EXPECT_EQ(render.bitmaps[0].dest.left, area.left + 20);
    EXPECT_EQ(render.bitmaps[0].dest.top, area.top + 10);
    EXPECT_EQ(render.bitmaps[0].dest.Width(), 100);
    EXPECT_EQ(render.bitmaps[0].bitmap.width, 100);
    EXPECT_EQ(render.bitmaps[0].bitmap.height, 80);

    // Bytes that are no DIB leave the element without a picture.
    EXPECT_FALSE(element.SetThumbnail(std::vector<uint8_t>(12, 1), tagUIRect{0, 0, 10, 10}));
    EXPECT_FALSE(element.HasThumbnail());
}

// A path cut by its cell shows whole as the cell's tool tip; a path that fits, another cell and the
// tiles show the row's own tool tip, the file's name.
TEST(ListThumbElement, ACutPathShowsWholeAsTheCellsToolTip) {
    const CString longPath = u"C:\\Users\\someone\\Documents\\Projects\\2015\\quarterly reports\\final "
                             u"versions\\approved\\";
    // Both views get the same two rows, one path too long for its column and one that fits, so
    // only the view and the path length decide the tip.
    for (const bool tiles : {false, true}) {
        CListFixture w(tiles);
        CFileItem cut(u"a.txt", longPath, u"2015-06-20  10:30", 100, 0);
        CFileItem fits(u"b.txt", u"C:\\p\\", u"2015-06-20  10:30", 100, 0);
        w.rows.AddFileRow(cut, false, true);
        w.rows.AddFileRow(fits, false, true);
        w.rows.EndOfSlice();
        w.Layout();
        const tagListInfoUI& info = w.list->GetListInfo();
        const CFileItem* files[2] = {&cut, &fits};
        for (int index = 0; index < 2; ++index) {
            const tagUIRect pos = w.Rect(index);
            // The point is the middle of the path column, index 3, at half the row's height. In
            // tile view it is still computed from the header, so there the test asks only that the
            // tip is not the folder.
            const tagUIPoint inPath{(info.columnRects[3].left + info.columnRects[3].right) / 2,
                                    (pos.top + pos.bottom) / 2};
            // 40 pixels in lies beyond the 18 pixels kept free at the start of the name column, so
            // the point is on the name's side of the cell.
            const tagUIPoint inName{info.columnRects[1].left + 40, inPath.y};
            tagUIRect area;
            const CString tip = w.list->GetRowToolTipAt(inPath, &area);
            if (!tiles && index == 0) {
                EXPECT_EQ(tip, longPath);
                // The returned area must hold the mouse point and end within the path column, so
                // the tip belongs to that cell and not to the whole row.
                EXPECT_TRUE(area.Contains(inPath));
                EXPECT_LE(area.right, info.columnRects[3].right);
            } else if (!tiles) {
                EXPECT_EQ(tip, files[index]->GetName()) << "row " << index;
            }
            if (!tiles)
                EXPECT_EQ(w.list->GetRowToolTipAt(inName, &area), files[index]->GetName());
            else
                EXPECT_NE(tip, longPath) << "a tile never shows the folder";
        }
    }
}
