// CListThumbElementUI: the result list's row and tile.
#include "ui/results/ListThumbElementUI.h"
#include "app/TextUtils.h"
#include "dui/controls/list/ListHeaderUI.h"
#include "dui/controls/scroll/ScrollBarUI.h"
#include "dui/core/PaintHostUI.h"
#include "dui/core/PaintManagerUI.h"
#include "ui/DibMath.h"
#include "ui/results/FilterKeys.h"
#include "ui/results/ThumbLayout.h"

using namespace DuiLib;

namespace {

constexpr uint32_t kItemTextColor = 0xFF090909;
constexpr uint32_t kPictureFrameColor = 0xFFDDE3EA;
constexpr int kItemFont = 0;

/// Where a text column's text goes inside a row: the header's column less the padding, the name
/// after the row's pictures, the size clear of the next column.
tagUIRect TextCell(const tagListInfoUI& info, int column, const tagUIRect& row) {
    const tagUIRect& header = info.columnRects[column];
    tagUIRect cell = tagUIRect{header.left, row.top, header.right, row.bottom}.Deflate(info.textPadding);
    cell.left += column == 1 ? 18 : 4;
    if (column == 2)
        cell.right -= 8;
    return cell;
}

// A hit's recoverability is not known: its dot is always the middle one.
constexpr int32_t kHitPercent = 90;

// One text shared by all tiles; the function-local static is built at first use, so it does not
// depend on the order in which globals are initialised.
CString& PendingText() {
    static CString text;
    return text;
}

// dest is given as offsets inside the rectangle passed to DrawImage, as the callers' small fixed
// numbers show. Without a source, hasSource keeps its default.
tagImageDrawing Image(const char16_t* file, tagUIRect dest, const tagUIRect* source = nullptr) {
    tagImageDrawing image;
    image.file = file;
    image.dest = dest;
    image.hasDest = true;
    if (source) {
        image.source = *source;
        image.hasSource = true;
    }
    return image;
}

} // namespace

// Nothing is repainted here; a waiting tile shows the new text at its next paint.
void CListThumbElementUI::SetPendingText(const CString& text) {
    PendingText() = text;
}

// File and hit exclude each other, so the other pointer is cleared. The tag carries the bare
// address without its type; the user data, empty here and "hit" in SetHit, tells the two apart and
// must be set along with it.
void CListThumbElementUI::SetFile(CFileItem* file) {
    m_File = file;
    m_Hit = nullptr;
    SetTag(reinterpret_cast<uintptr_t>(file));
    SetUserData(CString());
    m_Checked = file && file->m_Checked ? 1 : 0;
    SetToolTip(file ? file->GetName() : CString());
}

void CListThumbElementUI::SetHit(tagDeepScanHit* hit) {
    m_Hit = hit;
    m_File = nullptr;
    SetTag(reinterpret_cast<uintptr_t>(hit));
    SetUserData(u"hit");
    m_Checked = hit && hit->m_Checked ? 1 : 0;
    SetToolTip(hit ? GetHitName(*hit) : CString());
}

void CListThumbElementUI::SetTileView(bool tiles) {
    m_Tiles = tiles;
    if (tiles) {
        SetFixedWidth(kResultTileWidth);
        SetFixedHeight(kResultTileHeight);
    } else {
        // In DuiLib a fixed size of 0 means none is set, so a row's width is left to the list,
        // while its height stays fixed.
        SetFixedWidth(0);
        SetFixedHeight(kResultRowHeight);
    }
}

bool CListThumbElementUI::SetThumbnail(const std::vector<uint8_t>& packedDib, const tagUIRect& image) {
    m_Thumb.m_Dib.clear();
    m_Thumb.m_DibSize = 0;
    m_Thumb.m_ImageRect = image;
    tagMemoryBitmapUI bitmap;
    std::vector<uint8_t> packed;
    if (ReadPackedDib(packedDib.data(), packedDib.size(), &bitmap) &&
        CompressPicture(CByteSpan(packedDib.data(), packedDib.size()), &packed)) {
        m_Thumb.m_Dib = std::move(packed);
        m_Thumb.m_DibSize = static_cast<uint32_t>(packedDib.size());
    }
    Invalidate();
    return m_Thumb.m_DibSize != 0;
}

void CListThumbElementUI::SetCompressedThumbnail(std::vector<uint8_t> packed, uint32_t dibSize,
                                                 const tagUIRect& image) {
    m_Thumb.m_Dib = std::move(packed);
    m_Thumb.m_DibSize = m_Thumb.m_Dib.empty() ? 0 : dibSize;
    m_Thumb.m_ImageRect = image;
    Invalidate();
}

