// The scan-result file writer.
#include "engine/resultfile/ResultFileWriter.h"

#include "engine/resultfile/Lzss.h"
#include "engine/RecoverMode.h"
#include "platform/FileOps.h"

#include <cstring>
#include <new>

namespace {

/// Pending bytes go to the file once this many have gathered.
constexpr size_t kWriteChunkBytes = 64 * 1024;

void AppendU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendU64(std::vector<uint8_t>* out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendUnits(std::vector<uint8_t>* out, const CString& text, bool withNul) {
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t ch = text.GetAt(i);
        out->push_back(static_cast<uint8_t>(ch & 0xFF));
        out->push_back(static_cast<uint8_t>(ch >> 8));
    }
    if (withNul) {
        out->push_back(0);
        out->push_back(0);
    }
}

void AppendHeader(std::vector<uint8_t>* out, int mode) {
    out->insert(out->end(), kResultSignature, kResultSignature + kResultSignatureBytes);
    out->push_back(static_cast<uint8_t>('0' + mode));
}

// The number of records the loop will write: the list up to its first null entry.
template <class Item> uint32_t CountWritable(const std::vector<Item>& list) {
    size_t n = 0;
    while (n < list.size() && list[n] && n < UINT32_MAX)
        ++n;
    return static_cast<uint32_t>(n);
}

// The source block of modes 1 to 5; kSaved when the source can be stored.
ESaveResult MakeItemSourceBlock(const tagResultSource& source, const CResultFileKey& key,
                                std::vector<uint8_t>* out) {
    if (source.m_Mode == kRecoverModeLostPartition) {
        // The path field holds one digit; drives above 9 would read back as another drive.
        if (source.m_DiskNumber > kLargestStorableLostDrive)
            return ESaveResult::kDriveNotStorable;
        if (source.m_DiskNumber < 0)
            return ESaveResult::kBadSource;
        if (source.m_Size == kNoDiskSize)
            return ESaveResult::kNoDisk;
        if (!source.m_HasPartition)
            return ESaveResult::kNoPartition;
        if (source.m_Partition.m_DiskNumber != source.m_DiskNumber)
            return ESaveResult::kBadSource;
        AppendUnits(out, MakeDriveDevicePath(source.m_DiskNumber), false);
        AppendU64(out, source.m_Size);
        uint8_t record[kSavedPartitionSize];
        uint8_t block[kSavedPartitionBlockMaxBytes];
        size_t length = 0;
        CLzss coder;
        if (!EncodeSavedPartition(source.m_Partition, record, sizeof(record)) ||
            !coder.Encode(record, sizeof(record), block, sizeof(block), &length))
            return ESaveResult::kBadSource;
        key.Apply(block, length, 0);
        AppendU32(out, static_cast<uint32_t>(length));
        out->insert(out->end(), block, block + length);
        return ESaveResult::kSaved;
    }
    if (!IsDriveLetter(source.m_DriveLetter))
        return ESaveResult::kBadSource;
    AppendUnits(out, MakeVolumeDevicePath(source.m_DriveLetter), true);
    AppendU64(out, source.m_Size);
    return ESaveResult::kSaved;
}

} // namespace

const char16_t* SaveResultMessageKey(ESaveResult result) {
    switch (result) {
    case ESaveResult::kSaved:
        return u"SaveResultOk";
    case ESaveResult::kDriveNotStorable:
    case ESaveResult::kWriteFailed:
        return u"SaveResultInterrupt";
    default:
        return nullptr;
    }
}

bool CResultFileWriter::Put(const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_Pending.insert(m_Pending.end(), bytes, bytes + length);
    return m_Pending.size() < kWriteChunkBytes || Flush();
}

bool CResultFileWriter::Flush() {
    if (m_WriteFailed)
        return false;
    if (!m_Pending.empty() && m_File.Write(m_Pending.data(), static_cast<uint32_t>(m_Pending.size())) != 0)
        m_WriteFailed = true;
    m_Pending.clear();
    return !m_WriteFailed;
}

