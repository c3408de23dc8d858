// libFuzzer target: exFAT entry sets decoded from a directory's bytes, whole and entry by entry,
// and the set helpers on any bytes.
#include "fs/exfat/ExFATDirDecoder.h"
#include "fs/exfat/ExFATEntrySet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CByteSpan bytes(data, size);
    const auto sets = DecodeExFATDirectory(bytes);
    for (const auto& s : sets) {
        if (s.secondaryCount < 2 || s.secondaryCount > 18 || s.raw.size() != (1u + s.secondaryCount) * 32 ||
            s.name.GetLength() != s.nameLength || s.index * 32 + s.raw.size() > size)
            __builtin_trap();
        tagExFATEntrySet again;
        if (!DecodeExFATEntrySet(CByteSpan(s.raw.data(), s.raw.size()), &again) || again.name != s.name)
            __builtin_trap();
    }
    (void)ClassifyExFATEntry(bytes);
    (void)ExFATSetName(bytes, size > 0 ? data[0] : 0);
    (void)ExFATSetTimeText(bytes, size > 1 ? data[1] % 4 : 0);
    (void)ExFATSetFileSize(bytes);
    (void)ExFATSetFirstCluster(bytes);
    tagExFATEntrySet one;
    (void)DecodeExFATEntrySet(bytes, &one);
    return 0;
}
