// ISO 9660 images: the volume space size times the logical block size of the primary volume
// descriptor, checked by the descriptor set's terminator.
#include "plugins/ByteOrder.h"
#include "plugins/FormatList.h"

// The primary volume descriptor sits 0x8000 bytes into the image, after the system area. The deep
// scan finds the candidate at the descriptor and moves an "iso" hit back by that distance, so the
// size reported here counts from the image's start.

namespace {

constexpr uint8_t kSignature[] = {0x01, 'C', 'D', '0', '0', '1', 0x01}; // type 1, identifier, version 1

constexpr uint64_t kSystemAreaBytes = 0x8000;
constexpr uint64_t kDescriptorBytes = 2048;
constexpr size_t kVolumeSpaceOffset = 80;  // u32 little-endian, then the same big-endian
constexpr size_t kBlockSizeOffset = 128;   // u16 little-endian, then the same big-endian
constexpr uint8_t kTerminatorType = 255;
constexpr uint64_t kMaxDescriptors = 64;

uint64_t ImageSize(CByteSpan head) {
    uint32_t blocksLe = 0, blocksBe = 0;
    uint16_t blockLe = 0, blockBe = 0;
    if (!head.U32(kVolumeSpaceOffset, &blocksLe) || !ReadU32BE(head, kVolumeSpaceOffset + 4, &blocksBe) ||
        !head.U16(kBlockSizeOffset, &blockLe) || !ReadU16BE(head, kBlockSizeOffset + 2, &blockBe))
        return 0;
    if (blocksLe != blocksBe || blockLe != blockBe || (blockLe != 512 && blockLe != 1024 && blockLe != 2048))
        return 0;
    const uint64_t size = uint64_t{blocksLe} * blockLe;
    return size > kSystemAreaBytes + kDescriptorBytes ? size : 0;
}

bool CheckHeader(CByteSpan head) { return ImageSize(head) != 0; }

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    CByteSpan head;
    if (cursor.Get(0, kDescriptorBytes, &head) != EFetch::kOk)
        return false;
    const uint64_t size = ImageSize(head);
    if (size == 0)
        return false;
    SetExtension(out, "iso");
    // The descriptors that follow end with a terminator.
    for (uint64_t i = 1;; ++i) {
        if (i > kMaxDescriptors)
            return false;
        CByteSpan descriptor;
        const EFetch got = cursor.Get(i * kDescriptorBytes, 7, &descriptor);
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            out->m_Size += kSystemAreaBytes;
            return true;
        }
        uint8_t type = 0;
        if (got != EFetch::kOk || !descriptor.U8(0, &type) || !descriptor.Equals(1, "CD001", 5))
            return false;
        if (type == kTerminatorType)
            break;
    }
    FinishAt(cursor, size - kSystemAreaBytes, out);
    out->m_Size += kSystemAreaBytes;
    return true;
}

} // namespace

extern const tagFormatPlugin g_IsoFormat = {
    "FILE_TYPE_ISO", "iso", kSignature, sizeof(kSignature), true, CheckHeader, nullptr, Measure,
};
