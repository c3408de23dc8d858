// Sharing a length among stacked controls.
#include "dui/layout/BoxLayout.h"

#include <algorithm>

namespace DuiLib {

// Divides a length among items in three steps: fixed items and all spacing are taken off first,
// stretched items then share what is left, and a last walk turns lengths into offsets. An item
// that has to be clamped leaves the pool with its length settled, and the others share again.
int DistributeAxis(const std::vector<tagAxisItem>& items, int available, int gap,
                   std::vector<tagAxisSlot>* slots) {
    const size_t n = items.size();
    std::vector<int> length(n, 0);
    std::vector<bool> pooled(n, false);
    int remaining = available;
    size_t poolCount = 0;
    for (size_t i = 0; i < n; ++i) {
        const tagAxisItem& it = items[i];
        remaining -= it.padBefore + it.padAfter;
        if (i > 0)
            remaining -= gap;
        if (it.fixed > 0) {
            // Raising the upper bound to min keeps std::clamp's bounds in order, so min wins when
            // the two conflict.
            length[i] = std::clamp(it.fixed, it.min, std::max(it.min, it.max));
            remaining -= length[i];
        } else {
            pooled[i] = true;
            ++poolCount;
        }
    }
    // Clamp the stretched items that cannot take an even share, until the share settles.
    bool changed = true;
    while (changed && poolCount > 0) {
        changed = false;
        // With 300 left for three items, one of max 50, the share is 100; that item takes 50 and
        // the next round gives the others 125. Each repeat removes at least one item, so the loop
        // ends.
        const int share = std::max(0, remaining) / static_cast<int>(poolCount);
        for (size_t i = 0; i < n; ++i) {
            if (!pooled[i])
                continue;
            const tagAxisItem& it = items[i];
            const int clamped = std::clamp(share, it.min, std::max(it.min, it.max));
            if (clamped != share) {
                length[i] = clamped;
                remaining -= clamped;
                pooled[i] = false;
                --poolCount;
                changed = true;
            }
        }
    }
    if (poolCount > 0) {
        const int room = std::max(0, remaining);
        const int share = room / static_cast<int>(poolCount);
        size_t seen = 0;
        for (size_t i = 0; i < n; ++i) {
            if (!pooled[i])
                continue;
            ++seen;
            // A room of 100 for three items gives 33, 33 and 34.
            length[i] = seen == poolCount ? room - share * static_cast<int>(poolCount - 1) : share;
        }
    }
    slots->assign(n, tagAxisSlot{});
    int cursor = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0)
            cursor += gap;
        cursor += items[i].padBefore;
        (*slots)[i] = tagAxisSlot{cursor, length[i]};
        cursor += length[i] + items[i].padAfter;
    }
    return cursor;
}

} // namespace DuiLib
