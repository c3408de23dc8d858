// NTFSScanDirectories: deleted files of a mounted NTFS volume, found in its MFT.
#include "engine/scan/NTFSScan.h"

#include "app/AppGlobals.h"
#include "app/LangTextCache.h"
#include "app/MessageKeys.h"
#include "app/Trace.h"
#include "engine/FileItem.h"
#include "engine/scan/ScanContext.h"
#include "fs/ntfs/AttrBase.h"
#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/IndexEntry.h"
#include "fs/ntfs/MftRecordStream.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSFreePercent.h"
#include "fs/ntfs/NTFSVolume.h"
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
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kProgressEvery = 100;
// The MFT is read in pieces of this size, each in one read along $MFT's runs; pieces are read and
// parsed side by side.
constexpr uint32_t kPieceBytes = 1u << 20;
constexpr unsigned kMaxParseHelpers = 5;
// A rebuilt folder path stops growing here; deeper chains are cut, as no output path could hold them.
constexpr int kMaxFolderChars = 32767;

// Progress numbers are 32-bit; a larger walk reports on a scaled count.
int32_t ScaleCount(uint64_t value, uint64_t total) {
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (total <= kLimit)
        return static_cast<int32_t>(value);
    return static_cast<int32_t>(static_cast<double>(value) / static_cast<double>(total) * kScanProgressScale);
}

enum class EChain : uint8_t { kRoot, kBroken, kStopped };

// Follows the parent references from the record now parsed up to the root. relative receives the
// folders rebuilt (each followed by a backslash); passedStart whether the start folder was met.
EChain WalkParents(CScanContext& scan, CFileRecord& record, uint64_t firstParent, uint64_t recordCount,
                   uint64_t startRecord, CString* relative, bool* passedStart) {
    std::set<uint64_t> visited;
    uint64_t p = firstParent;
    record.SetAttrMask(kMaskFileName);
    // The names met, nearest first, are joined once the walk ends: prepending each to the text so
    // far would copy a deep chain over and over.
    std::u16string names;
    std::vector<std::pair<size_t, size_t>> parts;
    size_t chars = static_cast<size_t>(relative->GetLength());
    const auto finish = [&](EChain chain) {
        std::u16string joined;
        joined.reserve(chars);
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
            joined.append(names, part->first, part->second);
            joined += u'\\';
        }
        joined += relative->Str();
        *relative = CString(std::move(joined));
        return chain;
    };
    for (;;) {
        if (scan.IsStopped())
            return finish(EChain::kStopped);
        if (!visited.insert(p).second)
            return finish(EChain::kBroken); // the references loop
        if (startRecord != kNoReference && p == startRecord)
            *passedStart = true;
        if (p == kRecordRoot)
            return finish(EChain::kRoot);
        if (p == kNoReference || p >= recordCount)
            return finish(EChain::kBroken);
        if (!record.ParseFileRecord(p) || !record.ParseAttrs() || !record.IsDirectory())
            return finish(EChain::kBroken);
        char16_t name[kPathComponentChars + 1];
        const int length = record.GetFileName(name, kPathComponentChars + 1);
        if (length <= 0)
            return finish(EChain::kBroken);
        if (chars + static_cast<size_t>(length) + 1 > static_cast<size_t>(kMaxFolderChars))
            return finish(EChain::kBroken);
        parts.emplace_back(names.size(), static_cast<size_t>(length));
        names.append(name, static_cast<size_t>(length));
        chars += static_cast<size_t>(length) + 1;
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

// One deleted file as the piece that found it lists it: the item, complete but for its folder,
// which the walk sets once it has followed the parent chain.
struct tagCandidate {
    uint64_t m_Record = 0;
    uint64_t m_Parent = kNoReference;
    std::unique_ptr<CFileItem> m_Item;
};

// Reads one deleted file's record into out; false when the record is not one to list (or there is
// no memory for its item). raw: the record's bytes when the caller has them (fixed up in place),
// else null (read here).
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
    uint64_t written = 0;
    record.GetFileTime(&written, nullptr, nullptr);
    char16_t timeText[kFileTimeTextChars];
    const size_t timeLength = FormatFileTimeUnits(written, timeText);
    out->m_Item.reset(new (std::nothrow) CFileItem(CString(name, static_cast<size_t>(length)), CString(),
                                                   CString(timeText, timeLength), data->GetDataSize(nullptr), n));
    if (!out->m_Item)
        return false;
    out->m_Item->BoundSize(GetBoundedDataSize(*data, nullptr));
    out->m_Item->SetPercent(CalcFileFreePercent(&volume, data));
    out->m_Record = n;
    out->m_Parent = parent;
    return true;
}

