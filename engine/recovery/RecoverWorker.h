// CRecoverWorker: the recovery of checked found files (modes 1 to 5) to a destination folder, on a
// thread of its own.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"
#include "engine/deepscan/HitCarver.h"
#include "engine/recovery/RecoverFile.h"
#include "engine/scan/ScanContext.h"
#include "engine/ScanOwner.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

/// What one recovery writes. The items are borrowed: they must stay alive and unchanged until the
/// worker has ended (the worker's destructor waits for that).
struct tagRecoverRequest {
    CString m_Destination;                 ///< the folder the files go to (made when missing)
    /// m_Destination is the whole path of the one output file, as the user chose it (a save
    /// dialog that asked before replacing); m_KeepStructure is then ignored.
    bool m_DestinationIsFile = false;
    bool m_KeepStructure = false;          ///< rebuild each file's former folders under it
    int m_Mode = 0;                        ///< the recovery mode of the items, 1 to 5
    tagScanVolume m_Volume;                ///< modes 1 to 4: the scanned volume and its file system
    tagLostPartitionVolume m_Lost;         ///< mode 5: the partition (m_Volume names its file system)
    std::vector<const CFileItem*> m_Files; ///< in list order; a null entry is passed over
    /// Mode 4, where the files come from several drives: the volume of a drive letter (null: none).
    /// Unset: m_Volume serves every file.
    std::function<const tagScanVolume*(char16_t letter)> m_FindVolume;
};

/// What a recovery of deep-scan hits (mode 6) writes. The hits are borrowed, as the files are.
struct tagCarveRequest {
    CString m_Destination;                     ///< the folder, or the one output file
    bool m_DestinationIsFile = false;          ///< one hit, to the path the user chose (replacing a file there)
    bool m_PerExtension = false;               ///< one sub-folder per extension instead of "Quelvar"
    std::vector<const tagDeepScanHit*> m_Hits; ///< in list order; a null entry is passed over
};

/// How a recovery run ended.
enum class ERecoverRunEnd : uint8_t {
    kDone,              ///< every file was tried
    kStopped,           ///< the stop flag ended it; the file in progress was deleted
    kNoSpace,           ///< a file was larger than the destination's free space ("DiskNoSpace")
    kSourceGone,        ///< the source could not be read any more ("ErrorWhenRecover")
    kUnknownFileSystem, ///< no recoverer for the file system ("FileSystemUnknow")
    kNoDestination,     ///< the destination folder could not be made
};

/// The counts of one run.
struct tagRecoverRunResult {
    ERecoverRunEnd m_End = ERecoverRunEnd::kDone;
    uint32_t m_Recovered = 0;  ///< written completely
    uint32_t m_Incomplete = 0; ///< written with zeros where the disk could not be read
    uint32_t m_Unwritable = 0; ///< the destination refused the file or its folder
    uint32_t m_Failed = 0;     ///< failed on the source's side; nothing left at the destination
};

/// Called on the worker after each file that was tried: its index in the request, the result and
/// the destination's Win32 error when it refused the file (else 0).
using RecoverItemFn =
    std::function<void(size_t index, const CFileItem& item, ERecoverResult result, uint32_t outputError)>;

/// The folder a file goes to: the destination itself, or with keepStructure the destination followed
/// by the file's folder below its volume root (the drive letter dropped, a lost partition's leading
/// "\" too), with every "$RECYCLE.BIN" component shown as the cached "Recycle" text. Each folder is
/// made or entered by MakeOutputFolder, so whatever the names on disk hold the folder lies inside
/// the destination; *folder receives it held open. A Win32 error code when it cannot be made.
[[nodiscard]] uint32_t MakeRecoverOutputFolder(const CFileItem& item, const CString& destination,
                                               bool keepStructure, COutputFolder* folder);

/// Runs one recovery. The volume is opened once for the run (once per drive in mode 4) and kept
/// open until the run ends. Before each file the worker checks the stop flag and the destination's free
/// space against the file's size, posts WM_RECOVER_PROGRESS (index, count) to the dialog (lParam is
/// the count, never 0: the dialog shows "RecoveredCount" of the two and "InRecovering" of the item's
/// name), makes the output folder and hands the file to the recoverer of the file system, which posts
/// WM_RECOVER_PROGRESS (per mille, 0) while it copies. A file the recoverer fails, or the destination
/// refuses, is counted and the run goes on: a read of its bytes that fails or comes back short
/// fails that file alone (its partial output deleted). A stop, too little free space, a source that
/// cannot be read any more (the volume no longer answers: the recoverer's "ErrorWhenRecover" and
/// WM_RECOVER_STOP (1, 0)) or an unknown file system ends it. Every box is asked of the dialog; the dialog handles WM_RECOVER_STOP (1, 0) as its
/// Stop and shows its closing question itself from GetResult().
class CRecoverWorker {
public:
    /// dialog: receives the progress, WM_RECOVER_STOP and the message boxes (the dialog, or a queue).
    explicit CRecoverWorker(std::shared_ptr<IScanOwner> dialog);
    /// Stops a running recovery and waits for it: the borrowed items are not touched afterwards.
    ~CRecoverWorker();
    CRecoverWorker(const CRecoverWorker&) = delete;
    CRecoverWorker& operator=(const CRecoverWorker&) = delete;

    // Called on the user-interface thread.
    /// Starts the recovery; onItem and onEnd (either may be empty) are called on the worker, onEnd
    /// as its last step (the dialog closes itself then). False when a recovery already runs or no
    /// thread could be started.
    [[nodiscard]] bool Start(tagRecoverRequest request, RecoverItemFn onItem,
                             std::function<void(const tagRecoverRunResult&)> onEnd);
    /// The user's stop: the copy in progress ends at its next chunk, deletes its output, and the run
    /// ends.
    void Stop() { m_Stop.store(1); }
    /// Waits up to timeoutMs (negative: without limit); true when no recovery runs.
    bool Wait(int64_t timeoutMs);
    /// The counts of the last run (valid once Wait is true).
    tagRecoverRunResult GetResult() const;

    /// Runs a recovery on the calling thread, with the same steps, progress and messages as the
    /// worker.
    static tagRecoverRunResult RunRecover(const tagRecoverRequest& request, IScanOwner& dialog,
                                          const std::atomic<int>* stop, const RecoverItemFn& onItem);

    /// Mode 6: carves the hits through carver (its source and stop flag set), on the calling thread.
    /// It posts WM_RECOVER_PROGRESS (index, count) when the hit it shows changes (the first not yet
    /// ended, whose number and name the dialog shows) and (per mille of that hit's bytes written, 0)
    /// as its chunks are written, so the bar moves within a large hit. It asks for "DiskNoSpace"
    /// when the destination had no room and "ErrorWhenRecover" when the source could not be read
    /// any more. A hit that a stop ends leaves no file and is not counted.
    static tagCarveStats RunCarve(CHitCarver& carver, const tagCarveRequest& request, IScanOwner& dialog);

private:
    std::shared_ptr<IScanOwner> m_Dialog;
    CThread m_Thread;
    tagRecoverRequest m_Request;
    std::atomic<int> m_Stop{0};
    tagRecoverRunResult m_Result;
};
