// exFAT directory entries: the class of a 32-byte entry, and the file entry set (file entry,
// stream extension, name entries) with its checksum.
#pragma once

#include "platform/ByteSpan.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

constexpr size_t kExFATEntrySize = 32;
constexpr uint8_t kExFATTypeEnd = 0x00;
constexpr uint8_t kExFATTypeBitmap = 0x81;
constexpr uint8_t kExFATTypeUpcase = 0x82;
constexpr uint8_t kExFATTypeLabel = 0x83;
constexpr uint8_t kExFATTypeFile = 0x85;
constexpr uint8_t kExFATTypeStream = 0xC0;
constexpr uint8_t kExFATTypeName = 0xC1;
constexpr uint8_t kExFATInUse = 0x80; ///< type bit cleared when an entry is deleted
constexpr uint16_t kExFATAttrDirectory = 0x10;
constexpr uint8_t kExFATFlagAllocation = 0x01; ///< general secondary flags: clusters are allocated
constexpr uint8_t kExFATFlagNoFatChain = 0x02; ///< the clusters are contiguous, the FAT is not used
/// A name of up to 255 units takes 17 name entries, so a file set has 2 to 18 secondary entries.
constexpr uint8_t kExFATMinFileSecondaries = 2;
constexpr uint8_t kExFATMaxFileSecondaries = 18;
constexpr size_t kExFATNameUnitsPerEntry = 15;
constexpr size_t kExFATMaxSetBytes = (1 + kExFATMaxFileSecondaries) * kExFATEntrySize;

/// A decoded file entry set, live or deleted.
struct tagExFATEntrySet {
    uint64_t index = 0; ///< position of the file entry in its directory, in entries
    bool deleted = false;
    uint8_t secondaryCount = 0;
    uint16_t checksum = 0;
    uint16_t attributes = 0;
    uint32_t createStamp = 0, modifyStamp = 0, accessStamp = 0;
    uint8_t createTenMs = 0, modifyTenMs = 0;
    uint8_t createUtcOffset = 0, modifyUtcOffset = 0, accessUtcOffset = 0;
    uint8_t streamFlags = 0;
    uint8_t nameLength = 0;
    uint16_t nameHash = 0;
    uint64_t validDataLength = 0;
    uint32_t firstCluster = 0;
    uint64_t dataLength = 0;
    CString name;
    std::vector<uint8_t> raw; ///< the set's bytes, (1 + secondaryCount) x 32

    bool IsDirectory() const { return (attributes & kExFATAttrDirectory) != 0; }
    bool NoFatChain() const { return (streamFlags & kExFATFlagNoFatChain) != 0; }
};

/// The set checksum over all bytes of the set but the checksum field (bytes 2 and 3). For a
/// deleted set the in-use bits of the type bytes are counted as set, as when it was written.
uint16_t ExFATEntrySetChecksum(CByteSpan set, bool deleted);

/// Decodes a file entry set of (1 + secondary count) x 32 bytes beginning at its file entry. It is
/// accepted when the file entry (0x85, deleted 0x05) counts 2 to 18 secondaries, a stream extension
/// follows, the name entries that the name length needs follow it, every entry has the set's
/// in-use state and the checksum matches; out is written only then.
[[nodiscard]] bool DecodeExFATEntrySet(CByteSpan set, tagExFATEntrySet* out);

/// The class code of a 32-byte entry by its type byte (-1 for an empty span): 0 end of directory,
/// 0x101 bitmap, 0x102 up-case table, 0x103 volume label (also deleted), 0x104 directory, 0x11F
/// file, 0x105 deleted directory, 0x120 deleted file, 0x201 stream extension, 0x202 name, 0x204
/// deleted stream extension, 0x205 deleted name, 0x401 volume GUID; others by range (1, 2, 0x100,
/// 0x200, 0x400, 0x800, 0x402, 0x403, 0x203).
int ClassifyExFATEntry(CByteSpan entry);
/// Byte 1 of an entry (0 for an empty span).
uint8_t ExFATSecondaryCount(CByteSpan entry);
/// The data length of a set (u64 at byte 56): the file's size. The valid data length at byte 40
/// may be smaller when the end of a file was allocated but not yet written.
uint64_t ExFATSetFileSize(CByteSpan set);
/// The valid data length of a set (u64 at byte 40).
uint64_t ExFATSetValidDataLength(CByteSpan set);
/// The general secondary flags of a set's stream extension (byte 33).
uint8_t ExFATSetStreamFlags(CByteSpan set);
/// The first cluster of a set (u32 at byte 52).
uint32_t ExFATSetFirstCluster(CByteSpan set);
/// The units of the name entries 2 to secondaryCount while they are name entries (0xC1 or
/// 0x41); a unit 0 or 0xFFFF ends that entry's units.
CString ExFATSetName(CByteSpan set, int secondaryCount);
/// "%04d-%02d-%02d  %02d:%02d" of a set's time: which 0 creation, 1 modification, 2 access;
/// another selector shows 1980-01-01 00:00; an empty set gives an empty text.
CString ExFATSetTimeText(CByteSpan set, int which);
