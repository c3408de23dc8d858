// NTFSScanDirectories: deleted files of a mounted NTFS volume, found in its MFT.
#include "engine/NTFSScan.h"

#include "app/AppGlobals.h"
#include "app/LangTextCache.h"
#include "app/MessageKeys.h"
#include "app/Trace.h"
#include "engine/FileItem.h"
#include "engine/ScanContext.h"
#include "fs/AttrBase.h"
#include "fs/FileRecord.h"
#include "fs/IndexEntry.h"
#include "fs/MftRecordStream.h"
#include "fs/NTFSConstants.h"
#include "fs/NTFSFreePercent.h"
#include "fs/NTFSVolume.h"
#include "platform/ChangeJournal.h"
#include "platform/Format.h"
#include "platform/Thread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kProgressEvery = 100;
// The MFT is read in pieces of this size; the deleted files of a piece are parsed side by side.
constexpr uint32_t kPieceBytes = 4u << 20;
constexpr unsigned kMaxParseHelpers = 3;
// A rebuilt folder path stops growing here; deeper chains are cut, as no output path could hold them.
constexpr int kMaxFolderChars = 32767;

// Progress numbers are 32-bit; a larger walk reports on a scaled count.
int32_t ScaleCount(uint64_t value, uint64_t total) {
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (total <= kLimit)
        return static_cast<int32_t>(value);
    return static_cast<int32_t>(static_cast<double>(value) / static_cast<double>(total) * kScanProgressScale);
}

// What the walk knows of one file before its folder chain is followed (the chain reuses the record).
struct tagCandidate {
    CString name;
    uint64_t size = 0;
    int percent = 0;
    CString timeText;
    uint64_t parent = kNoReference;
};

enum class EChain : uint8_t { kRoot, kBroken, kStopped };

// Follows the parent references from the record now parsed up to the root. relative receives the
// folders rebuilt (each followed by a backslash); passedStart whether the start folder was met.
EChain WalkParents(CScanContext& scan, CFileRecord& record, uint64_t firstParent, uint64_t recordCount,
                   uint64_t startRecord, CString* relative, bool* passedStart) {
    std::set<uint64_t> visited;
    uint64_t p = firstParent;
    record.SetAttrMask(kMaskFileName);
    for (;;) {
        if (scan.IsStopped())
            return EChain::kStopped;
        if (!visited.insert(p).second)
            return EChain::kBroken; // the references loop
        if (startRecord != kNoReference && p == startRecord)
            *passedStart = true;
        if (p == kRecordRoot)
            return EChain::kRoot;
        if (p == kNoReference || p >= recordCount)
            return EChain::kBroken;
        if (!record.ParseFileRecord(p) || !record.ParseAttrs() || !record.IsDirectory())
            return EChain::kBroken;
        char16_t name[kPathComponentChars + 1];
        const int length = record.GetFileName(name, kPathComponentChars + 1);
        if (length <= 0)
            return EChain::kBroken;
        if (relative->GetLength() + length + 1 > kMaxFolderChars)
            return EChain::kBroken;
        *relative = CString(name, static_cast<size_t>(length)) + u"\\" + *relative;
        p = record.GetParentRef();
    }
}

// The folders of a deleted file's parent, remembered per parent record: most deleted files share
// a few folders, whose records and chains are then read once. Only chains that reach the root are
// kept (a loop or a break depends on where the walk began); the cache is emptied when it grows
// past its bounds, so its memory does not follow the MFT's size.
class CFolderPathCache {
public:
    CFolderPathCache(uint64_t recordCount, uint64_t startRecord)
        : m_RecordCount(recordCount), m_StartRecord(startRecord) {}

    // As WalkParents from firstParent.
    EChain Walk(CScanContext& scan, CFileRecord& record, uint64_t firstParent, CString* relative, bool* passedStart) {
        const auto hit = m_Paths.find(firstParent);
        if (hit != m_Paths.end()) {
            *relative = hit->second.m_Relative;
            *passedStart = hit->second.m_PassedStart;
            return EChain::kRoot;
        }
        CString walked;
        bool passed = false;
        const EChain chain = WalkParents(scan, record, firstParent, m_RecordCount, m_StartRecord, &walked, &passed);
        if (chain == EChain::kRoot) {
            if (m_Paths.size() >= kMaxEntries || m_Chars > kMaxChars) {
                m_Paths.clear();
                m_Chars = 0;
            }
            m_Chars += static_cast<size_t>(walked.GetLength());
            m_Paths.emplace(firstParent, tagFolderPath{walked, passed});
        }
        *relative = walked;
        *passedStart = passed;
        return chain;
    }

private:
    struct tagFolderPath {
        CString m_Relative;
        bool m_PassedStart = false;
    };
    static constexpr size_t kMaxEntries = 65536;
    static constexpr size_t kMaxChars = 4u << 20;

