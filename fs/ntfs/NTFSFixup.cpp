// The update-sequence fixup of MFT records and index blocks.
#include "fs/ntfs/NTFSFixup.h"

#include "fs/ntfs/NTFSConstants.h"
#include "platform/ByteSpan.h"

#include <vector>

namespace {

constexpr size_t kArrayOffsetOffset = 4; // u16
// The array has to end before the first protected word, at byte 510.
constexpr size_t kArrayLimit = kFixupStride - 2;

} // namespace

bool ApplyNTFSFixup(uint8_t* data, size_t size) {
    if (!data || size < kFixupStride || size % kFixupStride != 0)
        return false;
    const size_t strides = size / kFixupStride;
    const size_t arrayOffset = CByteSpan::LoadU16(data + kArrayOffsetOffset);
    const size_t arrayBytes = 2 * (strides + 1);
    if (arrayOffset > kArrayLimit || arrayBytes > kArrayLimit - arrayOffset)
        return false;
    const uint16_t usn = CByteSpan::LoadU16(data + arrayOffset);
    for (size_t i = 0; i < strides; ++i) {
        uint8_t* word = data + i * kFixupStride + kFixupStride - 2;
        if (CByteSpan::LoadU16(word) != usn)
            return false;
        const uint8_t* saved = data + arrayOffset + 2 * (i + 1);
        word[0] = saved[0];
        word[1] = saved[1];
    }
    return true;
}
