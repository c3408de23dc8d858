// Markup text drawn through the painter's primitives.
#include "dui/render/RenderUI.h"

namespace DuiLib {

std::vector<std::pair<int, tagUIRect>> PaintHtmlText(IRenderUI& render, const tagUIRect& rect,
                                                     const CString& text, uint32_t color, int font,
                                                     uint32_t flags) {
    std::vector<tagHtmlRun> runs = ParseHtmlText(text);
    for (tagHtmlRun& run : runs)
        if (run.style.font < 0)
            run.style.font = font;
    std::vector<std::pair<int, tagUIRect>> links;
    render.PushClip(rect);
    for (const tagHtmlPiece& piece : LayoutHtmlText(runs, rect, flags, render)) {
        if (piece.kind == tagHtmlRun::kImage)
            render.DrawImageFrame(piece.rect, piece.text, piece.frames, piece.frame);
        else
            render.DrawStyledText(piece.rect, piece.text.View(), piece.style, color);
        if (piece.style.link >= 0)
            links.emplace_back(piece.style.link, piece.rect);
    }
    render.PopClip();
    return links;
}

} // namespace DuiLib
