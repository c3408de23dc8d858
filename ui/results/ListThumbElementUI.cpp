// CListThumbElementUI: the result list's row and tile.
#include "ui/results/ListThumbElementUI.h"

#include "app/TextUtils.h"
#include "dui/controls/list/ListHeaderUI.h"
#include "dui/controls/scroll/ScrollBarUI.h"
#include "ui/DibMath.h"
#include "ui/results/FilterKeys.h"
#include "ui/results/ThumbLayout.h"

using namespace DuiLib;

namespace {

constexpr uint32_t kItemTextColor = 0xFF090909;
constexpr uint32_t kPictureFrameColor = 0xFFDDE3EA;
constexpr int kItemFont = 0;
// A hit's recoverability is not known: its dot is always the middle one.
constexpr int32_t kHitPercent = 90;

CString& PendingText() {
    static CString text;
    return text;
}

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

void CListThumbElementUI::SetPendingText(const CString& text) {
    PendingText() = text;
}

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
        SetFixedWidth(0);
        SetFixedHeight(kResultRowHeight);
    }
}

bool CListThumbElementUI::SetThumbnail(const std::vector<uint8_t>& packedDib, const tagUIRect& image) {
    m_Dib.clear();
    m_DibSize = 0;
    m_ImageRect = image;
    tagMemoryBitmapUI bitmap;
    std::vector<uint8_t> packed;
    if (ReadPackedDib(packedDib.data(), packedDib.size(), &bitmap) &&
        CompressPicture(CByteSpan(packedDib.data(), packedDib.size()), &packed)) {
        m_Dib = std::move(packed);
        m_DibSize = static_cast<uint32_t>(packedDib.size());
    }
    Invalidate();
    return m_DibSize != 0;
}

void CListThumbElementUI::SetCompressedThumbnail(std::vector<uint8_t> packed, uint32_t dibSize,
                                                 const tagUIRect& image) {
    m_Dib = std::move(packed);
    m_DibSize = m_Dib.empty() ? 0 : dibSize;
    m_ImageRect = image;
    Invalidate();
}

void CListThumbElementUI::SetChecked(bool checked) {
    m_Checked = checked ? 1 : 0;
    Invalidate();
}

void CListThumbElementUI::SetText(const CString& text) {
    CControlUI::SetText(text);
    Invalidate();
}

tagUIRect CListThumbElementUI::CheckZone() const {
    return ThumbCheckZone(m_Pos, m_Tiles);
}

tagUIRect CListThumbElementUI::PreviewZone() const {
    int barWidth = 0;
    if (m_Owner)
        if (CScrollBarUI* bar = m_Owner->GetListScrollBar(); bar && bar->IsVisible())
            barWidth = bar->GetFixedWidth();
    return ThumbPreviewZone(m_Pos, m_Tiles, barWidth);
}

bool CListThumbElementUI::IsOverClickZone(tagUIPoint pt) const {
    return (PreviewZoneTakesClicks() && PreviewZone().Contains(pt)) || CheckZone().Contains(pt);
}

void CListThumbElementUI::DoEvent(tagEventUI& event) {
    CListElementUI::DoEvent(event);
    if (event.type != EUIEvent::kButtonUp || !IsEnabled())
        return;
    if (PreviewZoneTakesClicks() && PreviewZone().Contains(event.point)) {
        Notify(kNotifyThumbPreview, event.wParam, event.lParam);
    } else if (CheckZone().Contains(event.point)) {
        SetChecked(m_Checked == 0);
        Notify(kNotifyThumbCheck, event.wParam, event.lParam);
    }
}

void CListThumbElementUI::DoPaint(IRenderUI& render, const tagUIRect& paintRect) {
    if (!paintRect.Intersects(m_Pos))
        return;
    // Tiles draw their own white face; rows take the list's item background by their state.
    if (!m_Tiles)
        DrawItemBk(render, m_Pos);
    CControlUI::DoPaint(render, paintRect);
    if (m_Tiles)
        PaintTile(render);
    else
        PaintRow(render);
}

