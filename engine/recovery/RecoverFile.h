// CRecoverFile: the base of the recoverers that turn a found file back into bytes.
#pragma once

#include "engine/FileItem.h"
#include "engine/scan/ScanContext.h"
#include "engine/ScanOwner.h"
#include "platform/OutputFolder.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class IRecoverSink;

/// The partition a file of the lost-partition mode lies on: its physical drive and byte offset
/// ((start sector + hidden sectors) x bytes per sector, in 64 bits).
struct tagLostPartitionVolume {
    int m_Drive = -1;
    uint64_t m_StartOffset = 0;
};

/// Which volume a recoverer has open: a drive letter, or a lost partition's drive and offset.
struct tagRecoverVolumeKey {
    char16_t m_Letter = 0;
    int m_Drive = -1;
    uint64_t m_StartOffset = 0;
    bool operator==(const tagRecoverVolumeKey& other) const {
        return m_Letter == other.m_Letter && m_Drive == other.m_Drive && m_StartOffset == other.m_StartOffset;
    }
};

/// What a recovery came to.
enum class ERecoverResult : uint8_t {
    kRecovered,  ///< every byte was read and written
    kIncomplete, ///< written as far as the disk holds it: clusters that could not be read hold zeros,
                 ///< or a size read off the disk went past what the file's runs or the volume hold
    kFailed,     ///< nothing is left at the destination
    kStopped,    ///< the stop flag ended it; nothing is left at the destination
};

/// How copying a file's bytes into a sink went.
enum class ECopy : uint8_t {
    kDone,
    kIncomplete, ///< unreadable stretches were written as zeros (previews), or the size was cut
    kSinkFailed,
    kStopped,
    kReadFailed, ///< a read of the file's bytes failed or came back short; the volume still answers
    kSourceGone, ///< a read failed and the volume no longer answers at its start either
};

/// A preview is held in memory; a whole-file preview larger than this is refused.
constexpr uint64_t kMaxPreviewBytes = 256ull * 1024 * 1024;
/// The chunk of the NTFS copy.
constexpr uint32_t kRecoverChunkBytes = 65536;

/// One recoverer per file system. It opens its volume by the drive letter of the volume (the first
/// character of its root path) or, in the lost-partition mode, on the physical drive at the
/// partition's offset, and keeps it open for its next calls on the same volume, so a recovery run
/// that keeps one recoverer opens the volume once. A recoverer is used by one thread at a time.
/// Progress (per mille) and the stop notice go to the progress owner, message boxes are asked of
/// it; it may be null.
class CRecoverFile {
public:
    explicit CRecoverFile(IScanOwner* progress) : m_Progress(progress) {}
    virtual ~CRecoverFile() = default;
    CRecoverFile(const CRecoverFile&) = delete;
    CRecoverFile& operator=(const CRecoverFile&) = delete;

    /// Unused by every caller; does nothing.
    virtual bool Reserved(uint32_t, uint32_t, uint32_t, uint32_t) { return false; }
    /// The first length bytes of the file, or all of it when length is 0, into *out. False (and *out
    /// untouched) when the volume, the record or a read fails.
    [[nodiscard]] virtual bool Preview(const tagScanVolume* volume, const tagLostPartitionVolume* lost,
                                       const CFileItem* item, uint64_t length, int mode, std::vector<uint8_t>* out);
    /// Writes the file. With destinationIsFile the destination is the whole output path (made safe
    /// by the caller) and failures are shown as message boxes; else it is a folder, in which a new
    /// file named after the item (made safe, counted past existing names) is created. A stop flag
    /// that turns non-zero ends the copy. Whatever ends it early (stop, full disk, failed write, a
    /// read of the file that fails or comes back short) deletes the output; no empty file is left
    /// by a failure. When the volume no longer answers at all (the source has gone), the volume
    /// error is reported as for a volume that fails its check, which ends a recovery run.
    [[nodiscard]] virtual ERecoverResult Recover(const tagScanVolume* volume, const tagLostPartitionVolume* lost,
                                                 const CFileItem* item, int mode, const CString& destination,
                                                 const std::atomic<int>* stopFlag, bool destinationIsFile) = 0;
    /// Recover into a folder the caller holds open (MakeOutputFolder): the file is created inside
    /// that folder itself, so a folder of its path that was swapped for a link after it was made
    /// is never followed.
    [[nodiscard]] ERecoverResult RecoverInto(const tagScanVolume* volume, const tagLostPartitionVolume* lost,
                                             const CFileItem* item, int mode, const COutputFolder& folder,
                                             const std::atomic<int>* stopFlag);

    /// Posts WM_RECOVER_PROGRESS with done x 1000 / total (per mille, 0 for a total of 0), only when
    /// that differs from the last value posted for the file: a window's queue holds a few thousand
    /// posted messages, and one per cluster of a large file would crowd out the run's other messages.
    void PostProgress(uint64_t done, uint64_t total);
    /// The Win32 error of the destination when the last Recover failed there (the output could not
    /// be created or written); 0 when it failed on the source's side or did not fail.
    uint32_t GetOutputError() const { return m_OutputError; }

protected:
    /// The output path of Recover; empty when no safe path inside the destination folder exists.
    /// folder: the destination folder held open, in which names are looked up (may be null).
    static CString MakeOutputPath(const CFileItem& item, const CString& destination, bool destinationIsFile,
                                  const COutputFolder* folder = nullptr);
    /// Creates the output (MakeOutputPath; a name taken between the check and the creation gets the
    /// next free one) and has copy fill it, then turns how that went into the result, with the boxes
    /// of a single destination file. A copy that fails or is stopped deletes the output. The copy
    /// starts the file's progress anew; a file written to its end leaves the bar full.
    [[nodiscard]] ERecoverResult WriteOutput(const CFileItem& item, const CString& destination, bool destinationIsFile,
                                             const std::function<ECopy(IRecoverSink&)>& copy);
    /// The volume failed its check, or has gone: the "ErrorWhenRecover" box and WM_RECOVER_STOP (1, 0).
    void ReportVolumeError();
    /// An information box of a "Message" key, given as the key table stores it.
    void ShowInfo(const char* encodedKey);
    /// An error box of a "Message" key with a system error code.
    void ShowError(const char* encodedKey, uint32_t errorCode);
    static bool IsStopSet(const std::atomic<int>* stopFlag) { return stopFlag && stopFlag->load() != 0; }

    IScanOwner* m_Progress;
    const COutputFolder* m_Folder = nullptr; ///< the held folder of a RecoverInto call, else null
    uint32_t m_OutputError = 0;
    int64_t m_PostedPerMille = -1; ///< the last per mille posted for the file being written, -1 for none
};

/// The last component of a path (the text after its last "\\" or "/").
CString FileNameOf(const CString& path);

/// The letter of the volume's root path, or 0.
char16_t RecoverDriveLetter(const tagScanVolume* volume);
