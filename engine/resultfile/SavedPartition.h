// tagSavedPartition: the lost partition a mode-5 scan-result file names, and its 1084 stored bytes.
#pragma once

#include "platform/ByteSpan.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>

/// The partition a lost-partition listing ran on, as the scan-result file stores it. The
/// lost-partition scanner fills it from its drive and its current partition; the loader makes it
/// the scanner's current partition again.
struct tagSavedPartition {
    int32_t m_DiskNumber = 0; ///< physical drive number
    uint32_t m_BytesPerSector = 512;
    int32_t m_Bootable = 0;
    int32_t m_PartitionType = 0; ///< the file-system kind of the partition entry
    int32_t m_TableStyle = 1;    ///< 1 MBR, 2 GPT
    uint64_t m_StartSector = 0;
    uint64_t m_SectorCount = 0;
    uint64_t m_HiddenSectors = 0;
    CString m_Name;         ///< at most 259 units are stored
    CString m_TypeGuidText; ///< at most 259 units are stored
};

/// Layout of the stored record: little-endian numbers, then two UTF-16LE texts of 260 units each.
constexpr size_t kSavedPartitionSize = 1084;
constexpr size_t kSavedPartitionTextUnits = 260;       ///< units of one text field, terminator included
constexpr size_t kSavedPartitionDiskOffset = 0;        // i32
constexpr size_t kSavedPartitionSectorBytesOffset = 4; // u32
constexpr size_t kSavedPartitionBootableOffset = 8;    // i32
constexpr size_t kSavedPartitionTypeOffset = 12;       // i32
constexpr size_t kSavedPartitionStyleOffset = 16;      // i32
constexpr size_t kSavedPartitionStartOffset = 20;      // u64
constexpr size_t kSavedPartitionCountOffset = 28;      // u64
constexpr size_t kSavedPartitionHiddenOffset = 36;     // u64
constexpr size_t kSavedPartitionNameOffset = 44;       // 520 bytes, UTF-16LE, NUL-terminated
constexpr size_t kSavedPartitionGuidOffset = 564;      // 520 bytes, UTF-16LE, NUL-terminated
static_assert(kSavedPartitionGuidOffset + 2 * kSavedPartitionTextUnits == kSavedPartitionSize,
              "the stored partition is 1084 bytes");

/// Lays the record out in out (at least kSavedPartitionSize bytes); each text is cut to 259 units,
/// terminated and zero-filled after its terminator. False when out is null or too small.
[[nodiscard]] bool EncodeSavedPartition(const tagSavedPartition& partition, uint8_t* out, size_t outSize);
/// Reads a stored record. False when the span is shorter than the record or a text has no terminator
/// inside its field; *out is written only on success.
[[nodiscard]] bool DecodeSavedPartition(CByteSpan bytes, tagSavedPartition* out);
