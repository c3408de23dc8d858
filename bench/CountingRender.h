// CCountingRender: a render target for the list benches that draws nothing and counts the calls.
#pragma once

#include "dui/render/RenderUI.h"

#include <string_view>

namespace DuiLib {

/// Draws nothing, counts what it was asked to draw.
class CCountingRender : public IRenderUI {
public:
    tagUISize MeasureText(std::u16string_view text, const tagHtmlStyle&) override {
        return tagUISize{static_cast<int>(text.size()) * 6, 16};
    }
    tagUISize MeasureImage(const CString&, int) override { return tagUISize{16, 16}; }
    void FillRect(const tagUIRect&, uint32_t) override { ++calls; }
    void DrawBorder(const tagUIRect&, int, uint32_t) override { ++calls; }
    void DrawLine(tagUIPoint, tagUIPoint, int, uint32_t) override { ++calls; }
    bool DrawImage(const tagUIRect&, const tagImageDrawing&) override { return ++calls > 0; }
    bool DrawBitmap(const tagUIRect&, const tagMemoryBitmapUI&, const tagUIRect&) override { return ++calls > 0; }
    bool DrawImageFrame(const tagUIRect&, const CString&, int, int) override { return ++calls > 0; }
    void DrawPlainText(const tagUIRect&, const CString&, uint32_t, int, uint32_t) override { ++calls; }
    void DrawStyledText(const tagUIRect&, std::u16string_view, const tagHtmlStyle&, uint32_t) override { ++calls; }
    void PushClip(const tagUIRect&) override {}
    void PopClip() override {}
    void* NativeContext() override { return nullptr; }
    long calls = 0;
};

} // namespace DuiLib