    uint64_t m_RecordCount;
    uint64_t m_StartRecord;
    std::unordered_map<uint64_t, tagFolderPath> m_Paths;
    size_t m_Chars = 0;
};

// Reads one deleted file's record; false when the record is not one to list.
// raw: the record's bytes when the caller has them (fixed up in place), else null (read here).
bool ReadCandidate(CNTFSVolume& volume, CFileRecord& record, uint64_t n, uint8_t* raw, size_t rawSize,
                   uint64_t startRecord, bool subfolders, tagCandidate* out) {
    record.SetAttrMask(kMaskNameAndData);
    const bool parsed = raw ? record.ParseRecordInPlace(n, raw, rawSize) : record.ParseFileRecord(n);
    if (!parsed || !record.ParseAttrs() || !record.IsDeleted() || record.IsDirectory())
        return false;
    const uint64_t parent = record.GetParentRef();
    if (!subfolders && startRecord != kNoReference && parent != startRecord)
        return false;
    char16_t name[kPathComponentChars + 1];
    const int length = record.GetFileName(name, kPathComponentChars + 1);
    if (length <= 0)
        return false;
    CAttrBase* data = record.FindStream(nullptr);
    if (!data)
        return false;
    out->name = CString(name, static_cast<size_t>(length));
    out->size = data->GetDataSize(nullptr);
    out->percent = CalcFileFreePercent(&volume, data);
    uint64_t written = 0;
    record.GetFileTime(&written, nullptr, nullptr);
    out->timeText = FormatFileTimeText(written);
    out->parent = parent;
    return true;
}

// The candidates of one piece of the MFT, parsed side by side before the walk takes them in order.
// Parsing reads through a volume and a record, neither of which may be shared between threads, so
// each helper thread has a volume of its own over the same drive.
class CCandidateParser {
public:
    struct tagSlot {
        uint64_t m_Record = 0;
        uint8_t* m_Raw = nullptr;
        size_t m_Size = 0;
        bool m_Listed = false; ///< ReadCandidate accepted it
        tagCandidate m_File;
    };

    CCandidateParser(char16_t letter, unsigned helpers) {
        for (unsigned i = 0; i < helpers; ++i) {
            auto helper = std::make_unique<tagHelper>();
            helper->m_Volume = std::make_unique<CNTFSVolume>(letter);
            if (!helper->m_Volume->IsVersion3())
                break;
            helper->m_Record = std::make_unique<CFileRecord>(helper->m_Volume.get());
            tagHelper* raw = helper.get();
            // The helpers wait for pieces from the start, so a piece does not wait for threads to start.
            if (!helper->m_Thread.Start([this, raw] { Serve(*raw); }))
                break;
            m_Helpers.push_back(std::move(helper));
        }
    }

    ~CCandidateParser() {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Quit = true;
        }
        m_Posted.notify_all();
        for (auto& helper : m_Helpers)
            (void)helper->m_Thread.Wait(-1);
    }

    CCandidateParser(const CCandidateParser&) = delete;
    CCandidateParser& operator=(const CCandidateParser&) = delete;

    void Parse(std::vector<tagSlot>* slots, CNTFSVolume& volume, CFileRecord& record, uint64_t startRecord,
               bool subfolders, const CScanContext& scan) {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Slots = slots;
            m_StartRecord = startRecord;
            m_Subfolders = subfolders;
            m_Scan = &scan;
            m_Next.store(0);
            m_Busy = m_Helpers.size();
            ++m_Generation;
        }
        m_Posted.notify_all();
        Work(volume, record);
        std::unique_lock<std::mutex> hold(m_Lock);
        m_Finished.wait(hold, [this] { return m_Busy == 0; });
        m_Slots = nullptr;
    }

