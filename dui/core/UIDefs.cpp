// Rectangle arithmetic of the library's shared records, and points packed into message arguments.
#include "dui/core/UIDefs.h"

#include <algorithm>

namespace DuiLib {

tagUIRect tagUIRect::Intersect(const tagUIRect& other) const {
    tagUIRect r{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    if (r.IsEmpty())
        return tagUIRect{};
    return r;
}

intptr_t PackPointParam(tagUIPoint pt) {
    // Unsigned arithmetic throughout: shifting a negative value is not defined.
    const uint32_t low = static_cast<uint32_t>(pt.x) & 0xFFFFu;
    const uint32_t high = static_cast<uint32_t>(pt.y) & 0xFFFFu;
    return static_cast<intptr_t>(static_cast<uintptr_t>(low | (high << 16)));
}

tagUIPoint UnpackPointParam(intptr_t param) {
    const auto bits = static_cast<uint32_t>(static_cast<uintptr_t>(param));
    return tagUIPoint{static_cast<int16_t>(bits & 0xFFFFu), static_cast<int16_t>((bits >> 16) & 0xFFFFu)};
}

} // namespace DuiLib
