// Cabinet: the size its header states, checked by a walk over the folders' data blocks, the last of
// which must end where the cabinet ends.
#include "plugins/FormatList.h"

namespace {

// Validates a cabinet in two stages. SizeFromHeader accepts or rejects the fixed header and yields
// the stated size, and CheckHeader reduces that to yes or no. Measure decodes the header again,
// steps over the optional reserve and set names to reach the folder table, then follows every
// folder's data blocks by their headers alone, without decompressing. One position runs through
// these steps, so each variable-length part must be skipped in order before the folder entries can
// be located.
constexpr uint8_t kSignature[] = {'M', 'S', 'C', 'F'};

constexpr size_t kHeaderBytes = 36;
constexpr size_t kCabinetSizeOffset = 8;  // u32 the whole cabinet
constexpr size_t kFilesOffset = 16;       // u32 offset of the first file entry
constexpr size_t kVersionOffset = 24;     // minor 3, major 1
constexpr size_t kFolderCountOffset = 26; // u16
constexpr size_t kFileCountOffset = 28;   // u16
constexpr size_t kFlagsOffset = 30;       // u16
constexpr uint16_t kFlagPrevious = 0x0001;
constexpr uint16_t kFlagNext = 0x0002;
constexpr uint16_t kFlagReserve = 0x0004;
constexpr size_t kFolderEntryBytes = 8;   // first data block, block count, compression
constexpr size_t kDataHeaderBytes = 8;    // checksum, compressed and uncompressed sizes
constexpr uint64_t kMaxName = 256;        // the set's cabinet and disk names

uint64_t SizeFromHeader(CByteSpan head) {
    uint32_t reserved1 = 1, size = 0, reserved2 = 1, files = 0, reserved3 = 1;
    uint8_t minor = 0, major = 0;
    uint16_t folders = 0, fileCount = 0, flags = 0;
    if (!head.Equals(0, kSignature, sizeof(kSignature)) || !head.U32(4, &reserved1) ||
        !head.U32(kCabinetSizeOffset, &size) || !head.U32(12, &reserved2) || !head.U32(kFilesOffset, &files) ||
        !head.U32(20, &reserved3) || !head.U8(kVersionOffset, &minor) || !head.U8(kVersionOffset + 1, &major) ||
        !head.U16(kFolderCountOffset, &folders) || !head.U16(kFileCountOffset, &fileCount) ||
        !head.U16(kFlagsOffset, &flags))
        return 0;
    // Bits outside the three known flags reject the header. The file table must start at or after
    // byte 36 and before the stated end, so an accepted size is at least 37 and 0 can mean
    // failure.
    if (reserved1 != 0 || reserved2 != 0 || reserved3 != 0 || minor != 3 || major != 1 || folders == 0 ||
        fileCount == 0 || (flags & ~0x0007u) != 0 || files < kHeaderBytes || files >= size)
        return 0;
    return size;
}

bool CheckHeader(CByteSpan head) { return SizeFromHeader(head) != 0; }

// Steps over a NUL-terminated name of the header.
EFetch SkipName(CSourceCursor& cursor, uint64_t* pos, bool* valid) {
    // The NUL must be among the first 256 bytes, so the longest name has 255 characters. An
    // overlong name clears valid but returns kOk, keeping bad data apart from a failed read; pos
    // then stays put.
    for (uint64_t n = 0; n < kMaxName; ++n) {
        uint8_t c = 0;
        const EFetch got = cursor.Byte(*pos + n, &c);
        if (got != EFetch::kOk)
            return got;
        if (c == 0) {
            *pos += n + 1;
            return EFetch::kOk;
        }
    }
    *valid = false;
    return EFetch::kOk;
}

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    CByteSpan head;
    // The four extra bytes matter only when kFlagReserve is set, so a source too short for them
    // may still pass with 36.
    if (cursor.Get(0, kHeaderBytes + 4, &head) != EFetch::kOk && cursor.Get(0, kHeaderBytes, &head) != EFetch::kOk)
        return false;
    const uint64_t size = SizeFromHeader(head);
    uint16_t folders = 0, flags = 0;
    if (size == 0 || !head.U16(kFolderCountOffset, &folders) || !head.U16(kFlagsOffset, &flags))
        return false;
    SetExtension(out, "cab");
    uint64_t pos = kHeaderBytes;
    uint16_t headerReserve = 0;
    uint8_t folderReserve = 0, dataReserve = 0;
    if (flags & kFlagReserve) {
        if (!head.U16(kHeaderBytes, &headerReserve) || !head.U8(kHeaderBytes + 2, &folderReserve) ||
            !head.U8(kHeaderBytes + 3, &dataReserve))
            return false;
        // With a 20-byte header reserve, the walk resumes at 36 + 4 + 20 = 60.
        pos += 4 + static_cast<uint64_t>(headerReserve);
    }
    bool valid = true;
    EFetch got = EFetch::kOk;
    // Each neighbour flag brings two names, so a cabinet with both has four to skip.
    for (int names = ((flags & kFlagPrevious) ? 2 : 0) + ((flags & kFlagNext) ? 2 : 0); names > 0 && valid; --names) {
        got = SkipName(cursor, &pos, &valid);
        if (got != EFetch::kOk)
            break;
    }
    // Each folder's chain of data blocks must stay inside the cabinet; the last block ends it.
    uint64_t lastEnd = 0;
    for (uint16_t f = 0; f < folders && got == EFetch::kOk && valid; ++f) {
        CByteSpan folder;
        // Folder entries are spaced by 8 bytes plus the per-folder reserve; only the fixed 8 are
        // read.
        got = cursor.Get(pos + static_cast<uint64_t>(f) * (kFolderEntryBytes + folderReserve), kFolderEntryBytes, &folder);
        uint32_t first = 0;
        uint16_t blocks = 0;
        if (got != EFetch::kOk)
            break;
        if (!folder.U32(0, &first) || !folder.U16(4, &blocks) || first >= size || blocks == 0)
            return false;
        uint64_t block = first;
        for (uint16_t b = 0; b < blocks; ++b) {
            CByteSpan data;
            got = cursor.Get(block, kDataHeaderBytes, &data);
            uint16_t compressed = 0;
            if (got != EFetch::kOk)
                break;
            if (!data.U16(4, &compressed))
                return false;
            // A block at 44 with no reserve and 100 compressed bytes puts the next at 44 + 8 + 100
            // = 152.
            block += kDataHeaderBytes + dataReserve + compressed;
            if (block > size)
                return false;
        }
        // Keeps the furthest end, so folders may store their data in any order.
        if (block > lastEnd)
            lastEnd = block;
    }
    // Must precede the lastEnd test, since a walk cut short leaves that value partial.
    if (got == EFetch::kPastEnd) {
        FinishIncomplete(cursor, out);
        return true;
    }
    if (got != EFetch::kOk || !valid || lastEnd != size)
        return false;
    FinishAt(cursor, size, out);
    return true;
}

} // namespace

extern const tagFormatPlugin g_CabFormat = {
    "FILE_TYPE_CAB", "cab", kSignature, sizeof(kSignature), true, CheckHeader, SizeFromHeader, Measure,
};
