// CHitCarver: chunked positional reads of a hit's bytes, the folders and names of a carve run, and
// the threads that write its files.
#include "engine/deepscan/HitCarver.h"

#include "app/AppGlobals.h"
#include "engine/deepscan/CarveNames.h"
#include "engine/recovery/RecoverOutput.h"
#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/OutputFile.h"
#include "platform/Thread.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kFilesPerFolder = 2500;
/// Threads of a run at most: writing files stops scaling long before the processors run out, and
/// threads creating small files in one folder mostly wait for that folder's lock (half a million
/// files of 2 KiB took a third more processor time with twelve threads than with four, no sooner).
constexpr unsigned kMaxCarveThreads = 4;
/// Hits whose names are decided before the threads write them; bounds the memory of a run.
constexpr size_t kJobsPerBatch = 2048;
/// The free space is asked once and then counted down by what each hit may take on the
/// destination (its size in 64 KiB units, and one more for the file's records). It is asked
/// again, once the files before have been written, when a hit comes this close to the count.
constexpr uint64_t kSpaceUnit = 64u << 10;
constexpr uint64_t kSpaceMargin = 64u << 20;
constexpr size_t kNoCut = SIZE_MAX;

bool IsSourceGone(uint32_t error) {
    return error == kErrorFileInvalid || error == kErrorInvalidHandle || error == kErrorNotReady;
}
bool IsDiskFull(uint32_t error) { return error == kErrorDiskFull || error == kErrorHandleDiskFull; }

uint64_t SpaceTaken(uint64_t size) {
    const uint64_t units = size / kSpaceUnit + (size % kSpaceUnit != 0 ? 1 : 0) + 1;
    return units > UINT64_MAX / kSpaceUnit ? UINT64_MAX : units * kSpaceUnit;
}

/// A path as the destination's file system compares names: ASCII letters without case.
std::u16string FoldCase(const CString& path) {
    std::u16string folded(path.View());
    for (char16_t& c : folded) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - 32);
    }
    return folded;
}

/// Lowers cut to index unless it is already lower.
void LowerCut(std::atomic<size_t>* cut, size_t index) {
    size_t seen = cut->load();
    while (index < seen && !cut->compare_exchange_weak(seen, index)) {
    }
}

} // namespace

/// The hit of a carve that the progress display follows: the lowest of the hits being written, so
/// that every hit before it has ended. Jobs are begun in their order, so the hit shown only moves on.
/// Reports are made under the lock: a report about one hit never arrives after the next was shown.
class CHitCarver::CShownHit {
public:
    explicit CShownHit(const std::function<void(const tagCarveProgress&)>& report) : m_Report(report) {}

    /// A thread begins job (the position in its batch) of the run's hit index.
    void Begin(size_t job, size_t index, int64_t size) {
        if (!m_Report)
            return;
        std::lock_guard<std::mutex> hold(m_Lock);
        tagCarveProgress& hit = m_Running[job];
        hit.m_Index = index;
        hit.m_Size = size > 0 ? static_cast<uint64_t>(size) : 0;
        if (!m_Showing)
            ShowLowest();
    }
    /// written bytes of job are in its file.
    void Wrote(size_t job, uint64_t written) {
        if (!m_Report)
            return;
        std::lock_guard<std::mutex> hold(m_Lock);
        const auto it = m_Running.find(job);
        if (it == m_Running.end())
            return;
        it->second.m_Written = written;
        if (m_Showing && job == m_ShownJob) {
            tagCarveProgress report = it->second;
            report.m_Shown = false;
            m_Report(report);
        }
    }
    void End(size_t job) {
        if (!m_Report)
            return;
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Running.erase(job);
        if (m_Showing && job == m_ShownJob) {
            m_Showing = false;
            if (!m_Running.empty())
                ShowLowest();
        }
    }

private:
    void ShowLowest() {
        const auto lowest = m_Running.begin();
        m_ShownJob = lowest->first;
        m_Showing = true;
        tagCarveProgress report = lowest->second;
        report.m_Shown = true;
        m_Report(report);
    }

    const std::function<void(const tagCarveProgress&)>& m_Report;
    std::mutex m_Lock;
    std::map<size_t, tagCarveProgress> m_Running; ///< by job
    size_t m_ShownJob = 0;
    bool m_Showing = false;
};

CHitCarver::CHitCarver(const CRawFile* source, const std::atomic<int>* stop)
    : m_FileSource(source ? std::make_unique<CRawFileDiskSource>(*source) : nullptr), m_Source(m_FileSource.get()),
      m_Stop(stop) {
    const unsigned processors = std::thread::hardware_concurrency();
    m_ThreadCount = std::clamp(processors, 1u, kMaxCarveThreads);
}

CHitCarver::CHitCarver(const IDiskSource* source, const std::atomic<int>* stop) : CHitCarver(static_cast<const CRawFile*>(nullptr), stop) {
    m_Source = source;
}

