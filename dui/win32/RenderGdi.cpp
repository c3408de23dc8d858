// Painting with GDI: fills, lines, text, and pictures in nine parts by AlphaBlend.
#include "dui/win32/RenderGdi.h"

#include "dui/win32/PaintHostWin32.h"

#include <algorithm>

namespace DuiLib {

namespace {

// Drops the alpha and swaps red and blue, as a COLORREF keeps red in the low byte: 0xFF336699
// becomes 0x00996633.
COLORREF ToColorRef(uint32_t argb) {
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Centring wins when both centre and right are set. DT_NOPREFIX makes an ampersand print as
// itself.
UINT ToDrawTextFlags(uint32_t flags) {
    UINT dt = DT_NOPREFIX;
    if (flags & kTextCenter)
        dt |= DT_CENTER;
    else if (flags & kTextRight)
        dt |= DT_RIGHT;
    if (flags & kTextWordBreak)
        dt |= DT_WORDBREAK | DT_EDITCONTROL;
    else
        dt |= DT_SINGLELINE;
    // DrawText honours vertical alignment only together with DT_SINGLELINE. DrawPlainText places
    // wrapped text itself.
    if (!(flags & kTextWordBreak)) {
        if (flags & kTextVCenter)
            dt |= DT_VCENTER;
        else if (flags & kTextBottom)
            dt |= DT_BOTTOM;
    }
    if (flags & kTextEndEllipsis)
        dt |= DT_END_ELLIPSIS;
    return dt;
}

} // namespace

// The height is the font's line height, not that of the characters, so an empty text measures 0
// wide and still one line high. The old font is put back before the context returns to the caller.
tagUISize CRenderGdi::MeasureWith(HDC dc, HFONT font, std::u16string_view text) {
    HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(dc, &tm);
    SIZE size = {0, 0};
    if (!text.empty())
        ::GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()),
                                &size);
    ::SelectObject(dc, old);
    return tagUISize{static_cast<int>(size.cx), static_cast<int>(tm.tmHeight)};
}

tagUISize CRenderGdi::MeasureText(std::u16string_view text, const tagHtmlStyle& style) {
    return MeasureWith(m_DC, m_Host.GetFont(style.font, style.bold, style.italic, style.underline), text);
}

tagUISize CRenderGdi::MeasureImage(const CString& file, int frames) {
    return m_Host.MeasureImage(file, frames);
}

