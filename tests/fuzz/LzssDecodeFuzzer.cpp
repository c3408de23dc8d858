// Fuzzes the LZSS decoder with arbitrary compressed bytes: it must stay inside its capacity, and
// whatever it decodes must survive an encode and decode unchanged.
#include "engine/resultfile/Lzss.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CLzss coder;
    // A record-sized buffer with a guard after it, as the scan-result reader decodes.
    constexpr size_t kRecord = 1588;
    std::vector<uint8_t> record(kRecord + 64, 0xEE);
    size_t written = 0;
    const bool fits = coder.Decode(data, size, record.data(), kRecord, &written);
    if (fits && written > kRecord)
        std::abort();
    for (size_t i = kRecord; i < record.size(); ++i) {
        if (record[i] != 0xEE)
            std::abort();
    }
    // Nine output bytes per input byte always suffice.
    std::vector<uint8_t> whole(size * 9 + 1);
    if (!coder.Decode(data, size, whole.data(), whole.size(), &written))
        std::abort();
    whole.resize(written);
    const std::vector<uint8_t> again = coder.Encode(whole);
    std::vector<uint8_t> back;
    if (!coder.Decode(again, whole.size(), &back) || back != whole)
        std::abort();
    return 0;
}
