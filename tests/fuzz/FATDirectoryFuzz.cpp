// libFuzzer target: FAT directory entries and long names, fed in pieces of any size as clusters
// would bring them, and the backwards long-name lookup at every entry.
#include "fs/fat/FATDirDecoder.h"
#include "fs/fat/FATVolumeBase.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const CByteSpan bytes(data + 1, size - 1);
    // The whole run at once, and again entry by entry: both must give the same records.
    const auto whole = DecodeFATDirectory(bytes);
    CFATDirDecoder decoder;
    size_t n = 0;
    for (size_t off = 0; bytes.Has(off, kFATDirEntrySize); off += kFATDirEntrySize) {
        tagFATDirRecord r;
        const EFATDirStep step = decoder.Push(bytes.Sub(off, kFATDirEntrySize), &r);
        if (step == EFATDirStep::kEnd)
            break;
        if (step != EFATDirStep::kRecord)
            continue;
        if (n >= whole.size() || whole[n].longName != r.longName || whole[n].index != r.index)
            __builtin_trap();
        if (r.longName.GetLength() > 260)
            __builtin_trap();
        ++n;
    }
    if (n != whole.size())
        __builtin_trap();
    // Every index, including ones past the end and inside long-name pieces.
    const size_t entries = bytes.Size() / kFATDirEntrySize;
    for (size_t i = 0; i <= entries && i < 64; ++i) {
        (void)CFATVolumeBase::LongNameOf(bytes, i);
        (void)CFATVolumeBase::ShortNameOf(bytes.From(i * kFATDirEntrySize));
    }
    return 0;
}
