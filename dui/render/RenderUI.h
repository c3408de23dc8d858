// IRenderUI: what controls ask of the painter. Controls decide what to draw; the platform's painter
// (GDI and GDI+ on Windows, a recorder in tests) decides how.
#pragma once

#include "dui/markup/AttributeParser.h"
#include "dui/render/HtmlText.h"

namespace DuiLib {

/// A decoded picture in memory: rows of 24-bit (blue, green, red) or 32-bit (blue, green, red,
/// alpha) pixels, as device-independent bitmaps hold them. The caller keeps the pixels alive for the
/// draw call only.
struct tagMemoryBitmapUI {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32; ///< 24 or 32
    int stride = 0;        ///< bytes from one row to the next in memory
    bool bottomUp = false; ///< the first row in memory is the picture's bottom row (as in a DIB)
    bool alpha = false;    ///< 32-bit only: blend by the pixels' premultiplied alpha instead of copying

    /// Whether the description can be drawn: known depth, positive sizes, rows long enough.
    bool IsValid() const;
};

/// Reads a packed device-independent bitmap (a 40-byte BITMAPINFOHEADER, then the pixels) of 24 or 32
/// bits, uncompressed, into a description of its pixels; false when the block is shorter than its
/// header says or of another kind. The description points into data.
[[nodiscard]] bool ReadPackedDib(const uint8_t* data, size_t size, tagMemoryBitmapUI* out);

/// The drawing operations of one paint pass.
class IRenderUI : public IHtmlMeasure {
public:
    virtual void FillRect(const tagUIRect& rect, uint32_t argb) = 0;
    /// A frame of size pixels inside rect.
    virtual void DrawBorder(const tagUIRect& rect, int size, uint32_t argb) = 0;
    virtual void DrawLine(tagUIPoint from, tagUIPoint to, int size, uint32_t argb) = 0;
    /// Draws an image into the control's rectangle (its dest, source and corners applied); false when
    /// the image cannot be found or decoded.
    virtual bool DrawImage(const tagUIRect& controlRect, const tagImageDrawing& image) = 0;
    /// Draws the source part (in the bitmap's pixels, top-down; empty means all) of a picture in
    /// memory stretched into dest; false when the description is not valid or the source lies
    /// outside the picture.
    virtual bool DrawBitmap(const tagUIRect& dest, const tagMemoryBitmapUI& bitmap, const tagUIRect& source) = 0;
    /// Draws one frame of a picture of frames frames side by side, into rect.
    virtual bool DrawImageFrame(const tagUIRect& rect, const CString& file, int frames, int frame) = 0;
    /// Plain text in a font of the window, placed by the kText* flags; color is ARGB.
    virtual void DrawPlainText(const tagUIRect& rect, const CString& text, uint32_t color, int font,
                               uint32_t flags) = 0;
    /// One laid-out piece of markup text; style.color 0 takes defaultColor.
    virtual void DrawStyledText(const tagUIRect& rect, std::u16string_view text, const tagHtmlStyle& style,
                                uint32_t defaultColor) = 0;
    /// Limits drawing to rect (intersected with the current limit) until the matching PopClip.
    virtual void PushClip(const tagUIRect& rect) = 0;
    virtual void PopClip() = 0;
    /// The platform's drawing context (an HDC on Windows), for controls that draw natively.
    virtual void* NativeContext() = 0;

protected:
    ~IRenderUI() = default;
};

/// Lays out and draws markup text; returns the rectangles of its links, by link index.
std::vector<std::pair<int, tagUIRect>> PaintHtmlText(IRenderUI& render, const tagUIRect& rect,
                                                     const CString& text, uint32_t color, int font,
                                                     uint32_t flags);

} // namespace DuiLib
