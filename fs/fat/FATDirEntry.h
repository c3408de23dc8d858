// FAT directory entries: the 32-byte short entry, the long-name entry, the 8.3 name and its checksum.
#pragma once

#include "fs/fat/FATBootSector.h"
#include "platform/ByteSpan.h"
#include "platform/String.h"

#include <cstdint>

constexpr size_t kFATDirEntrySize = 32;
constexpr uint8_t kFATAttrReadOnly = 0x01;
constexpr uint8_t kFATAttrHidden = 0x02;
constexpr uint8_t kFATAttrSystem = 0x04;
constexpr uint8_t kFATAttrVolumeLabel = 0x08;
constexpr uint8_t kFATAttrDirectory = 0x10;
constexpr uint8_t kFATAttrLongName = 0x0F; ///< read-only, hidden, system and label together
constexpr uint8_t kFATDeletedMark = 0xE5;  ///< first name byte of a deleted entry
/// A long name spans at most 20 entries of 13 units (255 characters and a terminator).
constexpr size_t kFATMaxLongNameEntries = 20;
constexpr size_t kFATLongNameUnitsPerEntry = 13;

/// One short (8.3) directory entry, its fields as stored.
struct tagFATDirEntry {
    uint8_t name[11] = {}; ///< 8 name bytes then 3 extension bytes, blank-padded
    uint8_t attributes = 0;
    uint8_t caseFlags = 0;   ///< bit 3: name in lower case, bit 4: extension in lower case
    uint8_t createTenMs = 0; ///< 10 ms units beyond the creation time's 2-second step (0-199)
    uint16_t createTime = 0;
    uint16_t createDate = 0;
    uint16_t accessDate = 0;
    uint16_t highCluster = 0; ///< FAT32: high 16 bits of the first cluster
    uint16_t writeTime = 0;
    uint16_t writeDate = 0;
    uint16_t lowCluster = 0;
    uint32_t size = 0;

    bool IsEnd() const { return name[0] == 0x00; }
    bool IsDeleted() const { return name[0] == kFATDeletedMark; }
    bool IsLongName() const { return (attributes & 0x3F) == kFATAttrLongName; }
    bool IsVolumeLabel() const { return !IsLongName() && (attributes & kFATAttrVolumeLabel) != 0; }
    bool IsDirectory() const { return !IsLongName() && (attributes & kFATAttrDirectory) != 0; }
    /// "." or "..": a leading '.' with blanks after the dots.
    bool IsDotEntry() const;
    /// The first cluster: the low word on FAT16, high word x 65536 + low word on FAT32.
    uint32_t FirstCluster(EFATKind kind) const {
        return kind == EFATKind::kFAT32 ? (static_cast<uint32_t>(highCluster) << 16) | lowCluster
                                        : lowCluster;
    }
};

/// One long-name entry: a piece of 13 UTF-16 units of the name.
struct tagFATLongNameEntry {
    uint8_t order = 0; ///< sequence 1-20 in bits 0-4, 0x40 on the last piece (first on disk)
    char16_t units[kFATLongNameUnitsPerEntry] = {};
    uint8_t checksum = 0; ///< of the 11 short-name bytes the name belongs to
    bool deleted = false; ///< the order byte was overwritten with 0xE5

    int Sequence() const { return order & 0x1F; }
    bool IsLast() const { return (order & 0x40) != 0; }
};

/// Decodes a 32-byte short entry; false when fewer than 32 bytes are given.
[[nodiscard]] bool DecodeFATDirEntry(CByteSpan bytes, tagFATDirEntry* out);
/// Decodes a 32-byte long-name entry (attributes 0x0F); false when it is not one.
[[nodiscard]] bool DecodeFATLongNameEntry(CByteSpan bytes, tagFATLongNameEntry* out);
/// The checksum a long name stores of the 11 short-name bytes it belongs to.
uint8_t FATShortNameChecksum(const uint8_t name[11]);

/// The 8.3 name as the readers show it: the 8 name bytes cut at the first blank; for a file, a dot
/// and the extension (cut at the first blank) when it is not blank; for a directory, the extension
/// only when the attributes are exactly 0x10. A deleted entry's first character shows as '_'. The
/// bytes are taken in the system's ANSI code page. With applyCaseFlags, the name and extension are
/// shown in lower case where the entry's case flags say so, as Windows shows such names.
CString FATShortName(const tagFATDirEntry& entry, bool applyCaseFlags = false);
