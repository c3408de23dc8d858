// CHitCarver: writes the bytes of deep-scan hits to files, as the recovery of hits does.
#pragma once

#include "engine/DeepScanHit.h"
#include "platform/RawFile.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

/// What became of one hit.
enum class ECarveResult : uint8_t {
    kWritten,     ///< the file holds exactly the hit's bytes
    kSkipped,     ///< an empty or rejected hit, or the file could not be created; nothing was written
    kReadFailed,  ///< a read of the source failed or came back short; the partial file was deleted
    kSourceGone,  ///< the source ended or went away (1006, 6, 21); the partial file was deleted
    kStopped,     ///< the stop flag was set; the partial file was deleted
};

/// How a run of carves went.
struct tagCarveStats {
    uint32_t m_Written = 0;
    uint32_t m_Failed = 0;  ///< hits whose read failed
    uint32_t m_Skipped = 0;
    bool m_SourceGone = false;
    bool m_NoSpace = false; ///< a hit was larger than the destination's free space; the run ended there
};

/// Reads hits from a source kept open read-only and writes each to its own file.
class CHitCarver {
public:
    /// source: the deep scan's source, opened read-only (borrowed). stop: the run's stop flag, or null.
    CHitCarver(const CRawFile* source, const std::atomic<int>* stop);

    /// Writes the hit's bytes (from window base + offset, its size) to path, created anew. Any read
    /// error or short read fails the hit and deletes what was written of it.
    [[nodiscard]] ECarveResult Carve(const tagDeepScanHit& hit, const CString& path);

    /// Carves every hit under destination as the recovery worker does without per-extension folders:
    /// into "Quelvar", then "Quelvar.1", "Quelvar.1.2" ... after every 2500 files, each under its
    /// own name (a free one when the name exists). Only a source that ends or goes away, no free
    /// space or the stop flag end the run early.
    tagCarveStats CarveAll(const std::vector<const tagDeepScanHit*>& hits, const CString& destination);

    /// The chunk size of the reads (tests make it small to cross chunk boundaries).
    void SetChunkSize(uint32_t bytes) { m_ChunkSize = bytes < 4096 ? 4096 : bytes / 512 * 512; }

private:
    const CRawFile* m_Source;
    const std::atomic<int>* m_Stop;
    uint32_t m_ChunkSize = 4u << 20;
    std::vector<uint8_t> m_Buffer;
};
