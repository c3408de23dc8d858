// The scan-result file reader.
#include "engine/resultfile/ResultFileReader.h"

#include "engine/resultfile/Lzss.h"
#include "engine/RecoverMode.h"
#include "engine/resultfile/ResultFileInput.h"

#include <new>

namespace {

constexpr char16_t kDevicePrefix[] = u"\\\\.\\"; // "\\.\", the start of every device path
constexpr size_t kDevicePrefixUnits = 4;

bool ReadUnits(CResultFileInput& in, size_t count, std::u16string* out) {
    std::u16string units;
    for (size_t i = 0; i < count; ++i) {
        uint16_t unit = 0;
        if (!in.ReadU16(&unit))
            return false;
        units.push_back(static_cast<char16_t>(unit));
    }
    *out = std::move(units);
    return true;
}

// "\\.\X:" followed by its NUL, as 7 units; the letter when the units have that shape.
bool ParseVolumePath(const std::u16string& units, char16_t* letter) {
    if (units.size() != kResultVolumePathUnits || units.compare(0, kDevicePrefixUnits, kDevicePrefix) != 0 ||
        !IsDriveLetter(units[4]) || units[5] != u':' || units[6] != 0)
        return false;
    *letter = units[4];
    return true;
}

// "\\.\PhysicalDrive" and a decimal number of at most maxDigits digits without a leading zero.
bool ParseDrivePath(const std::u16string& path, size_t maxDigits, int* number) {
    if (path.size() <= kDrivePathPrefixUnits || path.size() > kDrivePathPrefixUnits + maxDigits ||
        path.compare(0, kDrivePathPrefixUnits, kDrivePathPrefix) != 0)
        return false;
    int n = 0;
    for (size_t i = kDrivePathPrefixUnits; i < path.size(); ++i) {
        if (path[i] < u'0' || path[i] > u'9')
            return false;
        n = n * 10 + (path[i] - u'0');
    }
    if (path.size() > kDrivePathPrefixUnits + 1 && path[kDrivePathPrefixUnits] == u'0')
        return false;
    *number = n;
    return true;
}

bool IsSectorSize(uint32_t bytes) {
    return bytes >= 512 && bytes <= 4096 && (bytes & (bytes - 1)) == 0;
}

} // namespace

const char16_t* LoadResultMessageKey(ELoadResult result) {
    switch (result) {
    case ELoadResult::kCannotOpen:
    case ELoadResult::kBadMode:
    case ELoadResult::kBadSourceBlock:
        return u"ReadResultDataError";
    case ELoadResult::kSourceNotOpened:
        return u"ErrWhenOpenHistoryObject";
    case ELoadResult::kWrongDisk:
        return u"WrongDisk";
    case ELoadResult::kBadSourceKind:
    case ELoadResult::kBadRecord:
    case ELoadResult::kTruncated:
        return u"WrongDataFile";
    case ELoadResult::kNoMemory:
        return u"NotEnoughMemory";
    case ELoadResult::kLoaded:
    case ELoadResult::kStopped:
        break;
    }
    return nullptr;
}

bool LoadResultClearsResults(ELoadResult result) {
    return result == ELoadResult::kBadRecord || result == ELoadResult::kTruncated;
}

ELoadResult CResultFileReader::ReadFileMode(const CString& path, int* mode) const {
    CResultFileInput in;
    uint8_t header[kResultHeaderBytes];
    if (in.Open(path) != 0 || !in.Read(header, sizeof(header)))
        return ELoadResult::kCannotOpen;
    // The signature is not compared: only the mode digit decides.
    const int digit = header[kResultSignatureBytes] - '0';
    if (digit < kRecoverModeDeleted || digit > kRecoverModeDeepScan)
        return ELoadResult::kBadMode;
    *mode = digit;
    return ELoadResult::kLoaded;
}

ELoadResult CResultFileReader::Read(const CString& path, tagLoadedResult* out) {
    CResultFileInput in;
    if (in.Open(path) != 0)
        return ELoadResult::kCannotOpen;
    return ReadInput(in, out);
}

ELoadResult CResultFileReader::ReadMemory(CByteSpan bytes, tagLoadedResult* out) {
    CResultFileInput in;
    in.OpenMemory(bytes);
    return ReadInput(in, out);
}

