// CRenderGdi: the painter of a Windows paint pass: GDI text and fills, pictures by AlphaBlend.
#pragma once

#include "dui/render/RenderUI.h"

#include <windows.h>

#include <vector>

namespace DuiLib {

class CPaintHostWin32;

/// Draws into a 32-bit device context with the window's fonts and pictures.
class CRenderGdi : public IRenderUI {
public:
    CRenderGdi(HDC dc, CPaintHostWin32& host) : m_DC(dc), m_Host(host) {}

    tagUISize MeasureText(std::u16string_view text, const tagHtmlStyle& style) override;
    tagUISize MeasureImage(const CString& file, int frames) override;
    void FillRect(const tagUIRect& rect, uint32_t argb) override;
    void DrawBorder(const tagUIRect& rect, int size, uint32_t argb) override;
    void DrawLine(tagUIPoint from, tagUIPoint to, int size, uint32_t argb) override;
    bool DrawImage(const tagUIRect& controlRect, const tagImageDrawing& image) override;
    bool DrawBitmap(const tagUIRect& dest, const tagMemoryBitmapUI& bitmap, const tagUIRect& source) override;
    bool DrawImageFrame(const tagUIRect& rect, const CString& file, int frames, int frame) override;
    void DrawPlainText(const tagUIRect& rect, const CString& text, uint32_t color, int font,
                       uint32_t flags) override;
    void DrawStyledText(const tagUIRect& rect, std::u16string_view text, const tagHtmlStyle& style,
                        uint32_t defaultColor) override;
    void PushClip(const tagUIRect& rect) override;
    void PopClip() override;
    void* NativeContext() override { return m_DC; }

    /// Sizes of text in a font of the window, measured on a device context.
    static tagUISize MeasureWith(HDC dc, HFONT font, std::u16string_view text);

private:
    /// Copies part of a picture into dest with its opacity.
    void Blend(HDC source, const RECT& from, const RECT& dest, uint8_t fade);

    HDC m_DC;
    CPaintHostWin32& m_Host;
    std::vector<int> m_Saved;
};

} // namespace DuiLib