private:
    struct tagHelper {
        std::unique_ptr<CNTFSVolume> m_Volume;
        std::unique_ptr<CFileRecord> m_Record;
        CThread m_Thread;
    };
    static constexpr size_t kBatch = 16;

    // Takes batches of the posted piece's slots until none is left.
    void Work(CNTFSVolume& volume, CFileRecord& record) {
        std::vector<tagSlot>& slots = *m_Slots;
        for (;;) {
            const size_t first = m_Next.fetch_add(kBatch);
            if (first >= slots.size() || m_Scan->IsStopped())
                return;
            const size_t last = std::min(first + kBatch, slots.size());
            for (size_t i = first; i < last; ++i) {
                tagSlot& slot = slots[i];
                slot.m_Listed = ReadCandidate(volume, record, slot.m_Record, slot.m_Raw, slot.m_Size, m_StartRecord,
                                              m_Subfolders, &slot.m_File);
            }
        }
    }

    // A helper's loop: every posted piece once, until the parser goes.
    void Serve(tagHelper& helper) {
        uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> hold(m_Lock);
                m_Posted.wait(hold, [this, seen] { return m_Quit || m_Generation != seen; });
                if (m_Quit)
                    return;
                seen = m_Generation;
            }
            Work(*helper.m_Volume, *helper.m_Record);
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                --m_Busy;
            }
            m_Finished.notify_all();
        }
    }

    std::vector<std::unique_ptr<tagHelper>> m_Helpers;
    std::mutex m_Lock;
    std::condition_variable m_Posted;
    std::condition_variable m_Finished;
    uint64_t m_Generation = 0;
    size_t m_Busy = 0;
    bool m_Quit = false;
    std::vector<tagSlot>* m_Slots = nullptr;
    std::atomic<size_t> m_Next{0};
    uint64_t m_StartRecord = kNoReference;
    bool m_Subfolders = true;
    const CScanContext* m_Scan = nullptr;
};

} // namespace

CString FormatFileTimeText(uint64_t fileTime) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    // Calendar times end where the system's conversion ends: values with the top bit set fail.
    if ((fileTime >> 63) == 0) {
        const int64_t seconds = static_cast<int64_t>(fileTime / 10000000ull);
        int64_t days = seconds / 86400;
        const int64_t rest = seconds % 86400;
        hour = static_cast<int>(rest / 3600);
        minute = static_cast<int>((rest / 60) % 60);
        // Days since 1601-01-01 to a civil date (proleptic Gregorian), counted from 0000-03-01.
        days += 584694; // 1601-01-01 is day 584694 after 0000-03-01
        const int64_t era = days / 146097;
        const int64_t doe = days - era * 146097;
        const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const int64_t mp = (5 * doy + 2) / 153;
        day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
        month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
        year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    }
    // "%04d-%02d-%02d  %02d:%02d" by hand: this runs once per file the walks list.
    char16_t text[24];
    size_t at = 0;
    const auto put = [&text, &at](int value, int width) {
        char16_t digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (; count < width; --width)
            text[at++] = u'0';
        while (count > 0)
            text[at++] = digits[--count];
    };
    put(year, 4);
    text[at++] = u'-';
    put(month, 2);
    text[at++] = u'-';
    put(day, 2);
    text[at++] = u' ';
    text[at++] = u' ';
    put(hour, 2);
    text[at++] = u':';
    put(minute, 2);
    return CString(text, at);
}

int ReadPathComponent(const char16_t** cursor, char16_t* name) {
    const char16_t* p = *cursor;
    int copied = 0;
    while (*p && copied < kPathComponentChars) {
        if (copied > 0 && (*p == u'\\' || *p == u'"'))
            break;
        name[copied++] = *p++;
    }
    name[copied] = 0;
    while (*p == u'\\' || *p == u'"')
        ++p;
    *cursor = p;
    return copied;
}