void CListThumbElementUI::PaintTile(IRenderUI& render) {
    const bool hot = (m_ButtonState & kStateHot) != 0;
    render.FillRect(m_Pos, m_Selected ? 0xFFD6E8F8 : hot ? 0xFFEAF3FC : 0xFFFFFFFF);
    const tagUIRect area = ThumbPictureArea(m_Pos);
    render.FillRect(area, 0xFFFFFFFF);
    switch (m_ThumbState) {
    case kThumbNone:
        render.DrawPlainText(area, PendingText(), 0xFF8A94A6, kItemFont,
                             kTextCenter | kTextVCenter | kTextSingleLine);
        break;
    case kThumbText: {
        const tagUIRect inner{area.left + 5, area.top + 5, area.right - 5, area.bottom - 5};
        render.DrawPlainText(inner, GetText(), kItemTextColor, kItemFont, kTextWordBreak | kTextEndEllipsis);
        break;
    }
    case kThumbBitmap:
        PaintThumbnail(render, area);
        break;
    case kThumbMedia: {
        const tagUIRect source = hot ? tagUIRect{150, 0, 300, 110} : tagUIRect{0, 0, 150, 110};
        render.DrawImage(m_Pos, Image(u"button/btnPlay.png", tagUIRect{0, 0, m_Pos.Width(), 110}, &source));
        break;
    }
    default:
        break;
    }
    render.DrawBorder(area, 1, kPictureFrameColor);
    render.DrawImage(m_Pos, Image(m_Checked ? u"checkbox/checked_down.png" : u"checkbox/check_normal.png",
                                  tagUIRect{10, 116, 24, 130}));
    const CString name = m_Hit ? GetHitName(*m_Hit) : m_File ? m_File->GetName() : CString();
    const tagUIRect band{area.left + 22, m_Pos.top + 110, m_Pos.right - 5, m_Pos.top + 130};
    render.DrawPlainText(band, name, kItemTextColor, kItemFont,
                         kTextLeft | kTextVCenter | kTextSingleLine | kTextEndEllipsis);
}

void CListThumbElementUI::PaintThumbnail(IRenderUI& render, const tagUIRect& area) {
    if (m_DibSize == 0)
        return;
    std::vector<uint8_t> dib;
    tagMemoryBitmapUI bitmap;
    if (!UncompressPicture(CByteSpan(m_Dib.data(), m_Dib.size()), m_DibSize, &dib) ||
        !ReadPackedDib(dib.data(), dib.size(), &bitmap))
        return;
    render.DrawBitmap(ThumbTarget(area, m_ImageRect.Width(), m_ImageRect.Height()), bitmap, m_ImageRect);
}

void CListThumbElementUI::PaintRow(IRenderUI& render) {
    CString name, size, folder, time;
    int32_t percent = kHitPercent;
    if (m_Hit) {
        name = GetHitName(*m_Hit);
        size = FormatSizeText(m_Hit->m_Size > 0 ? static_cast<uint64_t>(m_Hit->m_Size) : 0);
    } else if (m_File) {
        name = m_File->GetName();
        size = m_File->GetSizeText();
        folder = m_File->GetFolder();
        time = m_File->GetTimeText();
        percent = m_File->GetPercent();
    }
    render.DrawImage(m_Pos, Image(m_Checked ? u"checkbox/checked_down.png" : u"checkbox/check_normal.png",
                                  tagUIRect{4, 4, 18, 18}));
    const char16_t* dot = percent == 100 ? u"mask/green.png"
                          : percent != 0 ? u"mask/yellow.png"
                                         : u"mask/red.png";
    render.DrawImage(m_Pos, Image(dot, tagUIRect{24, 6, 34, 16}));
    if (!m_Owner)
        return;
    const tagListInfoUI& info = m_Owner->GetListInfo();
    const CString* texts[4] = {&name, &size, &folder, &time};
    for (int column = 1; column <= 5 && column < info.columns; ++column) {
        const tagUIRect& header = info.columnRects[column];
        tagUIRect cell{header.left, m_Pos.top, header.right, m_Pos.bottom};
        if (column == 5) {
            render.DrawImage(cell, Image(u"ico/preview.png", tagUIRect{10, 1, 30, 21}));
            continue;
        }
        cell = cell.Deflate(info.textPadding);
        cell.left += column == 1 ? 18 : 4;
        uint32_t flags = kTextVCenter | kTextSingleLine;
        flags |= column == 2 ? kTextRight : kTextLeft;
        if (column == 1 || column == 3)
            flags |= kTextEndEllipsis;
        if (column == 2)
            cell.right -= 8;
        render.DrawPlainText(cell, *texts[column - 1], kItemTextColor, kItemFont, flags);
    }
}
