// The result element under the mouse and the painter: its check box and preview zones in both views,
// the notifications they send, and the thumbnail kept compressed and drawn centred.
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
        EXPECT_NE(root, nullptr) << builder.GetLastError().ToUtf8();
        manager.AttachDialog(root);
        list = static_cast<CListUI*>(manager.FindControl(u"listFile"));
        list->SetTileMode(tiles);
        rows.SetList(list);
        rows.SetTileView(tiles);
    }
    void Notify(tagNotifyUI& msg) override {
        if (msg.type != notify::kWindowInit)
            seen.push_back(msg.type.ToUtf8());
    }
    void Layout() { manager.UpdateLayout(tagUIRect{0, 0, 800, 600}); }
    void Click(tagUIPoint p) {
        manager.OnMouseMove(p, 0);
        manager.OnButtonDown(p, 0);
        manager.OnButtonUp(p, 0);
    }
    bool Saw(const char* type) const { return std::find(seen.begin(), seen.end(), type) != seen.end(); }

    CCachedTextsForTest cached;
    CPaintManagerUI manager;
    CListUI* list = nullptr;
    CResultListRows rows;
    std::vector<std::string> seen;
};

tagUIPoint Centre(const tagUIRect& r) {
    return tagUIPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

/// A packed 24-bit DIB of random pixels: noise that does not compress.
std::vector<uint8_t> NoisyDib(int width, int height) {
    const uint32_t rowBytes = DibRowBytes(24, width);
    std::vector<uint8_t> dib(40 + static_cast<size_t>(rowBytes) * height);
    const uint32_t fields[] = {40, static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    std::memcpy(dib.data(), fields, sizeof fields);
    dib[12] = 1;  // planes
    dib[14] = 24; // bit count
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
    w.Layout();
    auto* tile = w.rows.Element(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetPos().Width(), kResultTileWidth);
    EXPECT_EQ(tile->GetPos().Height(), kResultTileHeight);

    w.Click(Centre(tile->CheckZone()));
    EXPECT_TRUE(tile->IsChecked());
    EXPECT_TRUE(w.Saw("thumbcheck"));
    EXPECT_TRUE(w.Saw("itemclick")) << "the press still selects the element";

    EXPECT_TRUE(tile->IsOverClickZone(Centre(tile->CheckZone())));
    EXPECT_FALSE(tile->IsOverClickZone(Centre(ThumbPictureArea(tile->GetPos()))))
        << "no hand over a picture that is not made yet";

    w.seen.clear();
    w.Click(Centre(ThumbPictureArea(tile->GetPos())));
    EXPECT_FALSE(w.Saw("thumbpreview")) << "a tile that still shows its pending text does nothing";
    tile->SetThumbState(kThumbText);
    EXPECT_TRUE(tile->IsOverClickZone(Centre(ThumbPictureArea(tile->GetPos()))));
    w.Click(Centre(ThumbPictureArea(tile->GetPos())));
    EXPECT_TRUE(w.Saw("thumbpreview"));
    EXPECT_TRUE(tile->IsChecked()) << "a preview click leaves the check mark";
}

TEST(ListThumbElement, RowZonesFollowTheHeaderAndMediaKeepsItsState) {
    CListFixture w(false);
    CFileItem file(u"song.mp3", u"C:\\m\\", u"2015-06-20  10:30", 100, 0);
    // A file moved out of a lost folder shows where the tree puts it, not where it was found.
    file.ReplaceFolder(u"C:\\Music\\");
    w.rows.AddFileRow(file, true, true);
    w.Layout();
    auto* row = w.rows.Element(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetThumbState(), kThumbMedia);
    EXPECT_EQ(row->GetPos().Height(), kResultRowHeight);

    w.Click(Centre(row->PreviewZone()));
    EXPECT_TRUE(w.Saw("thumbpreview")) << "rows preview from their icon column in any state";
    EXPECT_FALSE(row->IsChecked());
    w.Click(Centre(row->CheckZone()));
    EXPECT_TRUE(row->IsChecked());
    w.Click(Centre(row->CheckZone()));
    EXPECT_FALSE(row->IsChecked());

    // The texts land in the header's columns: the name in the second, the size in the third.
    CRecordingRender render;
    row->DoPaint(render, row->GetPos());
    const tagListInfoUI& info = w.list->GetListInfo();
    bool nameSeen = false, sizeSeen = false, folderSeen = false;
    for (const auto& [rect, text] : render.texts) {
        folderSeen |= text == u"C:\\Music\\" && rect.left >= info.columnRects[3].left;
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
    w.Layout();
    auto* tile = w.rows.Element(0);
    ASSERT_NE(tile, nullptr);
    const std::vector<uint8_t> dib = NoisyDib(100, 80);
    ASSERT_TRUE(tile->SetThumbnail(dib, tagUIRect{0, 0, 100, 80}));
    tile->SetThumbState(kThumbBitmap);
    EXPECT_EQ(tile->GetDibSize(), dib.size());
    EXPECT_GT(tile->GetPackedSize(), 0u);

    CRecordingRender render;
    tile->DoPaint(render, tile->GetPos());
    ASSERT_EQ(render.bitmaps.size(), 1u);
    const tagUIRect area = ThumbPictureArea(tile->GetPos());
    EXPECT_EQ(render.bitmaps[0].dest.left, area.left + 20);
    EXPECT_EQ(render.bitmaps[0].dest.top, area.top + 10);
    EXPECT_EQ(render.bitmaps[0].dest.Width(), 100);
    EXPECT_EQ(render.bitmaps[0].bitmap.width, 100);
    EXPECT_EQ(render.bitmaps[0].bitmap.height, 80);

    // Bytes that are no DIB leave the tile without a picture, and nothing is drawn.
    EXPECT_FALSE(tile->SetThumbnail(std::vector<uint8_t>(12, 1), tagUIRect{0, 0, 10, 10}));
    EXPECT_FALSE(tile->HasThumbnail());
    CRecordingRender none;
    tile->DoPaint(none, tile->GetPos());
    EXPECT_TRUE(none.bitmaps.empty());
}