uint64_t NTFSFindDirectory(CNTFSVolume* volume, const CString& path) {
    if (!volume || path.GetLength() < 3)
        return kNoReference;
    CFileRecord record(volume);
    record.SetAttrMask(kMaskIndex);
    if (!record.ParseFileRecord(kRecordRoot)) {
        TraceDebug(u"[Quelvar] Cannot read root directory of volume %c\n", path.GetString()[0]);
        return kNoReference;
    }
    if (!record.ParseAttrs()) {
        TraceDebug(u"[Quelvar] Cannot parse attributes\n");
        return kNoReference;
    }
    // At most 260 characters of the path take part, as the system's own lookup reads them.
    const CString text = path.Mid(3, kPathComponentChars);
    const char16_t* cursor = text.GetString();
    char16_t name[kPathComponentChars + 1];
    bool any = false;
    while (ReadPathComponent(&cursor, name) > 0) {
        any = true;
        CIndexEntry entry;
        if (!record.FindSubEntry(name, &entry)) {
            TraceDebug(u"[Quelvar] Cannot find directory %s\n", CString(name));
            return kNoReference;
        }
        if (!entry.IsDirectory()) {
            TraceDebug(u"[Quelvar] %s is not a directory\n", CString(name));
            return kNoReference;
        }
        if (!record.ParseFileRecord(entry.GetFileReference())) {
            TraceDebug(u"[Quelvar]Cannot read directory %s\n", CString(name));
            return kNoReference;
        }
        if (!record.ParseAttrs()) {
            TraceDebug(u"[Quelvar]Cannot parse attributes\n");
            return kNoReference;
        }
    }
    return any ? record.GetRecordNumber() : kNoReference;
}

void NTFSScanDirectories(CScanContext& scan) {
    const tagScanVolume* scanned = scan.GetVolume();
    if (!scanned || scanned->m_RootPath.IsEmpty())
        return;
    const CString root = scanned->m_RootPath;
    const char16_t letter = root.GetString()[0];
    CNTFSVolume volume(letter);
    if (!volume.IsVersion3()) {
        scan.PostProgress(0, 0, CString(), false, false);
        scan.RequestMessageBox(DecodeMessageKey(g_MessageKeyTable.NTFSInvalid));
        return;
    }
    const uint64_t recordCount = volume.GetRecordCount();
    scan.SetExaminedCount(recordCount);
    scan.SetFoundCount(0);

    uint64_t startRecord = kNoReference;
    if (!scan.GetStartFolder().IsEmpty())
        startRecord = NTFSFindDirectory(&volume, scan.GetStartFolder());
    const bool subfolders = scan.IncludeSubfolders();

    std::vector<uint32_t> inUse;
    (void)ListInUseRecords(letter, &inUse, [&scan] { return scan.IsStopped(); });
    std::sort(inUse.begin(), inUse.end());
    inUse.erase(std::unique(inUse.begin(), inUse.end()), inUse.end());
    const uint64_t listedInUse = static_cast<uint64_t>(
        std::lower_bound(inUse.begin(), inUse.end(), recordCount) - inUse.begin());
    const uint64_t total = recordCount - std::min(recordCount, listedInUse);

    const CString lostText = g_LangTextCache.LostDir;
    CFileRecord record(&volume);
    CMftRecordStream records(&volume, kPieceBytes);
    CFolderPathCache folders(recordCount, startRecord);
    const unsigned processors = std::thread::hardware_concurrency();
    CCandidateParser parser(letter, processors > 1 ? std::min(processors - 1, kMaxParseHelpers) : 0);
    const uint64_t pieceRecords = records.GetPieceRecords();
    std::vector<CCandidateParser::tagSlot> slots;
    size_t slot = 0;         // the next slot of the piece not yet taken
    uint64_t pieceEnd = 0;   // the records of [.., pieceEnd) have been through the parser
    size_t skip = 0; // the next in-use entry not yet passed
    uint64_t i = 0;  // candidates met so far
    for (uint64_t n = 0; n < recordCount; ++n) {
        while (skip < inUse.size() && inUse[skip] < n)
            ++skip;
        if (skip < inUse.size() && inUse[skip] == n)
            continue;
        if (i % kProgressEvery == 0)
            scan.PostProgress(ScaleCount(i, total), ScaleCount(total, total),
                              scan.FormatScanningText(scan.GetFoundCount()), true, true);
        ++i;
        if (!scan.WaitToContinue())
            break;

        if (pieceRecords != 0 && n >= pieceEnd) {
            // The deleted files of the piece ahead: records in use or of folders, the most of any
            // MFT, are passed over from their raw bytes, the others parsed side by side.
            pieceEnd = std::min(recordCount, (n / pieceRecords + 1) * pieceRecords);
            slots.clear();
            slot = 0;
            size_t ahead = skip;
            for (uint64_t m = n; m < pieceEnd; ++m) {
                while (ahead < inUse.size() && inUse[ahead] < m)
                    ++ahead;
                if (ahead < inUse.size() && inUse[ahead] == m)
                    continue;
                CCandidateParser::tagSlot candidate;
                candidate.m_Raw = records.Get(m, &candidate.m_Size);
                if (candidate.m_Raw && CMftRecordStream::MayBeDeletedFile(CByteSpan(candidate.m_Raw, candidate.m_Size))) {
                    candidate.m_Record = m;
                    slots.push_back(std::move(candidate));
                }
            }
            parser.Parse(&slots, volume, record, startRecord, subfolders, scan);
        }
        size_t rawSize = 0;
        uint8_t* raw = records.Get(n, &rawSize);
        tagCandidate file;
        if (raw) {
            while (slot < slots.size() && slots[slot].m_Record < n)
                ++slot;
            if (slot >= slots.size() || slots[slot].m_Record != n || !slots[slot].m_Listed)
                continue;
            file = std::move(slots[slot].m_File);
        } else if (!ReadCandidate(volume, record, n, nullptr, 0, startRecord, subfolders, &file)) {
            continue;
        }
        CString relative;
        bool passedStart = false;
        const EChain chain = folders.Walk(scan, record, file.parent, &relative, &passedStart);
        // A walk stopped half way knows nothing of the file's folder: it is not listed at all.
        if (chain == EChain::kStopped)
            break;
        if (startRecord != kNoReference && !passedStart)
            continue;
        const CString folder = chain == EChain::kRoot ? root + relative : root + lostText + u"\\" + relative;
        if (!g_PathFilter.IsEmpty() && folder.Find(g_PathFilter) < 0)
            continue;
        std::unique_ptr<CFileItem> item(new (std::nothrow) CFileItem(file.name, folder, file.timeText, file.size, n));
        if (!item)
            continue;
        item->SetPercent(file.percent);
        scan.AddFoundFile(std::move(item));
    }
}

