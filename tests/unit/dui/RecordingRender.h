// A painter for tests: it draws nothing and keeps what it was asked to draw.
#pragma once

#include "dui/render/RenderUI.h"

#include <vector>

namespace DuiLib {

// Keeps three kinds of drawing request (fills, plain texts and bitmaps) in public vectors, in the
// order they arrive, for a test to read after a paint. The other drawing calls are accepted and
// leave no trace. Measuring answers with fixed sizes, so a layout comes out the same whatever
// fonts or pictures the machine has. Nothing here empties the vectors, so a second paint adds to
// the first.
class CRecordingRender : public IRenderUI {
public:
    struct tagBitmapCall {
        tagUIRect dest;
        tagUIRect source;
        tagMemoryBitmapUI bitmap;
    };

    tagUISize MeasureText(std::u16string_view text, const tagHtmlStyle&) override {
        // Each UTF-16 unit is 6 wide on one line of 16, whatever the style: "abc" gives 18 by 16,
        // empty text 0 by 16.
        return tagUISize{static_cast<int>(text.size()) * 6, 16};
    }
    tagUISize MeasureImage(const CString&, int) override { return tagUISize{16, 16}; }
    void FillRect(const tagUIRect& rect, uint32_t argb) override { fills.push_back({rect, argb}); }
    void DrawBorder(const tagUIRect&, int, uint32_t) override {}
    void DrawLine(tagUIPoint, tagUIPoint, int, uint32_t) override {}
    bool DrawImage(const tagUIRect&, const tagImageDrawing&) override { return true; }
    bool DrawBitmap(const tagUIRect& dest, const tagMemoryBitmapUI& bitmap, const tagUIRect& source) override {
        // A refused bitmap is not recorded, so the list holds just the calls that returned true.
        if (!bitmap.IsValid())
            return false;
        bitmaps.push_back({dest, source, bitmap});
        return true;
    }
    bool DrawImageFrame(const tagUIRect&, const CString&, int, int) override { return true; }
    void DrawPlainText(const tagUIRect& rect, const CString& text, uint32_t, int, uint32_t) override {
        texts.push_back({rect, text});
    }
    void DrawStyledText(const tagUIRect&, std::u16string_view, const tagHtmlStyle&, uint32_t) override {}
    void PushClip(const tagUIRect&) override {}
    void PopClip() override {}
    void* NativeContext() override { return nullptr; }

    std::vector<std::pair<tagUIRect, uint32_t>> fills;
    std::vector<std::pair<tagUIRect, CString>> texts;
    std::vector<tagBitmapCall> bitmaps;
};

} // namespace DuiLib
