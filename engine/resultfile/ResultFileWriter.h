// CResultFileWriter: writes found files or deep-scan hits to a scan-result file.
#pragma once

#include "engine/resultfile/ResultFileFormat.h"
#include "engine/resultfile/ResultFileKey.h"
#include "app/ReplacingFile.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

/// How a save ended.
enum class ESaveResult : uint8_t {
    kSaved,            ///< the file is complete
    kNothingToSave,    ///< no results, or a mode without results to save; no file was made
    kBadSource,        ///< the source record cannot be stored (no drive letter, an unknown kind ...)
    kNoDisk,           ///< mode 5 without a disk
    kNoPartition,      ///< mode 5 without a current partition
    kDriveNotStorable, ///< mode 5 on a drive whose number the file's one digit cannot hold
    kCannotCreate,     ///< the file could not be created
    kWriteFailed,      ///< a write failed (disk full ...); the partial file was deleted
    kNoMemory,         ///< the partial file was deleted
    kStopped,          ///< the user stopped the save; the partial file was deleted
};

/// The "Message" key a save ending this way shows, or null when it shows nothing. Only a complete
/// file reports "SaveResultOk".
const char16_t* SaveResultMessageKey(ESaveResult result);

/// Writes one scan-result file. Nothing is written before the source has been checked, so a save
/// refused for its source leaves no file. The records go to a new file beside the target, which
/// replaces it only once complete: a save that fails, is stopped or is killed half way leaves the
/// file that was there (an earlier result) as it was, and never a partial file under its name. Every write is checked. Records are written in list order up to the first
/// null entry, and the count stored is the number of blocks written. Equal results give equal bytes
/// on every build: texts are zero-filled after their terminators and the coder is deterministic.
class CResultFileWriter {
public:
    explicit CResultFileWriter(CResultFileKey key) : m_Key(std::move(key)) {}

    /// Called after every record with (records written, records in all).
    void SetProgress(std::function<void(uint32_t done, uint32_t total)> progress) {
        m_Progress = std::move(progress);
    }
    /// The user's stop flag (non-zero: stop), read before every record; null for none.
    void SetStopFlag(const std::atomic<int>* stop) { m_Stop = stop; }

    /// Writes the found files of modes 1 to 5 (source.m_Mode) to path.
    [[nodiscard]] ESaveResult WriteFileItems(const CString& path, const tagResultSource& source,
                                             const std::vector<const CFileItem*>& items);
    /// Writes the hits of a deep scan to path; the file's mode is 6 whatever source.m_Mode says.
    [[nodiscard]] ESaveResult WriteDeepScanHits(const CString& path, const tagResultSource& source,
                                                const std::vector<const tagDeepScanHit*>& hits);

private:
    template <class Item, class EncodeFn>
    ESaveResult WriteFile(const CString& path, const std::vector<uint8_t>& head,
                          const std::vector<Item>& list, size_t recordSize, EncodeFn encode);
    bool Put(const void* data, size_t length);
    bool Flush();
    bool IsStopped() const { return m_Stop && m_Stop->load() != 0; }

    CResultFileKey m_Key;
    std::function<void(uint32_t, uint32_t)> m_Progress;
    const std::atomic<int>* m_Stop = nullptr;
    CReplacingFile m_File;
    std::vector<uint8_t> m_Pending; // written in large pieces, each write checked
    bool m_WriteFailed = false;
};