// The MFT in pieces of consecutive records, each read and its deleted files parsed by whichever
// thread takes it, while the walk takes the finished pieces in order. Reading and parsing go
// through a volume, a record and a record stream, none of which may be shared between threads, so
// each thread has its own over the same drive. At most kPiecesInFlight pieces are held at a time,
// whatever the MFT's size.
class CPiecePipeline {
public:
    struct tagPiece {
        uint64_t m_Index = 0;
        uint64_t m_First = 0; ///< records [m_First, m_End)
        uint64_t m_End = 0;
        std::vector<tagCandidate> m_Files; ///< the files to list, in record order
        bool m_Done = false;
    };

    // volume: the walk's own (borrowed), read through on the walk's thread; helpers open the drive again.
    CPiecePipeline(CNTFSVolume& volume, char16_t letter, unsigned helpers, const CScanContext& scan,
                   const std::vector<uint32_t>& inUse, uint64_t recordCount, uint64_t startRecord, bool subfolders)
        : m_Scan(scan), m_InUse(inUse), m_RecordCount(recordCount), m_StartRecord(startRecord),
          m_Subfolders(subfolders), m_Own(std::make_unique<tagReader>(&volume)) {
        const uint64_t perPiece = m_Own->m_Stream.GetPieceRecords();
        m_PieceRecords = perPiece != 0 ? perPiece : kUnservedPieceRecords;
        m_PieceCount = (recordCount + m_PieceRecords - 1) / m_PieceRecords;
        for (unsigned i = 0; i < helpers; ++i) {
            auto opened = std::make_unique<CNTFSVolume>(letter);
            if (!opened->IsVersion3())
                break;
            auto helper = std::make_unique<tagReader>(opened.get());
            helper->m_Opened = std::move(opened);
            tagReader* raw = helper.get();
            if (!helper->m_Thread.Start([this, raw] { Serve(*raw); }))
                break;
            m_Helpers.push_back(std::move(helper));
        }
    }

    ~CPiecePipeline() {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Quit = true;
        }
        m_Changed.notify_all();
        for (auto& helper : m_Helpers)
            (void)helper->m_Thread.Wait(-1);
    }

    CPiecePipeline(const CPiecePipeline&) = delete;
    CPiecePipeline& operator=(const CPiecePipeline&) = delete;

    uint64_t GetPieceCount() const { return m_PieceCount; }

    // Piece index, finished (read here when no helper has taken it yet); valid until Release.
    tagPiece& Take(uint64_t index) {
        uint64_t expected = index;
        if (m_NextClaim.compare_exchange_strong(expected, index + 1))
            Fill(*m_Own, index);
        std::unique_lock<std::mutex> hold(m_Lock);
        tagPiece& piece = m_Ring[index % kPiecesInFlight];
        m_Changed.wait(hold, [&piece, index] { return piece.m_Done && piece.m_Index == index; });
        return piece;
    }

    // Gives the ring place of the piece taken last back to the helpers.
    void Release(uint64_t index) {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Released = index + 1;
        }
        m_Changed.notify_all();
    }

private:
    struct tagReader {
        explicit tagReader(CNTFSVolume* volume) : m_Volume(volume), m_Record(volume), m_Stream(volume, kPieceBytes) {}
        std::unique_ptr<CNTFSVolume> m_Opened; ///< a helper's own volume
        CNTFSVolume* m_Volume;
        CFileRecord m_Record;
        CMftRecordStream m_Stream;
        CThread m_Thread;
    };
    static constexpr size_t kPiecesInFlight = 12;
    // Records per piece when the stream serves none (every record is then read alone).
    static constexpr uint64_t kUnservedPieceRecords = 1024;
    static constexpr uint64_t kStopCheckEvery = 256;

    // A helper's loop: the next piece not yet taken, until there is none or the walk ends.
    void Serve(tagReader& reader) {
        for (;;) {
            const uint64_t index = m_NextClaim.fetch_add(1);
            if (index >= m_PieceCount)
                return;
            {
                // The ring place is free once the walk has released the piece kPiecesInFlight back.
                std::unique_lock<std::mutex> hold(m_Lock);
                m_Changed.wait(hold, [this, index] { return m_Quit || index < m_Released + kPiecesInFlight; });
                if (m_Quit)
                    return;
            }
            Fill(reader, index);
        }
    }

    // Reads piece index and lists its deleted files into its ring place (free: see Serve).
    void Fill(tagReader& reader, uint64_t index) {
        tagPiece& piece = m_Ring[index % kPiecesInFlight];
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            piece.m_Done = false;
            piece.m_Index = index;
        }
        piece.m_Files.clear(); // items the walk did not take: their folders were not listed
        piece.m_First = index * m_PieceRecords;
        piece.m_End = std::min(m_RecordCount, piece.m_First + m_PieceRecords);
        auto skip = std::lower_bound(m_InUse.begin(), m_InUse.end(), piece.m_First);
        for (uint64_t n = piece.m_First; n < piece.m_End; ++n) {
            if (n % kStopCheckEvery == 0 && m_Scan.IsStopped())
                break; // a stopped walk lists nothing more; the piece ends early, so no one waits long
            while (skip != m_InUse.end() && *skip < n)
                ++skip;
            if (skip != m_InUse.end() && *skip == n)
                continue;
            size_t size = 0;
            uint8_t* raw = reader.m_Stream.Get(n, &size);
            // Records in use or of folders, the most of any MFT, are passed over from their raw bytes.
            if (raw && !CMftRecordStream::MayBeDeletedFile(CByteSpan(raw, size)))
                continue;
            tagCandidate file;
            if (ReadCandidate(*reader.m_Volume, reader.m_Record, n, raw, size, m_StartRecord, m_Subfolders, &file))
                piece.m_Files.push_back(std::move(file));
        }
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            piece.m_Done = true;
        }
        m_Changed.notify_all();
    }

    const CScanContext& m_Scan;
    const std::vector<uint32_t>& m_InUse;
    uint64_t m_RecordCount;
    uint64_t m_StartRecord;
    bool m_Subfolders;
    uint64_t m_PieceRecords = kUnservedPieceRecords;
    uint64_t m_PieceCount = 0;
    std::unique_ptr<tagReader> m_Own;
    std::vector<std::unique_ptr<tagReader>> m_Helpers;
    std::atomic<uint64_t> m_NextClaim{0};
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    uint64_t m_Released = 0; ///< pieces [0, m_Released) have been taken and released by the walk
    bool m_Quit = false;
    tagPiece m_Ring[kPiecesInFlight];
};

} // namespace