void CListThumbElementUI::SetChecked(bool checked) {
    m_Checked = checked ? 1 : 0;
    Invalidate();
}

void CListThumbElementUI::SetText(const CString& text) {
    CControlUI::SetText(text);
    m_Thumb.m_Text = text;
    Invalidate();
}

tagUIRect CListThumbElementUI::CheckZone() const {
    return ThumbCheckZone(m_Pos, m_Tiles);
}

// The bar's width counts only while the bar is visible, and is asked for at each call, so the zone
// follows the bar as it appears or goes. Without an owner it is 0.
tagUIRect CListThumbElementUI::PreviewZone() const {
    int barWidth = 0;
    if (m_Owner)
        if (CScrollBarUI* bar = m_Owner->GetListScrollBar(); bar && bar->IsVisible())
            barWidth = bar->GetFixedWidth();
    return ThumbPreviewZone(m_Pos, m_Tiles, barWidth);
}

// Must test the same zones under the same condition as DoEvent, or the answer would no longer
// match where clicks act.
bool CListThumbElementUI::IsOverClickZone(tagUIPoint pt) const {
    return (PreviewZoneTakesClicks() && PreviewZone().Contains(pt)) || CheckZone().Contains(pt);
}

void CListThumbElementUI::DoEvent(tagEventUI& event) {
    CListElementUI::DoEvent(event);
    if (event.type != EUIEvent::kButtonUp || !IsEnabled())
        return;
    // The preview zone is tested first: a point in both zones opens the preview and leaves the
    // check mark alone.
    if (PreviewZoneTakesClicks() && PreviewZone().Contains(event.point)) {
        Notify(kNotifyThumbPreview, event.wParam, event.lParam);
    } else if (CheckZone().Contains(event.point)) {
        // The mark is switched before the notification, so a handler that queries the element
        // finds the new state.
        SetChecked(m_Checked == 0);
        Notify(kNotifyThumbCheck, event.wParam, event.lParam);
    }
}

tagResultLook CListThumbElementUI::Look() const {
    tagResultLook look;
    look.m_File = GetFile();
    look.m_Hit = m_Hit;
    look.m_Checked = m_Checked != 0;
    look.m_Hot = (m_ButtonState & kStateHot) != 0;
    look.m_Selected = m_Selected;
    look.m_ThumbState = m_ThumbState;
    look.m_Thumb = &m_Thumb;
    return look;
}

void CListThumbElementUI::DoPaint(IRenderUI& render, const tagUIRect& paintRect) {
    if (!paintRect.Intersects(m_Pos))
        return;
    // Tiles draw their own white face; rows take the list's item background by their state.
    if (!m_Tiles)
        DrawItemBk(render, m_Pos);
    CControlUI::DoPaint(render, paintRect);
    if (m_Tiles)
        PaintResultTile(render, m_Pos, Look());
    else if (m_Owner)
        PaintResultRow(render, m_Pos, Look(), m_Owner->GetListInfo());
}

namespace {

void PaintThumbnail(IRenderUI& render, const tagUIRect& area, const tagResultThumb& thumb) {
    if (thumb.m_DibSize == 0)
        return;
    std::vector<uint8_t> dib;
    tagMemoryBitmapUI bitmap;
    if (!UncompressPicture(CByteSpan(thumb.m_Dib.data(), thumb.m_Dib.size()), thumb.m_DibSize, &dib) ||
        !ReadPackedDib(dib.data(), dib.size(), &bitmap))
        return;
    render.DrawBitmap(ThumbTarget(area, thumb.m_ImageRect.Width(), thumb.m_ImageRect.Height()), bitmap,
                      thumb.m_ImageRect);
}

} // namespace

