// CListThumbElementUI: one element of the result list, drawn as a detail row or as a tile with its
// thumbnail.
#pragma once

#include "dui/controls/list/ListElementUI.h"
#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"

#include <cstdint>
#include <vector>

/// Thumbnail states of an element.
constexpr uint8_t kThumbNone = 0;   ///< nothing made yet: the thumbnail worker works only on these
constexpr uint8_t kThumbText = 1;   ///< a text thumbnail (the element's text)
constexpr uint8_t kThumbBitmap = 2; ///< a picture thumbnail
constexpr uint8_t kThumbMedia = 3;  ///< a media file: a play symbol, never a thumbnail

/// The notifications an element sends (wParam and lParam are the event's).
inline constexpr const char16_t* kNotifyThumbPreview = u"thumbpreview";
inline constexpr const char16_t* kNotifyThumbCheck = u"thumbcheck";

/// A thumbnail made for a row: a zlib-compressed packed DIB (at most the tile's picture box, kept
/// compressed and uncompressed only while it is drawn) or a text.
struct tagResultThumb {
    std::vector<uint8_t> m_Dib; ///< compressed; empty when there is none
    uint32_t m_DibSize = 0;     ///< bytes of the DIB before compression
    DuiLib::tagUIRect m_ImageRect;
    CString m_Text;
};

/// What a result row or tile shows: its record, its marks and its thumbnail (any may be null).
struct tagResultLook {
    const CFileItem* m_File = nullptr;
    const tagDeepScanHit* m_Hit = nullptr;
    bool m_Checked = false;
    bool m_Hot = false;
    bool m_Selected = false;
    uint8_t m_ThumbState = 0;
    const tagResultThumb* m_Thumb = nullptr;
};

/// Draws a result tile into rect (its own face, picture, check box and name).
void PaintResultTile(DuiLib::IRenderUI& render, const DuiLib::tagUIRect& rect, const tagResultLook& look);
/// Draws a result row into rect over the list's item background: check box, status dot, then the
/// texts (made here, at drawing) under the header's columns of info.
void PaintResultRow(DuiLib::IRenderUI& render, const DuiLib::tagUIRect& rect, const tagResultLook& look,
                    const DuiLib::tagListInfoUI& info);
/// The whole folder text (GetFolder, as the row draws it) of a found file's row when pt rests on its path cell and the text is cut
/// there (empty otherwise), with the cell in *area.
CString ResultRowPathToolTip(const DuiLib::CPaintManagerUI* manager, const DuiLib::tagListInfoUI& info,
                             const DuiLib::tagUIRect& rect, const CFileItem& file, DuiLib::tagUIPoint pt,
                             DuiLib::tagUIRect* area);

/// One found file (tag: its CFileItem) or deep-scan hit (tag: its tagDeepScanHit, user data "hit") of
/// "listFile". The same element draws itself as a 22-pixel row (check box, status dot, name, size,
/// path, time, preview icon under the header's columns) or as a 150 x 142 tile (picture, check box,
/// name). Its thumbnail is kept as a zlib-compressed packed DIB, at most the tile's picture box, and
/// is uncompressed only while it is drawn. User-interface thread only.
class CListThumbElementUI : public DuiLib::CListElementUI {
public:
    CListThumbElementUI() = default;
    std::u16string_view GetClass() const override { return u"ListThumbElement"; }

    /// The text the tiles without a thumbnail show ("CreatePreviewing"), shared by every element.
    static void SetPendingText(const CString& text);

    void SetFile(CFileItem* file);
    void SetHit(tagDeepScanHit* hit);
    CFileItem* GetFile() const { return m_Hit ? nullptr : m_File; }
    tagDeepScanHit* GetHit() const { return m_Hit; }

    /// Tiles or rows (the list's "ViewMode" 0 or not).
    void SetTileView(bool tiles);
    bool IsTileView() const { return m_Tiles; }

    /// Keeps a packed DIB (24 or 32 bits) as the thumbnail, compressed; image is the part of it drawn.
    /// False, with no thumbnail kept, when the bytes are not such a DIB or do not compress.
    bool SetThumbnail(const std::vector<uint8_t>& packedDib, const DuiLib::tagUIRect& image);
    /// Keeps an already compressed DIB of dibSize bytes (the worker's copy).
    void SetCompressedThumbnail(std::vector<uint8_t> packed, uint32_t dibSize,
                                const DuiLib::tagUIRect& image);
    bool HasThumbnail() const { return m_Thumb.m_DibSize != 0; }
    uint32_t GetDibSize() const { return m_Thumb.m_DibSize; }
    uint32_t GetPackedSize() const { return static_cast<uint32_t>(m_Thumb.m_Dib.size()); }

    uint8_t GetThumbState() const { return m_ThumbState; }
    void SetThumbState(uint8_t state) { m_ThumbState = state; }
    bool IsChecked() const { return m_Checked != 0; }
    void SetChecked(bool checked);
    /// The text thumbnail.
    void SetText(const CString& text) override;

    void DoEvent(DuiLib::tagEventUI& event) override;
    void DoPaint(DuiLib::IRenderUI& render, const DuiLib::tagUIRect& paintRect) override;
    /// In the rows, a path cut by its cell shows whole as the cell's tool tip.
    CString GetToolTipAt(DuiLib::tagUIPoint pt, DuiLib::tagUIRect* area) const override;

    /// Where the check box and the preview zone lie now.
    DuiLib::tagUIRect CheckZone() const;
    DuiLib::tagUIRect PreviewZone() const;
    /// Whether a point is over a zone that takes a click (the hand cursor's places).
    bool IsOverClickZone(DuiLib::tagUIPoint pt) const;

private:
    tagResultLook Look() const;
    bool PreviewZoneTakesClicks() const { return !m_Tiles || m_ThumbState != kThumbNone; }

    CFileItem* m_File = nullptr;
    tagDeepScanHit* m_Hit = nullptr;
    tagResultThumb m_Thumb;
    uint8_t m_ThumbState = kThumbNone;
    uint8_t m_Checked = 0;
    bool m_Tiles = false;
};