// Takes one of three ways by alpha: 0 draws nothing, 255 uses the stock brush, and values between
// are blended.
void CRenderGdi::FillRect(const tagUIRect& rect, uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    if (alpha == 0 || rect.IsEmpty())
        return;
    RECT rc = ToRECT(rect);
    if (alpha == 255) {
        ::SetDCBrushColor(m_DC, ToColorRef(argb));
        ::FillRect(m_DC, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
        return;
    }
    // A translucent fill: one premultiplied pixel stretched over the rectangle.
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 1;
    bi.bmiHeader.biHeight = 1;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP pixel = ::CreateDIBSection(m_DC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!pixel || !bits) {
        if (pixel)
            ::DeleteObject(pixel);
        return;
    }
    auto* p = static_cast<uint8_t*>(bits);
    // AlphaBlend expects colours already multiplied by alpha, stored blue, green, red, alpha. For
    // 0x80FF0000 alpha is 128, red becomes 255 * 128 / 255 = 128, and the pixel is 0, 0, 128, 128.
    p[0] = static_cast<uint8_t>((argb & 0xFF) * alpha / 255);
    p[1] = static_cast<uint8_t>(((argb >> 8) & 0xFF) * alpha / 255);
    p[2] = static_cast<uint8_t>(((argb >> 16) & 0xFF) * alpha / 255);
    p[3] = static_cast<uint8_t>(alpha);
    HDC src = ::CreateCompatibleDC(m_DC);
    HGDIOBJ old = ::SelectObject(src, pixel);
    // The colour already carries its alpha, so the overall fade stays at 255.
    Blend(src, RECT{0, 0, 1, 1}, rc, 255);
    ::SelectObject(src, old);
    ::DeleteDC(src);
    ::DeleteObject(pixel);
}

// The sides start below the top strip and stop above the bottom one, so that a translucent colour
// isn't blended twice in the corners. A 100 x 20 border of size 2 has strips at rows 0-2 and
// 18-20, and sides over rows 2-18.
void CRenderGdi::DrawBorder(const tagUIRect& rect, int size, uint32_t argb) {
    if (size <= 0)
        return;
    FillRect(tagUIRect{rect.left, rect.top, rect.right, rect.top + size}, argb);
    FillRect(tagUIRect{rect.left, rect.bottom - size, rect.right, rect.bottom}, argb);
    FillRect(tagUIRect{rect.left, rect.top + size, rect.left + size, rect.bottom - size}, argb);
    FillRect(tagUIRect{rect.right - size, rect.top + size, rect.right, rect.bottom - size}, argb);
}

void CRenderGdi::DrawLine(tagUIPoint from, tagUIPoint to, int size, uint32_t argb) {
    // A width below 1 is raised to 1. The pen is solid, so the colour's alpha has no effect.
    HPEN pen = ::CreatePen(PS_SOLID, std::max(1, size), ToColorRef(argb));
    HGDIOBJ old = ::SelectObject(m_DC, pen);
    ::MoveToEx(m_DC, from.x, from.y, nullptr);
    ::LineTo(m_DC, to.x, to.y);
    ::SelectObject(m_DC, old);
    ::DeleteObject(pen);
}

// Stretches a part of the source over the destination, using the alpha of each pixel times fade.
// The source pixels must be premultiplied. Empty or inverted rectangles are skipped, and DrawImage
// relies on this for parts that have no area.
void CRenderGdi::Blend(HDC source, const RECT& from, const RECT& dest, uint8_t fade) {
    const int sw = from.right - from.left, sh = from.bottom - from.top;
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, fade, AC_SRC_ALPHA};
    ::AlphaBlend(m_DC, dest.left, dest.top, dw, dh, source, from.left, from.top, sw, sh, blend);
}

// Draws a skin picture into the control or into a part of it. False means there was no picture to
// draw.
bool CRenderGdi::DrawImage(const tagUIRect& controlRect, const tagImageDrawing& image) {
    const tagImageWin32* picture = m_Host.Images().Get(image.file, image.hasMask, image.mask);
    if (!picture)
        return false;
    RECT src = {0, 0, picture->width, picture->height};
    if (image.hasSource) {
        // The source is held inside the picture because AlphaBlend fails when it reaches outside:
        // a right edge of 50 in a picture 40 wide becomes 40.
        src = RECT{std::clamp(image.source.left, 0, picture->width),
                   std::clamp(image.source.top, 0, picture->height),
                   std::clamp(image.source.right, 0, picture->width),
                   std::clamp(image.source.bottom, 0, picture->height)};
    }
    RECT dst = ToRECT(controlRect);
    // The destination is given relative to the control's top-left corner.
    if (image.hasDest)
        dst = RECT{controlRect.left + image.dest.left, controlRect.top + image.dest.top,
                   controlRect.left + image.dest.right, controlRect.top + image.dest.bottom};
    HDC mem = ::CreateCompatibleDC(m_DC);
    HGDIOBJ old = ::SelectObject(mem, picture->bitmap);
    // Nine parts: the corners keep their size, the edges stretch one way, the middle both ways.
    const tagUIRect& c = image.corner;
    // The left corner takes its width first and the right one gets at most what remains. In a
    // source 10 wide with corners of 6 and 6, sl is 6, sr is 4, and the middle is empty.
    const int sl = std::min<int>(c.left, src.right - src.left),
              sr = std::min<int>(c.right, src.right - src.left - sl);
    const int st = std::min<int>(c.top, src.bottom - src.top),
              sb = std::min<int>(c.bottom, src.bottom - src.top - st);
    // Four cut positions on each axis bound three parts. A source 30 wide with corners of 8 cuts
    // at 0, 8, 22, 30; drawn at 100 to 200 it cuts at 100, 108, 192, 200, so the middle stretches
    // from 14 to 84 pixels.
    const LONG xs[4] = {src.left, src.left + sl, src.right - sr, src.right};
    const LONG ys[4] = {src.top, src.top + st, src.bottom - sb, src.bottom};
    const LONG xd[4] = {dst.left, dst.left + sl, dst.right - sr, dst.right};
    const LONG yd[4] = {dst.top, dst.top + st, dst.bottom - sb, dst.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // A picture with a hole draws its frame and leaves the middle untouched.
            if (image.hole && row == 1 && col == 1)
                continue;
            Blend(mem, RECT{xs[col], ys[row], xs[col + 1], ys[row + 1]},
                  RECT{xd[col], yd[row], xd[col + 1], yd[row + 1]}, image.fade);
        }
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return true;
}