void PaintResultTile(IRenderUI& render, const tagUIRect& pos, const tagResultLook& look) {
    const bool hot = look.m_Hot;
    render.FillRect(pos, look.m_Selected ? 0xFFD6E8F8 : hot ? 0xFFEAF3FC : 0xFFFFFFFF);
    const tagUIRect area = ThumbPictureArea(pos);
    render.FillRect(area, 0xFFFFFFFF);
    switch (look.m_ThumbState) {
    case kThumbNone:
        render.DrawPlainText(area, PendingText(), 0xFF8A94A6, kItemFont,
                             kTextCenter | kTextVCenter | kTextSingleLine);
        break;
    case kThumbText: {
        const tagUIRect inner{area.left + 5, area.top + 5, area.right - 5, area.bottom - 5};
        if (look.m_Thumb)
            render.DrawPlainText(inner, look.m_Thumb->m_Text, kItemTextColor, kItemFont,
                                 kTextWordBreak | kTextEndEllipsis);
        break;
    }
    case kThumbBitmap:
        if (look.m_Thumb)
            PaintThumbnail(render, area, *look.m_Thumb);
        break;
    case kThumbMedia: {
        const tagUIRect source = hot ? tagUIRect{150, 0, 300, 110} : tagUIRect{0, 0, 150, 110};
        render.DrawImage(pos, Image(u"button/btnPlay.png", tagUIRect{0, 0, pos.Width(), 110}, &source));
        break;
    }
    default:
        break;
    }
    render.DrawBorder(area, 1, kPictureFrameColor);
    render.DrawImage(pos, Image(look.m_Checked ? u"checkbox/checked_down.png" : u"checkbox/check_normal.png",
                                tagUIRect{10, 116, 24, 130}));
    const CString name = look.m_Hit ? GetHitName(*look.m_Hit) : look.m_File ? look.m_File->GetName() : CString();
    const tagUIRect band{area.left + 22, pos.top + 110, pos.right - 5, pos.top + 130};
    render.DrawPlainText(band, name, kItemTextColor, kItemFont,
                         kTextLeft | kTextVCenter | kTextSingleLine | kTextEndEllipsis);
}

void PaintResultRow(IRenderUI& render, const tagUIRect& pos, const tagResultLook& look, const tagListInfoUI& info) {
    CString name, size, folder, time;
    int32_t percent = kHitPercent;
    if (look.m_Hit) {
        name = GetHitName(*look.m_Hit);
        size = FormatSizeText(look.m_Hit->m_Size > 0 ? static_cast<uint64_t>(look.m_Hit->m_Size) : 0);
    } else if (look.m_File) {
        name = look.m_File->GetName();
        size = look.m_File->GetSizeText();
        folder = look.m_File->GetFolder();
        time = look.m_File->GetTimeText();
        percent = look.m_File->GetPercent();
    }
    render.DrawImage(pos, Image(look.m_Checked ? u"checkbox/checked_down.png" : u"checkbox/check_normal.png",
                                tagUIRect{4, 4, 18, 18}));
    const char16_t* dot = percent == 100 ? u"mask/green.png"
                          : percent != 0 ? u"mask/yellow.png"
                                         : u"mask/red.png";
    render.DrawImage(pos, Image(dot, tagUIRect{24, 6, 34, 16}));
    const CString* texts[4] = {&name, &size, &folder, &time};
    for (int column = 1; column <= 5 && column < info.columns; ++column) {
        const tagUIRect& header = info.columnRects[column];
        tagUIRect cell{header.left, pos.top, header.right, pos.bottom};
        if (column == 5) {
            render.DrawImage(cell, Image(u"ico/preview.png", tagUIRect{10, 1, 30, 21}));
            continue;
        }
        cell = TextCell(info, column, pos);
        uint32_t flags = kTextVCenter | kTextSingleLine;
        flags |= column == 2 ? kTextRight : kTextLeft;
        if (column == 1 || column == 3)
            flags |= kTextEndEllipsis;
        render.DrawPlainText(cell, *texts[column - 1], kItemTextColor, kItemFont, flags);
    }
}

CString ResultRowPathToolTip(const CPaintManagerUI* manager, const tagListInfoUI& info, const tagUIRect& rect,
                             const CFileItem& file, tagUIPoint pt, tagUIRect* area) {
    constexpr int kPathColumn = 3;
    if (!manager || !manager->GetHost() || kPathColumn >= info.columns)
        return CString();
    const tagUIRect cell = TextCell(info, kPathColumn, rect);
    const CString path = file.GetFolder();
    tagHtmlStyle style;
    style.font = kItemFont;
    if (!cell.Contains(pt) || manager->GetHost()->MeasureText(path.View(), style).cx <= cell.Width())
        return CString();
    *area = cell;
    return path;
}

CString CListThumbElementUI::GetToolTipAt(tagUIPoint pt, tagUIRect* area) const {
    if (m_Tiles || !m_Owner || m_Hit || !m_File)
        return CListElementUI::GetToolTipAt(pt, area);
    const CString path = ResultRowPathToolTip(m_Manager, m_Owner->GetListInfo(), m_Pos, *m_File, pt, area);
    return path.IsEmpty() ? CListElementUI::GetToolTipAt(pt, area) : path;
}