void NTFSListAllFiles(CScanContext& scan, CNTFSVolume& volume) {
    scan.SetExaminedCount(0);
    scan.SetFoundCount(0);
    const uint64_t recordCount = volume.GetRecordCount();
    TraceDebug(u"[Quelvar] ScanLostPartitionNTFS RecordCount=%d\n", static_cast<int>(recordCount));
    constexpr uint64_t kFirstFileRecord = 16; // the records below belong to the file system
    const uint64_t total = recordCount > kFirstFileRecord ? recordCount - kFirstFileRecord : 0;
    CFileRecord record(&volume);
    CMftRecordStream records(&volume);
    CFolderPathCache folders(recordCount, kNoReference);
    for (uint64_t n = kFirstFileRecord; n < recordCount; ++n) {
        if (n % kProgressEvery == 0)
            scan.PostProgress(ScaleCount(n - kFirstFileRecord + 1, total), ScaleCount(total, total),
                              scan.FormatScanningText(scan.GetFoundCount()), true, true);
        if (scan.IsStopped())
            break;
        scan.AddExamined();
        record.SetAttrMask(kMaskNameAndData);
        size_t rawSize = 0;
        uint8_t* raw = records.Get(n, &rawSize);
        const bool parsed = raw ? record.ParseRecordInPlace(n, raw, rawSize) : record.ParseFileRecord(n);
        if (!parsed || !record.ParseAttrs() || record.IsDirectory())
            continue;
        char16_t name[kPathComponentChars + 1];
        const int length = record.GetFileName(name, kPathComponentChars + 1);
        if (length <= 0)
            continue;
        CAttrBase* data = record.FindStream(nullptr);
        if (!data)
            continue;
        const uint64_t size = data->GetDataSize(nullptr);
        if (size == 0)
            continue;
        uint64_t written = 0;
        record.GetFileTime(&written, nullptr, nullptr);
        const CString fileName(name, static_cast<size_t>(length));
        const CString timeText = FormatFileTimeText(written);
        CString relative;
        bool passedStart = false;
        // Every step of the chain waits out a pause; a broken chain still keeps what it rebuilt.
        if (!scan.WaitToContinue())
            break;
        if (folders.Walk(scan, record, record.GetParentRef(), &relative, &passedStart) == EChain::kStopped)
            break;
        const CString folder = u"\\" + relative;
        std::unique_ptr<CFileItem> item(new (std::nothrow) CFileItem(fileName, folder, timeText, size, n));
        if (!item)
            continue;
        item->SetPercent(-1);
        scan.AddFoundFile(std::move(item));
    }
}
