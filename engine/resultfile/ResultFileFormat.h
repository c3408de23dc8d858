// The layout of scan-result files ("*.srf"): header, source blocks, record blocks, and the source record.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"
#include "engine/resultfile/SavedPartition.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>

// A file is: the 8 signature bytes and the mode digit; the source block of the mode; a u32 count N;
// N record blocks, each a u32 length L and L bytes, the record compressed and then scrambled with
// the key byte of the block's index (CResultFileKey). All numbers are little-endian.
//
// Source blocks:
//   modes 1 to 4 (a volume): "\\.\X:" as 7 UTF-16LE units with its NUL (14 bytes), u64 length.
//   mode 5 (a lost partition): "\\.\PhysicalDriveN" as 18 units without NUL (36 bytes; drives 0 to
//     9 only), u64 disk size, u32 L and L bytes: the tagSavedPartition compressed and scrambled with
//     the key byte of index 0.
//   mode 6 (deep scan): u32 source kind (1 volume, 2 physical drive), the device path in UTF-16LE
//     with its NUL (14 bytes for a volume, 38 or 40 for a drive), u64 length.

/// The first eight bytes of every file; readers do not compare them.
constexpr char kResultSignature[] = "yoq00000";
constexpr size_t kResultSignatureBytes = 8;
/// The signature and the mode digit ("1" to "6").
constexpr size_t kResultHeaderBytes = 9;
/// "\\.\X:" and its NUL.
constexpr size_t kResultVolumePathUnits = 7;
/// "\\.\PhysicalDriveN" of mode 5, stored without a NUL.
constexpr size_t kResultLostDrivePathUnits = 18;
/// The longest drive path of mode 6: "\\.\PhysicalDriveNN" and its NUL.
constexpr size_t kResultDrivePathMaxUnits = 20;
/// "\\.\PhysicalDrive": the part of a drive path before its number.
constexpr char16_t kDrivePathPrefix[] = u"\\\\.\\PhysicalDrive";
constexpr size_t kDrivePathPrefixUnits = 17;
static_assert(sizeof(kDrivePathPrefix) / sizeof(char16_t) - 1 == kDrivePathPrefixUnits, "drive path prefix");

/// Mode 5 stores one digit of drive number; mode 6 stores up to two.
constexpr int kLargestStorableLostDrive = 9;
constexpr int kLargestStorableDrive = 99;

/// Deep-scan source kinds as the file stores them.
constexpr uint32_t kResultSourceVolume = 1;
constexpr uint32_t kResultSourceDrive = 2;

/// The longest block a record of length bytes can give: every item of the encoding a literal, one
/// flag byte per eight of them (CLzss::MaxEncodedSize). A block length outside 1 to this bound cannot
/// hold the record, and is skipped without being read into memory.
constexpr size_t WorstBlockBytes(size_t length) {
    return length + (length + 7) / 8;
}
constexpr size_t kFileItemBlockMaxBytes = WorstBlockBytes(kFileItemRecordSize);
constexpr size_t kDeepScanHitBlockMaxBytes = WorstBlockBytes(kDeepScanHitRecordSize);
constexpr size_t kSavedPartitionBlockMaxBytes = WorstBlockBytes(kSavedPartitionSize);
static_assert(kSavedPartitionBlockMaxBytes == 1220, "the worst case of the partition block");

/// The disk size the lost-partition scanner gives when it has no disk.
constexpr uint64_t kNoDiskSize = UINT64_MAX;

/// The source a scan-result file names: what the saver is told and what the loader found.
struct tagResultSource {
    int m_Mode = 0;                              ///< the recovery mode of the results, 1 to 6
    char16_t m_DriveLetter = 0;                  ///< modes 1 to 4, and mode 6 from a volume
    uint32_t m_SourceKind = kResultSourceVolume; ///< mode 6: kResultSourceVolume or kResultSourceDrive
    int m_DiskNumber = 0;                        ///< mode 5, and mode 6 from a physical drive
    /// The source's length in bytes as MeasureSourceSize gives it: the loader compares it with the
    /// same measure of the source it opens. Mode 5: kNoDiskSize when there is no disk.
    uint64_t m_Size = 0;
    bool m_HasPartition = false;   ///< mode 5: whether there is a current partition
    tagSavedPartition m_Partition; ///< mode 5: the current partition
};

/// Whether ch is an ASCII letter, the only drive letters a volume path can hold.
bool IsDriveLetter(char16_t ch);
/// "\\.\X:" of a drive letter.
CString MakeVolumeDevicePath(char16_t letter);
/// "\\.\PhysicalDriveN" of a drive number.
CString MakeDriveDevicePath(int number);
/// The device path the source names: the volume for modes 1 to 4 and mode 6 from a volume, the
/// physical drive otherwise.
CString GetResultSourcePath(const tagResultSource& source);
/// Opens the device read-only and measures its length, the measure both the saver's caller and the
/// loader use; returns a Win32 error code.
[[nodiscard]] uint32_t MeasureSourceSize(const CString& devicePath, uint64_t* size);
/// The recovery mode a loaded file puts the program in: modes 1, 2, 4, 5 and 6 stay as they were
/// saved (the recoverers of mode 2 read differently from mode 1's), mode 3 becomes mode 1.
int LoadedRecoverMode(int fileMode);