ECarveResult CHitCarver::Carve(const tagDeepScanHit& hit, const CString& path, bool replace) {
    CShownHit shown(m_Progress);
    shown.Begin(0, 0, hit.m_Size);
    const ECarveResult result = CarveWith(hit, path, replace, &m_Buffer, nullptr, 0, &shown);
    shown.End(0);
    return result;
}

ECarveResult CHitCarver::CarveWith(const tagDeepScanHit& hit, const CString& path, bool replace,
                                   std::vector<uint8_t>* buffer, const std::atomic<size_t>* cut, size_t index,
                                   CShownHit* shown) const {
    if (hit.m_Size <= 0 || hit.m_Status == 0 || hit.m_WindowBase < 0 || hit.m_Offset < 0 || m_Source == nullptr)
        return ECarveResult::kSkipped;
    const uint64_t start = static_cast<uint64_t>(hit.m_WindowBase) + static_cast<uint64_t>(hit.m_Offset);
    const uint64_t size = static_cast<uint64_t>(hit.m_Size);
    if (start < static_cast<uint64_t>(hit.m_WindowBase) || size > UINT64_MAX - start)
        return ECarveResult::kSkipped;
    CRecoverOutput out;
    if (path.IsEmpty() || (replace ? out.CreateReplacing(path) : out.Create(path)) != 0)
        return ECarveResult::kSkipped;
    // Drives read whole sectors only: each read starts at a sector boundary and covers whole
    // sectors; only the hit's own bytes are written.
    // One buffer per thread for the whole run, grown only as far as the largest chunk asked for so far.
    const uint64_t largest = std::min<uint64_t>(size, m_ChunkSize) + 2 * kSector;
    if (buffer->size() < largest)
        buffer->resize(static_cast<size_t>(largest));
    uint64_t done = 0;
    // Every return before Finish leaves no file: the output deletes what it wrote. The stop flag is
    // looked at before every chunk, so a stop ends a hit of gigabytes within one chunk.
    while (done < size) {
        if ((m_Stop && m_Stop->load() == 1) || (cut && cut->load() < index))
            return ECarveResult::kStopped;
        const uint64_t at = start + done;
        const uint64_t aligned = at / kSector * kSector;
        const uint32_t skip = static_cast<uint32_t>(at - aligned);
        const uint64_t want = std::min<uint64_t>(size - done, m_ChunkSize);
        const uint32_t length = static_cast<uint32_t>((skip + want + kSector - 1) / kSector * kSector);
        uint32_t got = 0;
        const uint32_t error = m_Source->ReadAt(aligned, buffer->data(), length, &got);
        if (error != 0 && IsSourceGone(error))
            return ECarveResult::kSourceGone;
        if (error != 0 || got < skip || got - skip < want)
            return ECarveResult::kReadFailed;
        if (!out.Write(buffer->data() + skip, static_cast<uint32_t>(want)))
            return IsDiskFull(out.GetError()) ? ECarveResult::kNoSpace : ECarveResult::kReadFailed;
        done += want;
        if (shown)
            shown->Wrote(index, done);
    }
    if (!out.Finish())
        return IsDiskFull(out.GetError()) ? ECarveResult::kNoSpace : ECarveResult::kReadFailed;
    return ECarveResult::kWritten;
}

size_t CHitCarver::CarveJobs(std::vector<tagCarveJob>* jobs) {
    std::atomic<size_t> cut{kNoCut};
    std::mutex taking;
    size_t next = 0;
    CShownHit shown(m_Progress);
    // Threads take the hits in order, so every hit before one that ends the run has been taken
    // by then and is finished as it would be alone; a hit after it stops at its next chunk. A hit
    // is begun as it is taken, so the progress display never goes back to an earlier one.
    auto work = [this, jobs, &cut, &taking, &next, &shown](std::vector<uint8_t>* buffer) {
        for (;;) {
            size_t index = 0;
            {
                std::lock_guard<std::mutex> hold(taking);
                index = next++;
                if (index >= jobs->size() || index > cut.load() || (m_Stop && m_Stop->load() == 1))
                    return;
                shown.Begin(index, (*jobs)[index].m_Index, (*jobs)[index].m_Hit.m_Size);
            }
            tagCarveJob& job = (*jobs)[index];
            job.m_Result = CarveWith(job.m_Hit, job.m_Path, false, buffer, &cut, index, &shown);
            shown.End(index);
            job.m_Ran = true;
            if (job.m_Result == ECarveResult::kSourceGone || job.m_Result == ECarveResult::kNoSpace)
                LowerCut(&cut, index);
        }
    };
    const size_t helpers = std::min<size_t>(m_ThreadCount, jobs->size()) - 1;
    std::vector<CThread> threads(helpers);
    std::vector<std::vector<uint8_t>> buffers(helpers);
    for (size_t i = 0; i < helpers; ++i) {
        std::vector<uint8_t>* buffer = &buffers[i];
        // A thread that cannot start leaves its share to the others.
        (void)threads[i].Start([&work, buffer] { work(buffer); });
    }
    work(&m_Buffer);
    for (CThread& thread : threads)
        (void)thread.Wait(-1);
    return cut.load();
}

