// CRecoverFileNTFS: the NTFS recoverer.
#include "engine/recovery/RecoverFileNTFS.h"

#include "app/MessageKeys.h"
#include "app/Trace.h"
#include "engine/recovery/RecoverMemory.h"
#include "engine/RecoverMode.h"
#include "fs/ntfs/AttrBase.h"
#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/LostNTFSVolume.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSVolume.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether the volume still answers a read of its first sector: a read of a file's bytes that fails
// while this one succeeds failed for that file alone (a bad stretch, runs past the device's end);
// when this fails too, the source has gone.
bool VolumeAnswers(CNTFSVolume& volume) {
    uint8_t sector[512];
    uint32_t got = 0;
    return volume.ReadVolume(0, sector, sizeof(sector), &got) && got == sizeof(sector);
}

// Copies size bytes of a stream in chunks. A chunk that cannot be read whole fails the copy: the
// file is not written with holes in it.
ECopy CopyStream(CNTFSVolume& volume, CAttrBase* data, uint64_t size, IRecoverSink& sink, CRecoverFile* progress,
                 const std::atomic<int>* stopFlag) {
    std::vector<uint8_t> buffer(kRecoverChunkBytes);
    if (progress)
        progress->PostProgress(0, size);
    for (uint64_t offset = 0; offset < size; offset += kRecoverChunkBytes) {
        if (stopFlag && stopFlag->load() != 0)
            return ECopy::kStopped;
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(kRecoverChunkBytes, size - offset));
        uint32_t got = 0;
        if (!data->ReadData(offset, buffer.data(), want, &got) || got != want)
            return VolumeAnswers(volume) ? ECopy::kReadFailed : ECopy::kSourceGone;
        if (!sink.Write(buffer.data(), want))
            return ECopy::kSinkFailed;
        if (progress)
            progress->PostProgress(offset + want, size); // after the chunk, so that the last one shows full
    }
    return ECopy::kDone;
}

// The bytes of a stream worth copying: its size as the record gives it, cut to what its runs map
// and to the volume (a damaged size would otherwise fill the destination with zeros). *cut tells
// whether the size was cut.
uint64_t CopyableSize(const CAttrBase& data, bool* cut) { return GetBoundedDataSize(data, cut); }

} // namespace

bool CRecoverFileNTFS::ReadRawRecord(CNTFSVolume* volume, uint64_t number, std::vector<uint8_t>* out) {
    const uint32_t size = volume->GetFileRecordSize();
    if (size == 0 || number > (UINT64_MAX - volume->GetMftOffset()) / size)
        return false;
    std::vector<uint8_t> bytes(size);
    uint32_t got = 0;
    if (!volume->ReadVolume(volume->GetMftOffset() + uint64_t{size} * number, bytes.data(), size, &got) || got != size)
        return false;
    *out = std::move(bytes);
    return true;
}

CNTFSVolume* CRecoverFileNTFS::OpenVolume(const tagScanVolume* volume, const tagLostPartitionVolume* lost, int mode) {
    return m_Volume.Get(
        volume, lost, mode, [](char16_t letter) { return std::make_unique<CNTFSVolume>(letter); },
        [](int drive, uint64_t offset) { return std::make_unique<CLostNTFSVolume>(drive, offset); });
}

CRecoverFileNTFS::CRecoverFileNTFS(IScanOwner* progress) : CRecoverFile(progress) {}

CRecoverFileNTFS::~CRecoverFileNTFS() = default;

bool CRecoverFileNTFS::ParseRecord(CFileRecord* record, uint64_t number, int mode) {
    if (mode == kRecoverModeFormatted) {
        std::vector<uint8_t> raw;
        return ReadRawRecord(record->GetVolume(), number, &raw) &&
               record->ParseRecordFromBuffer(number, CByteSpan(raw.data(), raw.size()));
    }
    return record->ParseFileRecord(number);
}