ELoadResult CResultFileReader::ReadInput(CResultFileInput& in, tagLoadedResult* out) {
    try {
        uint8_t header[kResultHeaderBytes];
        if (!in.Read(header, sizeof(header)))
            return ELoadResult::kCannotOpen;
        const int mode = header[kResultSignatureBytes] - '0';
        if (mode < kRecoverModeDeleted || mode > kRecoverModeDeepScan)
            return ELoadResult::kBadMode;
        auto loaded = std::make_unique<tagLoadedResult>();
        loaded->m_FileMode = mode;
        loaded->m_RecoverMode = LoadedRecoverMode(mode);
        loaded->m_Source.m_Mode = mode;
        ELoadResult result = ReadSourceBlock(in, loaded.get());
        if (result == ELoadResult::kLoaded)
            result = OpenSource(loaded.get());
        if (result == ELoadResult::kLoaded && mode == kRecoverModeLostPartition)
            result = ReadPartitionBlock(in, loaded.get());
        if (result == ELoadResult::kLoaded)
            result = mode == kRecoverModeDeepScan ? ReadDeepScanHits(in, loaded.get())
                                                  : ReadFileItems(in, loaded.get());
        if (result == ELoadResult::kLoaded)
            *out = std::move(*loaded);
        return result;
    } catch (const std::bad_alloc&) {
        return ELoadResult::kNoMemory;
    }
}

ELoadResult CResultFileReader::ReadSourceBlock(CResultFileInput& in, tagLoadedResult* out) {
    tagResultSource& source = out->m_Source;
    std::u16string units;
    bool pathOk = false;
    if (source.m_Mode == kRecoverModeLostPartition) {
        // 18 units without a terminator: one digit of drive number.
        if (!ReadUnits(in, kResultLostDrivePathUnits, &units))
            return ELoadResult::kBadSourceBlock;
        pathOk = ParseDrivePath(units, 1, &source.m_DiskNumber);
    } else {
        if (source.m_Mode == kRecoverModeDeepScan) {
            if (!in.ReadU32(&source.m_SourceKind))
                return ELoadResult::kBadSourceBlock;
            if (source.m_SourceKind != kResultSourceVolume && source.m_SourceKind != kResultSourceDrive)
                return ELoadResult::kBadSourceKind;
        }
        if (source.m_Mode != kRecoverModeDeepScan || source.m_SourceKind == kResultSourceVolume) {
            if (!ReadUnits(in, kResultVolumePathUnits, &units))
                return ELoadResult::kBadSourceBlock;
            pathOk = ParseVolumePath(units, &source.m_DriveLetter);
        } else {
            // The drive path runs to its terminator, which must come within the longest path.
            for (size_t i = 0; i < kResultDrivePathMaxUnits; ++i) {
                uint16_t unit = 0;
                if (!in.ReadU16(&unit))
                    return ELoadResult::kBadSourceBlock;
                if (unit == 0) {
                    pathOk = ParseDrivePath(units, 2, &source.m_DiskNumber);
                    break;
                }
                units.push_back(static_cast<char16_t>(unit));
            }
        }
    }
    // A path of any other shape is never opened: the file decides only which device is read.
    if (!pathOk)
        return ELoadResult::kSourceNotOpened;
    if (!in.ReadU64(&source.m_Size))
        return ELoadResult::kBadSourceBlock;
    return ELoadResult::kLoaded;
}

ELoadResult CResultFileReader::OpenSource(tagLoadedResult* out) {
    out->m_SourcePath = GetResultSourcePath(out->m_Source);
    if (out->m_SourceHandle.Open(out->m_SourcePath) != 0)
        return ELoadResult::kSourceNotOpened;
    uint64_t size = 0;
    if (out->m_SourceHandle.GetSize(&size) != 0 || size != out->m_Source.m_Size)
        return ELoadResult::kWrongDisk;
    return ELoadResult::kLoaded;
}

