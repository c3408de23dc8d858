// Fuzzes the boot-sector classifier with sectors of any length.
#include "disk/BootSectorKind.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FileSystemKind kind = DetectBootSectorKind(CByteSpan(data, size));
    if (kind != kFsUnknown && kind != kFsNTFS && kind != kFsExFAT && kind != kFsFAT16 && kind != kFsFAT32)
        std::abort();
    // The classification needs no byte past the first sector.
    if (size >= 512 && DetectBootSectorKind(data) != DetectBootSectorKind(CByteSpan(data, 512)))
        std::abort();
    return 0;
}