ERecoverResult CRecoverFileNTFS::Recover(const tagScanVolume* volume, const tagLostPartitionVolume* lost,
                                         const CFileItem* item, int mode, const CString& destination,
                                         const std::atomic<int>* stopFlag, bool destinationIsFile) {
    m_OutputError = 0;
    if (!item)
        return ERecoverResult::kFailed;
    CNTFSVolume* ntfs = OpenVolume(volume, lost, mode);
    if (!ntfs)
        return ERecoverResult::kFailed;
    if (!ntfs->IsVersion3()) {
        ReportVolumeError();
        return ERecoverResult::kFailed;
    }
    CFileRecord record(ntfs);
    record.SetAttrMask(kMaskData);
    if (!ParseRecord(&record, item->GetReference(), mode)) {
        if (!VolumeAnswers(*ntfs)) {
            ReportVolumeError(); // the source has gone since the volume was opened
            return ERecoverResult::kFailed;
        }
        if (destinationIsFile)
            ShowInfo(g_MessageKeyTable.FileRecordParseErr);
        return ERecoverResult::kFailed;
    }
    if (!record.ParseAttrs()) {
        if (destinationIsFile) {
            if (record.IsCompressed())
                ShowInfo(g_MessageKeyTable.NotSupportCompressed);
            else if (record.IsEncrypted())
                ShowInfo(g_MessageKeyTable.NotSupportEncrypted);
            else
                ShowInfo(g_MessageKeyTable.FileRecordParseErr);
        }
        return ERecoverResult::kFailed;
    }
    // Looked for before the output exists, so that a record without data leaves no empty file.
    CAttrBase* data = record.FindStream(nullptr);
    if (!data)
        return ERecoverResult::kFailed;
    bool cut = false;
    const uint64_t size = CopyableSize(*data, &cut);

    return WriteOutput(*item, destination, destinationIsFile, [&](IRecoverSink& output) {
        const ECopy copy = CopyStream(*ntfs, data, size, output, this, stopFlag);
        return copy == ECopy::kDone && cut ? ECopy::kIncomplete : copy;
    });
}

bool CRecoverFileNTFS::Preview(const tagScanVolume* volume, const tagLostPartitionVolume* lost, const CFileItem* item,
                               uint64_t length, int mode, std::vector<uint8_t>* out) {
    if (!item)
        return false;
    CNTFSVolume* ntfs = OpenVolume(volume, lost, mode);
    if (!ntfs)
        return false;
    if (mode == kRecoverModeLostPartition && !ntfs->IsVersion3())
        return false;
    CFileRecord record(ntfs);
    TraceDebug(u"[Preview] start ref=%d.\n", static_cast<int32_t>(item->GetReference()));
    record.SetAttrMask(kMaskData);
    if (!ParseRecord(&record, item->GetReference(), mode)) {
        TraceDebug(u"[Preview] ParseFileRecord fail.\n");
        return false;
    }
    if (!record.ParseAttrs()) {
        TraceDebug(u"[Preview] ParseAttrs fail.\n");
        return false;
    }
    CAttrBase* data = record.FindStream(nullptr);
    if (!data)
        return false;
    bool cut = false;
    const uint64_t size = CopyableSize(*data, &cut);
    if (length != 0) {
        // One read of the first bytes; a failed read still gives a (empty) preview.
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>({length, size, kMaxPreviewBytes}));
        std::vector<uint8_t> bytes(want);
        uint32_t got = 0;
        if (want == 0 || !data->ReadData(0, bytes.data(), want, &got))
            got = 0;
        bytes.resize(std::min(got, want));
        *out = std::move(bytes);
        return true;
    }
    if (size > kMaxPreviewBytes)
        return false;
    CRecoverMemory memory(size);
    memory.Bytes().reserve(static_cast<size_t>(size));
    if (CopyStream(*ntfs, data, size, memory, nullptr, nullptr) != ECopy::kDone)
        return false;
    *out = std::move(memory.Bytes());
    return true;
}
