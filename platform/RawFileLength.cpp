// FindReadableLength: a device's length found by reading, where the system cannot tell it.
#include "platform/RawFile.h"

namespace {

constexpr uint64_t kSectorBytes = 512;
// No device holds 2^56 bytes; the search stops there whatever the reads say.
constexpr uint64_t kMaxSectors = uint64_t{1} << 47;

} // namespace

uint64_t FindReadableLength(const std::function<bool(uint64_t offset)>& readsSectorAt) {
    if (!readsSectorAt(0))
        return 0;
    // good is a sector known to read, bad one known not to (or the cap); the first bad one is found
    // by doubling, then by halving the stretch between them.
    uint64_t good = 0;
    uint64_t bad = 1;
    while (bad < kMaxSectors && readsSectorAt(bad * kSectorBytes)) {
        good = bad;
        bad *= 2;
    }
    while (bad - good > 1) {
        const uint64_t middle = good + (bad - good) / 2;
        if (readsSectorAt(middle * kSectorBytes))
            good = middle;
        else
            bad = middle;
    }
    return (good + 1) * kSectorBytes;
}