// Draws pixels held in memory. An empty source means the whole bitmap; a source reaching outside
// it is refused, which keeps the copy loop within the pixels.
bool CRenderGdi::DrawBitmap(const tagUIRect& dest, const tagMemoryBitmapUI& bitmap, const tagUIRect& source) {
    if (!bitmap.IsValid() || dest.IsEmpty())
        return false;
    tagUIRect src = source.IsEmpty() ? tagUIRect{0, 0, bitmap.width, bitmap.height} : source;
    if (src.left < 0 || src.top < 0 || src.right > bitmap.width || src.bottom > bitmap.height || src.IsEmpty())
        return false;
    // The part drawn goes through a 32-bit top-down section of its own: any row order, depth and
    // stride of the caller's pixels, and a bitmap GDI can stretch or blend.
    const int w = src.Width(), h = src.Height();
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = ::CreateDIBSection(m_DC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
        if (section)
            ::DeleteObject(section);
        return false;
    }
    const int bytesPerPixel = bitmap.bitsPerPixel / 8;
    for (int y = 0; y < h; ++y) {
        const int row = src.top + y;
        // In a bottom-up bitmap the last row in memory is the top one: with height 10, row 0 is
        // read from memory row 9.
        const int memoryRow = bitmap.bottomUp ? bitmap.height - 1 - row : row;
        const uint8_t* from = bitmap.pixels + static_cast<size_t>(memoryRow) * static_cast<size_t>(bitmap.stride) +
                              static_cast<size_t>(src.left) * static_cast<size_t>(bytesPerPixel);
        // A 32-bit row needs no padding, so a row of the section is exactly w * 4 bytes.
        uint8_t* to = static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        for (int x = 0; x < w; ++x, from += bytesPerPixel, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            // Pixels without an alpha byte of their own become opaque. The colours are copied as
            // they are, so a bitmap marked alpha must already be premultiplied for Blend.
            to[3] = bytesPerPixel == 4 && bitmap.alpha ? from[3] : 0xFF;
        }
    }
    HDC mem = ::CreateCompatibleDC(m_DC);
    HGDIOBJ old = ::SelectObject(mem, section);
    if (bitmap.alpha) {
        Blend(mem, RECT{0, 0, w, h}, ToRECT(dest), 255);
    } else {
        // HALFTONE averages pixels when shrinking. It needs the brush origin set after the mode,
        // and both are restored because the context is shared with later drawing.
        const int oldMode = ::SetStretchBltMode(m_DC, HALFTONE);
        POINT origin;
        ::SetBrushOrgEx(m_DC, 0, 0, &origin);
        ::StretchBlt(m_DC, dest.left, dest.top, dest.Width(), dest.Height(), mem, 0, 0, w, h, SRCCOPY);
        ::SetBrushOrgEx(m_DC, origin.x, origin.y, nullptr);
        ::SetStretchBltMode(m_DC, oldMode);
    }
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::DeleteObject(section);
    return true;
}

