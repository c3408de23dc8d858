// CResultFileReader: reads a scan-result file back into found files or deep-scan hits.
#pragma once

#include "engine/resultfile/ResultFileFormat.h"
#include "engine/resultfile/ResultFileKey.h"
#include "platform/ByteSpan.h"
#include "platform/RawFile.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CResultFileInput;

/// How a load ended.
enum class ELoadResult : uint8_t {
    kLoaded,          ///< every readable record is in the result
    kCannotOpen,      ///< the file cannot be opened, or is shorter than its header
    kBadMode,         ///< the mode digit is not "1" to "6"
    kBadSourceBlock,  ///< the file ends inside its source block
    kSourceNotOpened, ///< the source cannot be opened, or the file names no device path
    kWrongDisk,       ///< the source's size differs or cannot be measured; or a bad partition block
    kBadSourceKind,   ///< a deep-scan file names a source kind other than a volume or a drive
    kBadRecord,       ///< a record holds what no saved result can (see ReadFileItems, ReadDeepScanHits)
    kTruncated,       ///< the file ends before the blocks it announces
    kNoMemory,
    kStopped, ///< the user stopped the load; nothing was kept
};

/// The "Message" key of the error box a load ending this way shows, or null for none.
const char16_t* LoadResultMessageKey(ELoadResult result);
/// Whether a load ending this way clears all results of the main window, as a bad record does.
bool LoadResultClearsResults(ELoadResult result);

/// What a loaded file gives the program. The found files or hits are new objects the receiver owns;
/// the source stays open for previews, thumbnails and carving.
struct tagLoadedResult {
    int m_FileMode = 0;           ///< the mode digit of the file, 1 to 6
    int m_RecoverMode = 0;        ///< the mode the program takes (LoadedRecoverMode)
    tagResultSource m_Source;     ///< the source as stored: letter, kind, drive number, size, partition
    CString m_SourcePath;         ///< the device path that was opened
    CRawFile m_SourceHandle;      ///< the source, open read-only
    uint32_t m_StoredCount = 0;   ///< N as stored, also when blocks were skipped
    uint32_t m_SkippedBlocks = 0; ///< blocks that did not decode to exactly one record
    std::vector<std::unique_ptr<CFileItem>> m_FoundFiles;    ///< modes 1 to 5, in file order
    std::vector<std::unique_ptr<tagDeepScanHit>> m_DeepHits; ///< mode 6, in file order
};

/// Reads one scan-result file. Every count, length and text read from the file is checked: a block
/// length outside 1 to the record's worst case is skipped unread, a block is decoded with the
/// record's size as the bound and skipped unless it gives exactly one record, texts are read only
/// inside their fields, and only device paths of the shapes the saver writes are ever opened. A
/// hostile file ends in one of the results above, never in a read outside a buffer.
class CResultFileReader {
public:
    explicit CResultFileReader(CResultFileKey key) : m_Key(std::move(key)) {}

    /// Called before every block with (block index, N).
    void SetProgress(std::function<void(uint32_t index, uint32_t total)> progress) {
        m_Progress = std::move(progress);
    }
    /// The user's stop flag (non-zero: stop), read before every block; null for none.
    void SetStopFlag(const std::atomic<int>* stop) { m_Stop = stop; }

    /// The check before a load starts: opens the file and reads its mode digit into *mode.
    /// kCannotOpen or kBadMode when it is not a file to load.
    [[nodiscard]] ELoadResult ReadFileMode(const CString& path, int* mode) const;
    /// Reads the file at path; *out is written only with kLoaded.
    [[nodiscard]] ELoadResult Read(const CString& path, tagLoadedResult* out);
    /// Reads a file's bytes held in memory (borrowed for the call); *out only with kLoaded.
    [[nodiscard]] ELoadResult ReadMemory(CByteSpan bytes, tagLoadedResult* out);

private:
    ELoadResult ReadInput(CResultFileInput& in, tagLoadedResult* out);
    ELoadResult ReadSourceBlock(CResultFileInput& in, tagLoadedResult* out);
    ELoadResult OpenSource(tagLoadedResult* out);
    ELoadResult ReadPartitionBlock(CResultFileInput& in, tagLoadedResult* out);
    ELoadResult ReadFileItems(CResultFileInput& in, tagLoadedResult* out);
    ELoadResult ReadDeepScanHits(CResultFileInput& in, tagLoadedResult* out);
    template <class OnRecord>
    ELoadResult ReadBlocks(CResultFileInput& in, size_t recordSize, tagLoadedResult* out, OnRecord onRecord);
    bool IsStopped() const { return m_Stop && m_Stop->load() != 0; }

    CResultFileKey m_Key;
    std::function<void(uint32_t, uint32_t)> m_Progress;
    const std::atomic<int>* m_Stop = nullptr;
};