ELoadResult CResultFileReader::ReadPartitionBlock(CResultFileInput& in, tagLoadedResult* out) {
    uint32_t length = 0;
    if (!in.ReadU32(&length))
        return ELoadResult::kTruncated;
    if (length == 0 || length > kSavedPartitionBlockMaxBytes)
        return ELoadResult::kWrongDisk;
    uint8_t block[kSavedPartitionBlockMaxBytes];
    uint8_t record[kSavedPartitionSize];
    if (!in.Read(block, length))
        return ELoadResult::kTruncated;
    m_Key.Apply(block, length, 0);
    CLzss coder;
    size_t decoded = 0;
    tagSavedPartition partition;
    if (!coder.Decode(block, length, record, sizeof(record), &decoded) || decoded != sizeof(record) ||
        !DecodeSavedPartition(CByteSpan(record, sizeof(record)), &partition))
        return ELoadResult::kWrongDisk;
    // The partition must lie on the drive that was opened and checked, in sectors the scanner can use.
    const uint64_t diskSectors =
        IsSectorSize(partition.m_BytesPerSector) ? out->m_Source.m_Size / partition.m_BytesPerSector : 0;
    if (partition.m_DiskNumber != out->m_Source.m_DiskNumber || partition.m_StartSector >= diskSectors)
        return ELoadResult::kWrongDisk;
    out->m_Source.m_Partition = std::move(partition);
    out->m_Source.m_HasPartition = true;
    return ELoadResult::kLoaded;
}

template <class OnRecord>
ELoadResult CResultFileReader::ReadBlocks(CResultFileInput& in, size_t recordSize, tagLoadedResult* out,
                                          OnRecord onRecord) {
    uint32_t count = 0;
    if (!in.ReadU32(&count))
        return ELoadResult::kTruncated;
    out->m_StoredCount = count;
    const size_t maxBlock = WorstBlockBytes(recordSize);
    std::vector<uint8_t> block(maxBlock);
    std::vector<uint8_t> record(recordSize);
    CLzss coder;
    for (uint32_t i = 0; i < count; ++i) {
        if (IsStopped())
            return ELoadResult::kStopped;
        if (m_Progress)
            m_Progress(i, count);
        uint32_t length = 0;
        if (!in.ReadU32(&length))
            return ELoadResult::kTruncated;
        if (length == 0 || length > maxBlock) {
            // No record encodes to this length: pass over it unread.
            if (!in.Skip(length))
                return ELoadResult::kTruncated;
            ++out->m_SkippedBlocks;
            continue;
        }
        if (!in.Read(block.data(), length))
            return ELoadResult::kTruncated;
        m_Key.Apply(block.data(), length, i);
        size_t decoded = 0;
        if (!coder.Decode(block.data(), length, record.data(), record.size(), &decoded) ||
            decoded != recordSize) {
            ++out->m_SkippedBlocks;
            continue;
        }
        const ELoadResult result = onRecord(CByteSpan(record.data(), record.size()));
        if (result != ELoadResult::kLoaded)
            return result;
    }
    return ELoadResult::kLoaded;
}

ELoadResult CResultFileReader::ReadFileItems(CResultFileInput& in, tagLoadedResult* out) {
    return ReadBlocks(in, kFileItemRecordSize, out, [out](CByteSpan bytes) {
        tagFileItemRecord record;
        // A text without its terminator, or a contiguity flag other than 0 and 1, is no saved item.
        if (!DecodeFileItemRecord(bytes, &record) || record.m_Contiguous > 1)
            return ELoadResult::kBadRecord;
        out->m_FoundFiles.push_back(CFileItem::FromRecord(record));
        return ELoadResult::kLoaded;
    });
}

ELoadResult CResultFileReader::ReadDeepScanHits(CResultFileInput& in, tagLoadedResult* out) {
    const int64_t sourceSize = static_cast<int64_t>(out->m_Source.m_Size & INT64_MAX);
    return ReadBlocks(in, kDeepScanHitRecordSize, out, [out, sourceSize](CByteSpan bytes) {
        auto hit = std::make_unique<tagDeepScanHit>();
        if (!DecodeDeepScanHit(bytes, hit.get()))
            return ELoadResult::kBadRecord;
        // Every kept hit has a status and a size, and starts on the source it was found on.
        if (hit->m_Status == 0 || hit->m_Size <= 0 || hit->m_WindowBase < 0 || hit->m_Offset < 0 ||
            hit->m_WindowBase > sourceSize || hit->m_Offset > sourceSize - hit->m_WindowBase)
            return ELoadResult::kBadRecord;
        out->m_DeepHits.push_back(std::move(hit));
        return ELoadResult::kLoaded;
    });
}
