// Where a pop-up window goes: its requested corner, moved back into the work area at the right and
// at the bottom.
#pragma once

#include "dui/core/UIDefs.h"

namespace DuiLib {

/// The rectangle of a pop-up of the given size whose top-left corner was asked at corner, inside
/// workArea (screen coordinates). One that ends below the work area moves up to end at its bottom,
/// or to the top of the screen (0) when it is taller than the work area; the same to the left at the
/// right edge. The top and left edges are not clamped.
tagUIRect FitPopupRect(tagUIPoint corner, tagUISize size, const tagUIRect& workArea);

} // namespace DuiLib
