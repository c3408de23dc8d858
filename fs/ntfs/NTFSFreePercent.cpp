// The recoverability percentage from the cluster bitmap.
#include "fs/ntfs/NTFSFreePercent.h"

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/NTFSVolume.h"

#include <algorithm>
#include <vector>

namespace {

// The bitmap is read in pieces of this size, so a run of millions of clusters needs no large buffer.
constexpr uint64_t kChunk = 64u << 10;

} // namespace

int CalcFreeClusterPercent(CNTFSVolume* volume, uint64_t lcn, uint64_t clusters) {
    CAttrBase* bitmap = volume ? volume->GetBitmapData() : nullptr;
    if (!bitmap)
        return 0;
    const uint64_t first = lcn / 8;
    const unsigned firstBit = static_cast<unsigned>(lcn % 8);
    const uint64_t inFirst = 8 - firstBit;
    const uint64_t size = bitmap->GetDataSize(nullptr);
    if (first >= size)
        return 100;
    uint64_t whole = 0;
    unsigned tail = 0;
    if (clusters > inFirst) {
        whole = (clusters - inFirst) / 8;
        tail = static_cast<unsigned>((clusters - inFirst) % 8);
    }
    const uint64_t bytes = whole + 1 + (tail ? 1 : 0);
    if (bytes > size - first)
        return 0; // the run reaches past the bitmap: a short read
    // Most runs are a few clusters: their bitmap bytes fit on the stack.
    uint8_t small[256];
    std::vector<uint8_t> large;
    uint8_t* buffer = small;
    size_t capacity = sizeof small;
    if (bytes > capacity) {
        large.resize(static_cast<size_t>(std::min(bytes, kChunk)));
        buffer = large.data();
        capacity = large.size();
    }
    uint64_t zeros = 0;
    for (uint64_t done = 0; done < bytes;) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(bytes - done, capacity));
        uint32_t got = 0;
        if (!volume->ReadBitmapBytes(first + done, buffer, n, &got) || got != n)
            return 0;
        for (uint32_t i = 0; i < n; ++i) {
            unsigned byte = buffer[i];
            const uint64_t at = done + i;
            if (bytes == 1) {
                const unsigned count = static_cast<unsigned>(clusters);
                const unsigned bits = count >= 8 ? 0xFFu : ((1u << count) - 1);
                byte &= (bits << firstBit) & 0xFFu;
            } else {
                if (at == 0)
                    byte &= (0xFFu << firstBit) & 0xFFu;
                if (at == bytes - 1 && tail)
                    byte &= 0xFFu >> (8 - tail);
            }
            zeros += byte == 0;
        }
        done += n;
    }
    return static_cast<int>(zeros * 100 / bytes);
}

int CalcFileFreePercent(CNTFSVolume* volume, CAttrBase* data) {
    if (!data)
        return 0;
    const auto* nonResident = dynamic_cast<const CAttrNonResident*>(data);
    if (!nonResident)
        return 100;
    const auto& runs = nonResident->GetRuns();
    if (runs.empty())
        return 0;
    uint64_t sum = 0;
    for (const tagDataRun_Entry& run : runs)
        sum += run.lcn < 0 ? 100
                           : static_cast<uint64_t>(CalcFreeClusterPercent(
                                 volume, static_cast<uint64_t>(run.lcn), run.clusters));
    return static_cast<int>(sum / runs.size());
}
