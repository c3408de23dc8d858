// Rectangle arithmetic of the library's shared records.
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

} // namespace DuiLib