size_t FormatFileTimeUnits(uint64_t fileTime, char16_t* text) {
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
    size_t at = 0;
    const auto put = [text, &at](int value, int width) {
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
    return at;
}

CString FormatFileTimeText(uint64_t fileTime) {
    char16_t text[kFileTimeTextChars];
    return CString(text, FormatFileTimeUnits(fileTime, text));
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
    CFolderPathCache folders(recordCount, startRecord);
    const unsigned processors = std::thread::hardware_concurrency();
    CPiecePipeline pieces(volume, letter, processors > 1 ? std::min(processors - 1, kMaxParseHelpers) : 0, scan,
                          inUse, recordCount, startRecord, subfolders);
    // Most deleted files share their folder with the one before: its text is then made once.
    uint64_t lastParent = kNoReference;
    bool lastListed = false;
    CString lastFolder;
    size_t skip = 0; // the next in-use entry not yet passed
    uint64_t i = 0;  // candidates met so far
    bool stopped = false;
    for (uint64_t index = 0; index < pieces.GetPieceCount() && !stopped; ++index) {
        CPiecePipeline::tagPiece& piece = pieces.Take(index);
        size_t file = 0;
        for (uint64_t n = piece.m_First; n < piece.m_End; ++n) {
            while (skip < inUse.size() && inUse[skip] < n)
                ++skip;
            if (skip < inUse.size() && inUse[skip] == n)
                continue;
            if (i % kProgressEvery == 0)
                scan.PostProgress(ScaleCount(i, total), ScaleCount(total, total),
                                  scan.FormatScanningText(scan.GetFoundCount()), true, true);
            ++i;
            if (!scan.WaitToContinue()) {
                stopped = true;
                break;
            }
            if (file >= piece.m_Files.size() || piece.m_Files[file].m_Record != n)
                continue;
            tagCandidate& found = piece.m_Files[file++];
            if (found.m_Parent != lastParent) {
                CString relative;
                bool passedStart = false;
                const EChain chain = folders.Walk(scan, record, found.m_Parent, &relative, &passedStart);
                // A walk stopped half way knows nothing of the file's folder: it is not listed at all.
                if (chain == EChain::kStopped) {
                    stopped = true;
                    break;
                }
                lastParent = found.m_Parent;
                lastFolder = chain == EChain::kRoot ? root + relative : root + lostText + u"\\" + relative;
                lastListed = (startRecord == kNoReference || passedStart) &&
                             (g_PathFilter.IsEmpty() || lastFolder.Find(g_PathFilter) >= 0);
            }
            if (!lastListed)
                continue;
            found.m_Item->ReplaceFolder(lastFolder);
            scan.AddFoundFile(std::move(found.m_Item));
        }
        pieces.Release(index);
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
        // Taken now: the folder walk below parses other records into the same record object.
        const uint64_t bound = GetBoundedDataSize(*data, nullptr);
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
        item->BoundSize(bound);
        item->SetPercent(-1);
        scan.AddFoundFile(std::move(item));
    }
}
