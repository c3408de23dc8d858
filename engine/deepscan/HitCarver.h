// CHitCarver: writes the bytes of deep-scan hits to files, as the recovery of hits does.
#pragma once

#include "disk/DiskSource.h"
#include "disk/RawFileDiskSource.h"
#include "engine/deepscan/DeepScanHit.h"
#include "platform/RawFile.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// What became of one hit.
enum class ECarveResult : uint8_t {
    kWritten,     ///< the file holds exactly the hit's bytes
    kSkipped,     ///< an empty or rejected hit, or the file could not be created; nothing was written
    kReadFailed,  ///< a read of the source failed or came back short; the partial file was deleted
    kSourceGone,  ///< the source ended or went away (1006, 6, 21); the partial file was deleted
    kStopped,     ///< the stop flag was set; the partial file was deleted
    kNoSpace,     ///< the destination filled up while the file was written; the partial file was deleted
};

/// How a run of carves went.
struct tagCarveStats {
    uint32_t m_Written = 0;
    uint32_t m_Failed = 0;  ///< hits whose read failed
    uint32_t m_Skipped = 0;
    bool m_SourceGone = false;
    bool m_NoSpace = false; ///< a hit was larger than the destination's free space, or filled it; the run ended there
};

/// How far a carve has got, for a progress display.
struct tagCarveProgress {
    size_t m_Index = 0;     ///< the hit shown: the first of the run's hits not yet ended, so every hit before it has
    uint64_t m_Written = 0; ///< bytes of it in its file so far
    uint64_t m_Size = 0;    ///< its size
    bool m_Shown = false;   ///< it has just become the hit shown (its name and number change)
};

/// Reads hits from a source kept open read-only and writes each to its own file. A run carves
/// several hits at once, each thread with its own buffer, yet its files, their names and folders,
/// and its figures are those of carving the hits one after another in their order.
class CHitCarver {
public:
    /// source: the deep scan's source, opened read-only (borrowed). stop: the run's stop flag, or null.
    CHitCarver(const CRawFile* source, const std::atomic<int>* stop);
    /// The same over any source that may be read from several threads at once (borrowed).
    CHitCarver(const IDiskSource* source, const std::atomic<int>* stop);

    /// Writes the hit's bytes (from window base + offset, its size) to path, created anew (with
    /// replace, in place of a file there that the user chose to replace). Any read error or short
    /// read fails the hit and deletes what was written of it.
    [[nodiscard]] ECarveResult Carve(const tagDeepScanHit& hit, const CString& path, bool replace = false);

    /// Carves every hit under destination as the recovery worker does without per-extension folders:
    /// into "Quelvar", then "Quelvar.1", "Quelvar.1.2" ... after every 2500 files, each under its
    /// own name (a free one when the name exists). Only a source that ends or goes away, no free
    /// space or the stop flag end the run early; a hit after the one that ended it leaves no file.
    tagCarveStats CarveAll(const std::vector<const tagDeepScanHit*>& hits, const CString& destination);
    /// The same over count hits that hitAt copies out one at a time in order (false: no hit there),
    /// such as a CDeepScanHitList's; only a batch of them is held at once.
    tagCarveStats CarveAll(size_t count, const std::function<bool(size_t, tagDeepScanHit*)>& hitAt,
                           const CString& destination);

    /// Sorts a run's files by extension instead of into "Quelvar": a hit whose extension does not
    /// contain the current folder's extension starts the folder of its own (destination\<extension>,
    /// its count of 2500 anew), so a list sorted by type gives one folder per type.
    void SetPerExtension(bool perExtension) { m_PerExtension = perExtension; }
    /// Called as a carve goes, from the writing threads but one call at a time and in order: when a
    /// hit becomes the one shown, then after every chunk written of it. A hit that several threads'
    /// smaller hits overtake stays shown until it ends, so a large one moves the display within it.
    void SetProgress(std::function<void(const tagCarveProgress&)> progress) { m_Progress = std::move(progress); }

    /// The chunk size of the reads (tests make it small to cross chunk boundaries).
    void SetChunkSize(uint32_t bytes) { m_ChunkSize = bytes < 4096 ? 4096 : bytes / 512 * 512; }
    /// How many hits CarveAll writes at once; 1 writes them one after another on the calling thread.
    void SetThreadCount(unsigned count) { m_ThreadCount = count == 0 ? 1 : count; }

private:
    /// One hit of a run: its file's path, decided in hit order before any thread writes it.
    struct tagCarveJob {
        tagDeepScanHit m_Hit;
        size_t m_Index = 0; ///< in the run
        CString m_Path;
        bool m_Ran = false;
        ECarveResult m_Result = ECarveResult::kSkipped;
    };

    class CShownHit;

    /// Carve with the caller's buffer. A run's carve also ends (as stopped) once an earlier hit
    /// ended the run: cut holds the lowest such job index, index is this hit's. Each chunk written
    /// is told to shown (may be null).
    ECarveResult CarveWith(const tagDeepScanHit& hit, const CString& path, bool replace, std::vector<uint8_t>* buffer,
                           const std::atomic<size_t>* cut, size_t index, CShownHit* shown) const;
    /// Carves the jobs on the threads; the index of the first job that ended the run, else SIZE_MAX.
    size_t CarveJobs(std::vector<tagCarveJob>* jobs);

    std::unique_ptr<CRawFileDiskSource> m_FileSource; ///< the source when a raw file was given
    const IDiskSource* m_Source;
    const std::atomic<int>* m_Stop;
    uint32_t m_ChunkSize = 1u << 20;
    unsigned m_ThreadCount = 1;
    bool m_PerExtension = false;
    std::function<void(const tagCarveProgress&)> m_Progress;
    std::vector<uint8_t> m_Buffer;
};
