// NTFSScanFormatted: what a quick-formatted NTFS volume held, read from the old MFT records that
// still follow the new MFT on the disk.
#include "engine/scan/NTFSScan.h"

#include "app/MessageKeys.h"
#include "engine/FileItem.h"
#include "engine/recovery/RecoverFileNTFS.h"
#include "engine/scan/ScanContext.h"
#include "fs/ntfs/AttrBase.h"
#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSVolume.h"

#include <new>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kFileSignature = 0x454C4946; // "FILE"
// Records never used before the format carry no signature: a tool that leaves the first user records
// free leaves such a gap between the new MFT's records and the old files. A gap of this many records
// ends the old MFT.
constexpr uint64_t kMaxUnsignedRun = 256;
// A rebuilt folder path stops growing here; deeper chains are cut, as no output path could hold them.
constexpr int kMaxFolderChars = 32767;

bool BeginsWithFileSignature(const std::vector<uint8_t>& raw) {
    uint32_t signature = 0;
    return CByteSpan(raw.data(), raw.size()).U32(0, &signature) && signature == kFileSignature;
}

// Reads record n raw and parses it with the mask; false when it cannot be read or parsed.
bool ParseRawRecord(CNTFSVolume& volume, CFileRecord& record, uint64_t n, uint32_t mask, std::vector<uint8_t>* raw) {
    if (!CRecoverFileNTFS::ReadRawRecord(&volume, n, raw) || !BeginsWithFileSignature(*raw))
        return false;
    record.SetAttrMask(mask);
    return record.ParseRecordFromBuffer(n, CByteSpan(raw->data(), raw->size())) && record.ParseAttrs();
}

// Rebuilds the folders above an old file from the old records its parent references name. Records
// inside the new MFT were overwritten by the format, so the climb ends there, at the root, at a
// reference met before (a loop on disk) or at a record that is not a live old directory.
bool RebuildFolders(CScanContext& scan, CNTFSVolume& volume, uint64_t firstParent, uint64_t newCount,
                    CString* relative) {
    std::set<uint64_t> visited;
    CFileRecord parent(&volume);
    std::vector<uint8_t> raw;
    uint64_t p = firstParent;
    for (;;) {
        scan.PostProgress(static_cast<int32_t>(scan.GetFoundCount() % kScanProgressScale), kScanProgressScale,
                          scan.FormatScanningText(scan.GetExaminedCount()), true, true);
        if (!scan.WaitToContinue())
            return false;
        if (!visited.insert(p).second || p == kRecordRoot || p == kNoReference || p < newCount)
            return true;
        if (!ParseRawRecord(volume, parent, p, kMaskFileName, &raw) || !parent.IsDirectory() || parent.IsDeleted())
            return true;
        char16_t name[kPathComponentChars + 1];
        const int length = parent.GetFileName(name, kPathComponentChars + 1);
        if (length <= 0 || relative->GetLength() + length + 1 > kMaxFolderChars)
            return true;
        *relative = CString(name, static_cast<size_t>(length)) + u"\\" + *relative;
        p = parent.GetParentRef();
    }
}

// Handles one old record; 1 when it produced a file, 0 otherwise, -1 when the scan was stopped.
int ParseFormattedRecord(CScanContext& scan, CNTFSVolume& volume, CFileRecord& record, uint64_t n,
                         const std::vector<uint8_t>& raw, uint64_t newCount, const CString& root) {
    record.SetAttrMask(kMaskNameAndData);
    if (!record.ParseRecordFromBuffer(n, CByteSpan(raw.data(), raw.size())) || !record.ParseAttrs())
        return 0;
    scan.AddExamined();
    // The format left the old files as they were: those in use then are the ones to list.
    if (record.IsDirectory() || record.IsDeleted())
        return 0;
    char16_t name[kPathComponentChars + 1];
    const int length = record.GetFileName(name, kPathComponentChars + 1);
    if (length <= 0)
        return 0;
    const CString fileName(name, static_cast<size_t>(length));
    const uint64_t parentRef = record.GetParentRef();
    uint64_t written = 0;
    record.GetFileTime(&written, nullptr, nullptr);
    const CString timeText = FormatFileTimeText(written);
    CAttrBase* data = record.FindStream(nullptr);
    const uint64_t size = data ? data->GetDataSize(nullptr) : 0;
    if (size == 0)
        return 0;
    const uint64_t bound = GetBoundedDataSize(*data, nullptr);

    CString relative;
    if (!RebuildFolders(scan, volume, parentRef, newCount, &relative))
        return -1;
    std::unique_ptr<CFileItem> item(new (std::nothrow) CFileItem(fileName, root + relative, timeText, size, n));
    if (!item)
        return 0;
    item->BoundSize(bound);
    item->SetPercent(-1);
    scan.AddFoundFile(std::move(item));
    return 1;
}

} // namespace

void NTFSScanFormatted(CScanContext& scan) {
    scan.SetExaminedCount(0);
    scan.SetFoundCount(0);
    const tagScanVolume* scanned = scan.GetVolume();
    if (!scanned || scanned->m_RootPath.IsEmpty())
        return;
    const CString root = scanned->m_RootPath.Left(3);
    CNTFSVolume volume(root.GetString()[0]);
    if (!volume.IsVersion3()) {
        scan.PostProgress(0, 0, CString(), false, false);
        scan.RequestMessageBox(DecodeMessageKey(g_MessageKeyTable.NTFSInvalid));
        return;
    }
    const uint64_t newCount = volume.GetRecordCount();
    CFileRecord record(&volume);
    std::vector<uint8_t> raw;
    // The old MFT usually goes on right after the new one's records. It ends where a read fails
    // (past the volume's end, so the walk is bounded) or at a long run of records that are not file
    // records; a short run of never-used records is passed over.
    uint64_t unsignedRun = 0;
    for (uint64_t n = newCount; n != kNoReference && !scan.IsStopped(); ++n) {
        if (!CRecoverFileNTFS::ReadRawRecord(&volume, n, &raw))
            break;
        if (!BeginsWithFileSignature(raw)) {
            if (++unsignedRun >= kMaxUnsignedRun)
                break;
            continue;
        }
        unsignedRun = 0;
        if (!scan.WaitToContinue())
            break;
        if (ParseFormattedRecord(scan, volume, record, n, raw, newCount, root) < 0)
            break;
    }
}
