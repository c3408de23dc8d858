// On-disk records of the partition tables (MBR and EBR sectors, GPT header and entries) and their decoders.
#pragma once

#include "platform/ByteSpan.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>

/// Size of an MBR, EBR or GPT header sector: the tables count 512-byte sectors whatever the drive has.
constexpr size_t kTableSectorBytes = 512;
/// Size of a GPT entry the program reads; larger entries carry more after these bytes.
constexpr size_t kGptEntryMinBytes = 128;

/// One of the four slots of an MBR or EBR.
struct tagMbrSlot {
    uint8_t bootIndicator = 0; ///< 0x80 marks the partition to boot
    uint8_t type = 0; ///< 0 for an empty slot; 5 and 0x0F link an extended partition; 0xEE guards a GPT
    uint32_t startLba =
        0; ///< relative to the disk (MBR), this EBR (logical) or the extended partition (link)
    uint32_t sectorCount = 0;
};

/// Decodes the four slots of an MBR or EBR sector. False when the span is shorter than a sector or
/// the sector does not end with 0x55 0xAA; slots is written only on success.
[[nodiscard]] bool DecodeMbrSector(CByteSpan sector, tagMbrSlot slots[4]);

/// The fields of a GPT header that locate its entry array.
struct tagGptHeader {
    uint64_t entryArrayLba = 0;
    uint32_t entryCount = 0;
    uint32_t entrySize = 0;
    uint32_t entryArrayCrc = 0; ///< CRC-32 of entryCount * entrySize bytes of the array
};

/// Decodes a GPT header sector: false when it is short or lacks "EFI PART" at its start.
[[nodiscard]] bool DecodeGptHeader(CByteSpan sector, tagGptHeader* out);

/// One GPT partition entry.
struct tagGptEntry {
    uint8_t typeGuid[16] = {};
    uint64_t firstLba = 0;
    uint64_t lastLba = 0;
    CString name; ///< up to 36 UTF-16 units, cut at the first zero unit
    /// An unused slot has a zero type GUID; the program also passes over slots that start at LBA 0.
    bool IsUsed() const;
};

/// Decodes the first 128 bytes of an entry; false when the span is shorter.
[[nodiscard]] bool DecodeGptEntry(CByteSpan entry, tagGptEntry* out);

/// A GUID in its stored byte order as registry text: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
/// upper-case, the first three groups little-endian.
CString FormatGuidText(const uint8_t guid[16]);