// Draws one frame of a horizontal strip and refuses an index outside 0 to frames - 1.
bool CRenderGdi::DrawImageFrame(const tagUIRect& rect, const CString& file, int frames, int frame) {
    const tagImageWin32* picture = m_Host.Images().Get(file);
    if (!picture || frames < 1 || frame < 0 || frame >= frames)
        return false;
    // With a width of 96 and 4 frames, fw is 24 and frame 2 covers columns 48 to 72. Columns left
    // over by the division are not drawn.
    const int fw = picture->width / frames;
    HDC mem = ::CreateCompatibleDC(m_DC);
    HGDIOBJ old = ::SelectObject(mem, picture->bitmap);
    Blend(mem, RECT{frame * fw, 0, frame * fw + fw, picture->height}, ToRECT(rect), 255);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    return true;
}

// Draws one line, or wrapped text, in a single colour, aligned in the rectangle by the flags.
void CRenderGdi::DrawPlainText(const tagUIRect& rect, const CString& text, uint32_t color, int font,
                               uint32_t flags) {
    if (text.IsEmpty() || rect.IsEmpty())
        return;
    HGDIOBJ old = ::SelectObject(m_DC, m_Host.GetFont(font));
    ::SetBkMode(m_DC, TRANSPARENT);
    ::SetTextColor(m_DC, ToColorRef(color));
    RECT rc = ToRECT(rect);
    const UINT dt = ToDrawTextFlags(flags);
    if ((flags & kTextWordBreak) && (flags & (kTextVCenter | kTextBottom))) {
        // DrawText centres single lines only; wrapped text is measured and moved.
        RECT calc = rc;
        ::DrawTextW(m_DC, text.W(), text.GetLength(), &calc, dt | DT_CALCRECT);
        const LONG h = calc.bottom - calc.top;
        const LONG room = rc.bottom - rc.top;
        // With 100 pixels of room and text 40 high, centring moves the top down by 30 and bottom
        // alignment by 60. Text that doesn't fit starts at the top, so its beginning stays
        // visible.
        if (h < room)
            rc.top += (flags & kTextVCenter) ? (room - h) / 2 : room - h;
    }
    ::DrawTextW(m_DC, text.W(), text.GetLength(), &rc, dt);
    ::SelectObject(m_DC, old);
}

// Draws one run of styled text on a single line from the rectangle's top-left corner. DT_NOCLIP
// lets it pass the rectangle's edge; only the clip region limits it. A style colour of 0 means the
// default colour.
void CRenderGdi::DrawStyledText(const tagUIRect& rect, std::u16string_view text, const tagHtmlStyle& style,
                                uint32_t defaultColor) {
    if (text.empty())
        return;
    HGDIOBJ old = ::SelectObject(m_DC, m_Host.GetFont(style.font, style.bold, style.italic, style.underline));
    ::SetBkMode(m_DC, TRANSPARENT);
    ::SetTextColor(m_DC, ToColorRef(style.color ? style.color : defaultColor));
    RECT rc = ToRECT(rect);
    ::DrawTextW(m_DC, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &rc,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    ::SelectObject(m_DC, old);
}

// The new clip is the overlap with the current one, so nested clips can only shrink. SaveDC's
// result is kept to return to exactly this state.
void CRenderGdi::PushClip(const tagUIRect& rect) {
    m_Saved.push_back(::SaveDC(m_DC));
    ::IntersectClipRect(m_DC, rect.left, rect.top, rect.right, rect.bottom);
}

// Restores the whole saved context, not just the clip: fonts, colours and modes set since the
// matching PushClip are undone too. An extra call does nothing.
void CRenderGdi::PopClip() {
    if (m_Saved.empty())
        return;
    ::RestoreDC(m_DC, m_Saved.back());
    m_Saved.pop_back();
}

} // namespace DuiLib
