// The update-sequence fixup that NTFS applies to MFT records and index blocks.
#pragma once

#include <cstddef>
#include <cstdint>

/// Checks and undoes the update-sequence fixup of a record or index block in place. The array's
/// offset is the u16 at byte 4; every 512 bytes (whatever the disk's sector size) the last word
/// must equal the update sequence number and is replaced by the array's next element. False, with
/// the buffer possibly half fixed, on a mismatch or an array that does not fit the first 510 bytes.
[[nodiscard]] bool ApplyNTFSFixup(uint8_t* data, size_t size);
