// IRenderUI: what controls ask of the painter. Controls decide what to draw; the platform's painter
// (GDI and GDI+ on Windows, a recorder in tests) decides how.
#pragma once

#include "dui/markup/AttributeParser.h"
#include "dui/render/HtmlText.h"

namespace DuiLib {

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
