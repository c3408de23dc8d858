// The parsers of layout attribute values (numbers, rectangles, colours, images, attribute lists).
#pragma once

#include "dui/core/UIDefs.h"

#include <utility>
#include <vector>

namespace DuiLib {

/// An image as an attribute describes it: "file='a.png' corner='2,2,2,2'" or a bare file name.
struct tagImageDrawing {
    CString file;       ///< path inside the skin, "/" or "\" separated
    tagUIRect dest;     ///< where inside the control; used when hasDest
    tagUIRect source;   ///< which part of the picture; used when hasSource
    tagUIRect corner;   ///< edges kept unstretched (nine-part drawing)
    uint32_t mask = 0;  ///< colour drawn transparent; used when hasMask
    uint8_t fade = 255; ///< overall opacity
    bool hasDest = false;
    bool hasSource = false;
    bool hasMask = false;
    bool hole = false; ///< leave the middle part out
    bool xtiled = false;
    bool ytiled = false;

    bool IsEmpty() const { return file.IsEmpty(); }
};

/// A decimal integer with an optional sign; nothing else on the text but blanks.
[[nodiscard]] bool ParseUIInt(const CString& text, int* out);
/// "true" or "false".
[[nodiscard]] bool ParseUIBool(const CString& text, bool* out);
/// "left,top,right,bottom".
[[nodiscard]] bool ParseUIRect(const CString& text, tagUIRect* out);
/// "width,height".
[[nodiscard]] bool ParseUISize(const CString& text, tagUISize* out);
/// "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB"; the result is ARGB.
[[nodiscard]] bool ParseUIColor(const CString& text, uint32_t* out);
/// An image description; an empty text gives an empty image. Unknown keys are errors.
[[nodiscard]] bool ParseImageDrawing(const CString& text, tagImageDrawing* out, CString* error);
/// name="value" pairs, as <Default> values and SetAttributeList carry them.
[[nodiscard]] bool ParseAttributeList(const CString& text, std::vector<std::pair<CString, CString>>* out,
                                      CString* error);

} // namespace DuiLib