template <class Item, class EncodeFn>
ESaveResult CResultFileWriter::WriteFile(const CString& path, const std::vector<uint8_t>& head,
                                         const std::vector<Item>& list, size_t recordSize, EncodeFn encode) {
    const uint32_t total = CountWritable(list);
    m_Pending.clear();
    m_WriteFailed = false;
    if (m_File.Create(path) != 0)
        return ESaveResult::kCannotCreate;

    ESaveResult result = ESaveResult::kSaved;
    try {
        CLzss coder;
        std::vector<uint8_t> record(recordSize);
        std::vector<uint8_t> block(WorstBlockBytes(recordSize));
        uint8_t length[4];
        bool ok = Put(head.data(), head.size());
        for (int i = 0; i < 4; ++i)
            length[i] = static_cast<uint8_t>(total >> (8 * i));
        ok = ok && Put(length, 4);
        uint32_t written = 0;
        while (ok && written < total) {
            if (IsStopped()) {
                result = ESaveResult::kStopped;
                break;
            }
            size_t encoded = 0;
            if (!encode(*list[written], record.data(), record.size()) ||
                !coder.Encode(record.data(), record.size(), block.data(), block.size(), &encoded)) {
                result = ESaveResult::kBadSource; // cannot happen: the buffers hold the worst case
                break;
            }
            m_Key.Apply(block.data(), encoded, written);
            for (int i = 0; i < 4; ++i)
                length[i] = static_cast<uint8_t>(encoded >> (8 * i));
            ok = Put(length, 4) && Put(block.data(), encoded);
            if (ok) {
                ++written;
                if (m_Progress)
                    m_Progress(written, total);
            }
        }
        if (!ok || !Flush())
            result = ESaveResult::kWriteFailed;
    } catch (const std::bad_alloc&) {
        result = ESaveResult::kNoMemory;
    }
    // Committing closes (a flush that fails is a failed write too) and only then replaces the target.
    if (result == ESaveResult::kSaved && m_File.Commit() != 0)
        result = ESaveResult::kWriteFailed;
    m_File.Discard();
    m_Pending.clear();
    m_Pending.shrink_to_fit();
    return result;
}

ESaveResult CResultFileWriter::WriteFileItems(const CString& path, const tagResultSource& source,
                                              const std::vector<const CFileItem*>& items) {
    if (source.m_Mode < kRecoverModeDeleted || source.m_Mode > kRecoverModeLostPartition ||
        CountWritable(items) == 0)
        return ESaveResult::kNothingToSave;
    std::vector<uint8_t> head;
    AppendHeader(&head, source.m_Mode);
    const ESaveResult sourceResult = MakeItemSourceBlock(source, m_Key, &head);
    if (sourceResult != ESaveResult::kSaved)
        return sourceResult;
    return WriteFile(path, head, items, kFileItemRecordSize,
                     [](const CFileItem& item, uint8_t* out, size_t size) {
                         tagFileItemRecord record;
                         return item.Save(&record) == 1 && EncodeFileItemRecord(record, out, size);
                     });
}

ESaveResult CResultFileWriter::WriteDeepScanHits(const CString& path, const tagResultSource& source,
                                                 const std::vector<const tagDeepScanHit*>& hits) {
    if (source.m_Mode < kRecoverModeDeleted || source.m_Mode > kRecoverModeDeepScan ||
        CountWritable(hits) == 0)
        return ESaveResult::kNothingToSave;
    CString devicePath;
    if (source.m_SourceKind == kResultSourceVolume && IsDriveLetter(source.m_DriveLetter))
        devicePath = MakeVolumeDevicePath(source.m_DriveLetter);
    else if (source.m_SourceKind == kResultSourceDrive && source.m_DiskNumber >= 0 &&
             source.m_DiskNumber <= kLargestStorableDrive)
        devicePath = MakeDriveDevicePath(source.m_DiskNumber);
    else
        return ESaveResult::kBadSource;
    std::vector<uint8_t> head;
    AppendHeader(&head, kRecoverModeDeepScan);
    AppendU32(&head, source.m_SourceKind);
    AppendUnits(&head, devicePath, true);
    AppendU64(&head, source.m_Size);
    return WriteFile(path, head, hits, kDeepScanHitRecordSize,
                     [](const tagDeepScanHit& hit, uint8_t* out, size_t size) {
                         return EncodeDeepScanHit(hit, out, size);
                     });
}
