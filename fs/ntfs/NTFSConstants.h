// Numbers of the NTFS on-disk format that more than one reader class needs.
#pragma once

#include <cstdint>

/// Attribute types, as the attribute header's type field holds them.
constexpr uint32_t kAttrStandardInformation = 0x10;
constexpr uint32_t kAttrAttributeList = 0x20;
constexpr uint32_t kAttrFileName = 0x30;
constexpr uint32_t kAttrVolumeName = 0x60;
constexpr uint32_t kAttrVolumeInformation = 0x70;
constexpr uint32_t kAttrData = 0x80;
constexpr uint32_t kAttrIndexRoot = 0x90;
constexpr uint32_t kAttrIndexAllocation = 0xA0;
constexpr uint32_t kAttrBitmap = 0xB0;
/// The type that ends the attributes of a record.
constexpr uint32_t kAttrEnd = 0xFFFFFFFF;
/// The number of attribute lists a record keeps: one per type 0x10 to 0x100.
constexpr int kAttrSlotCount = 16;

/// Well-known MFT record numbers.
constexpr uint64_t kRecordMft = 0;
constexpr uint64_t kRecordVolume = 3;
constexpr uint64_t kRecordRoot = 5;
constexpr uint64_t kRecordBitmap = 6;
/// Records 0 to 15 are always read where the boot sector puts the MFT: the MFT describes itself,
/// and its first records must be reachable before its own runs are known.
constexpr uint64_t kLastFixedRecord = 15;

/// A missing record or file reference.
constexpr uint64_t kNoReference = ~uint64_t{0};
/// File references keep the record number in their low 48 bits; the top 16 are a sequence number.
constexpr uint64_t kReferenceMask = (uint64_t{1} << 48) - 1;

/// Attribute-type masks the callers set before parsing attributes.
constexpr uint32_t kMaskVolume = 0x60;
constexpr uint32_t kMaskData = 0x80;
constexpr uint32_t kMaskNameAndData = 0x84;
constexpr uint32_t kMaskIndex = 0x300;
constexpr uint32_t kMaskFileName = 0x04;

/// File-attribute bits of $STANDARD_INFORMATION.
constexpr uint32_t kFileAttributeCompressed = 0x800;
constexpr uint32_t kFileAttributeEncrypted = 0x4000;

/// The update-sequence fixup protects every 512 bytes of a record or index block, whatever the
/// sector size of the disk.
constexpr uint32_t kFixupStride = 512;