tagCarveStats CHitCarver::CarveAll(const std::vector<const tagDeepScanHit*>& hits, const CString& destination) {
    return CarveAll(
        hits.size(),
        [&hits](size_t index, tagDeepScanHit* out) {
            if (hits[index] == nullptr)
                return false;
            *out = *hits[index];
            return true;
        },
        destination);
}

tagCarveStats CHitCarver::CarveAll(size_t count, const std::function<bool(size_t, tagDeepScanHit*)>& hitAt,
                                   const CString& destination) {
    tagCarveStats stats;
    CString folder = JoinPath(destination, u"Quelvar");
    CString base(u"Quelvar");
    bool folderMade = false;
    std::string extension; // the current folder's, when sorting by extension
    uint32_t inFolder = 0;
    uint32_t series = 0;
    // Paths given to hits of this batch whose files may not exist yet, so no two hits share one.
    std::unordered_set<std::u16string> promised;
    const auto taken = [&promised](const CString& path) { return promised.count(FoldCase(path)) != 0; };
    uint64_t room = 0;
    bool roomKnown = false;
    bool roomFresh = false;
    const auto askRoom = [&] {
        roomKnown = GetFreeDiskBytes(destination, &room) == 0;
        roomFresh = true;
    };
    askRoom();
    std::vector<tagCarveJob> jobs;
    size_t next = 0;
    bool ended = false;
    while (!ended) {
        // Names, folders and the free-space check, in hit order as one thread would do them.
        jobs.clear();
        promised.clear();
        bool recount = false;
        for (; next < count && jobs.size() < kJobsPerBatch; ++next) {
            if (m_Stop && m_Stop->load() == 1) {
                ended = true;
                break;
            }
            tagCarveJob job;
            if (!hitAt(next, &job.m_Hit))
                continue;
            job.m_Index = next;
            const tagDeepScanHit* hit = &job.m_Hit;
            if (roomKnown && hit->m_Size > 0) {
                const uint64_t size = static_cast<uint64_t>(hit->m_Size);
                if (size > room || room - size < kSpaceMargin) {
                    if (!roomFresh) {
                        // Close to the limit: write what is decided, then ask the destination.
                        recount = true;
                        break;
                    }
                    if (size > room) {
                        stats.m_NoSpace = true;
                        ended = true;
                        break;
                    }
                }
                const uint64_t take = SpaceTaken(size);
                room = take < room ? room - take : 0;
                roomFresh = false;
            }
            if (m_PerExtension) {
                const std::string own =
                    SanitizeHitExtension(std::string_view(hit->m_Extension, strnlen(hit->m_Extension, sizeof(hit->m_Extension))));
                if (!folderMade || own.find(extension) == std::string::npos) {
                    extension = own;
                    base = CString::FromLatin1(own);
                    folder = JoinPath(destination, base);
                    inFolder = 0;
                    series = 0;
                    folderMade = false;
                }
            }
            if (!folderMade) {
                (void)CreateFolders(folder);
                folderMade = true;
            }
            if (++inFolder > kFilesPerFolder) {
                ++series;
                inFolder = 0;
                folder = NextCarveFolder(destination, folder, series, base);
                (void)CreateFolders(folder);
            }
            const CString name = SanitizeHitFileName(std::string_view(hit->m_Name, strnlen(hit->m_Name, sizeof(hit->m_Name))),
                                                     std::string_view(hit->m_Extension, strnlen(hit->m_Extension, sizeof(hit->m_Extension))));
            job.m_Path = MakeFreeFileName(folder, name, taken);
            if (!job.m_Path.IsEmpty())
                promised.insert(FoldCase(job.m_Path));
            jobs.push_back(std::move(job));
        }
        if (next >= count)
            ended = true;
        const size_t cut = jobs.empty() ? kNoCut : CarveJobs(&jobs);
        for (size_t i = 0; i < jobs.size(); ++i) {
            const tagCarveJob& job = jobs[i];
            if (i > cut) {
                // Carved one after another, the run would have ended before this hit.
                if (job.m_Ran && job.m_Result == ECarveResult::kWritten)
                    (void)DeleteFileAt(job.m_Path);
                continue;
            }
            if (!job.m_Ran)
                continue;
            switch (job.m_Result) {
            case ECarveResult::kWritten: ++stats.m_Written; break;
            case ECarveResult::kReadFailed: ++stats.m_Failed; break;
            case ECarveResult::kSkipped: ++stats.m_Skipped; break;
            case ECarveResult::kSourceGone: stats.m_SourceGone = true; break;
            case ECarveResult::kNoSpace: stats.m_NoSpace = true; break;
            case ECarveResult::kStopped: break;
            }
        }
        if (cut != kNoCut || (m_Stop && m_Stop->load() == 1))
            ended = true;
        if (recount && !ended)
            askRoom();
    }
    return stats;
}
