// CPartitionScanControl: the search for partitions that no partition table lists any more.
#pragma once

#include "disk/PartitionEntry.h"
#include "disk/PhysicalDiskInfo.h"
#include "disk/VolumeInfo.h"
#include "engine/partitions/PartitionSearchWindow.h"
#include "engine/ScanOwner.h"
#include "platform/ByteSpan.h"
#include "platform/Event.h"
#include "platform/RawFile.h"
#include "platform/Thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class CScanContext;

/// One known partition as both searches see it.
struct tagKnownExtent {
    uint64_t m_Start = 0;  ///< sectors
    uint64_t m_Length = 0; ///< sectors
    uint32_t m_Hidden = 0;
};

/// A place where a partition may have been.
struct tagCandidateArea {
    uint64_t m_Start = 0;
    uint64_t m_Length = 0;
};

/// Finds lost partitions on one physical drive: the quick search tests likely boot-sector positions
/// in the gaps between the known partitions; the deep search (a worker) probes the whole drive at
/// the usual alignments. Found partitions are kept, in the order found, until the object goes.
/// A partition's volume begins at m_StartSector + m_HiddenSectors.
class CPartitionScanControl {
public:
    explicit CPartitionScanControl(IScanOwner* owner);
    ~CPartitionScanControl();
    CPartitionScanControl(const CPartitionScanControl&) = delete;
    CPartitionScanControl& operator=(const CPartitionScanControl&) = delete;

    /// The drive to search; its record is copied.
    void SetDisk(int diskNumber, const PhysicalDiskInfo* disk);
    void SetDialogWindow(IPartitionSearchWindow* window) { m_DialogWindow = window; }
    /// Called on the deep-search worker for every partition it adds; the main window hands the
    /// row of its lost-partition list over to its user-interface thread.
    void SetRowSink(std::function<void(const PartitionEntry&)> sink) { m_RowSink = std::move(sink); }
    /// How Stop waits for the worker: the Windows main window waits while pumping its messages;
    /// without one, a plain wait.
    void SetStopWaiter(std::function<void(CThread&)> waiter) { m_StopWaiter = std::move(waiter); }
    bool IsRunning() const { return !m_Stop.load(); }

    /// Unless keep: no drive, no partition. Joins a worker that is ending and releases it.
    void Reset(bool keep);
    /// Sets the stop flag and waits for the worker.
    void Stop();
    void Pause();
    void Resume();

    /// The quick search over the gaps between the known partitions; the volumes are those of this
    /// drive (the caller runs it for drives with a mounted fixed volume). 1 when it found any.
    int QuickParsePartition(const std::vector<VolumeInfo>& volumes, IVolumeApi& api = GetSystemVolumeApi());
    /// Starts the deep search on a worker; false without an owner or while one runs.
    [[nodiscard]] bool StartDeepScan(const std::vector<VolumeInfo>& volumes = {}, IVolumeApi& api = GetSystemVolumeApi());
    /// Lists every file, live or deleted, of a found partition on a worker: the files go to the owner,
    /// which gets WM_SCAN_FINISHED at the end; Stop, Pause and Resume act on it. Set the drive with
    /// SetDisk first. False without an owner or while a worker runs.
    [[nodiscard]] bool StartListPartition(const PartitionEntry& partition);
    /// The deep search itself, on the calling thread (the worker's body; tools call it directly).
    void DeepScanDisk(const std::vector<VolumeInfo>& volumes, IVolumeApi& api);

    /// The partition whose boot sector lies at start + hidden, when it is a sound NTFS, FAT32 or
    /// FAT16 one whose hidden-sectors field agrees (hidden 0 accepts any).
    std::unique_ptr<PartitionEntry> CheckPartitionIsValid(uint64_t start, uint32_t hidden);
    /// Tries each area; 1 when any partition was found.
    int FindLostPartition(const std::vector<tagCandidateArea>& areas, const std::vector<uint32_t>& hiddenValues,
                          int tableStyle);
    /// The $Volume name of the NTFS volume whose boot sector (at lba) is given; empty when unreadable.
    CString ReadNTFSLabel(uint64_t lba, CByteSpan bootSector);

    /// The known partitions of the drive: from its volumes when they are at least as many as the
    /// table's entries and give their extents, else from the table.
    std::vector<tagKnownExtent> GetKnownExtents(const std::vector<VolumeInfo>& volumes, IVolumeApi& api,
                                                int* tableStyle);
    /// The candidate areas between and around sorted extents.
    static std::vector<tagCandidateArea> FindCandidateAreas(const std::vector<tagKnownExtent>& sorted,
                                                            uint64_t diskSectors, int tableStyle,
                                                            std::vector<uint32_t>* hiddenValues);
    static void SortByStart(std::vector<tagKnownExtent>* extents);
    static bool IsKnownStart(const std::vector<tagKnownExtent>& extents, uint64_t lba);
    /// The found partition of the drive set last whose volume begins at that sector, or null.
    const PartitionEntry* FindPartitionByVolumeStart(uint64_t firstSector) const;

    /// Copies of the partitions found so far.
    std::vector<PartitionEntry> GetFoundPartitions() const;
    /// The deep search's fixed passes as (first LBA, step): four on drives of 16 GB or less. Besides
    /// them the search looks where each partition it finds ends, and on small drives along the
    /// cylinders of each geometry the boot sectors it finds record.
    static std::vector<std::pair<uint64_t, uint64_t>> DeepPasses(float sizeGB);

    /// Reads count sectors (at most 264) at lba from the drive opened for the search (or opened for
    /// this read when no search holds it). Returns 0 or a Win32 error code.
    [[nodiscard]] uint32_t ReadSectors(uint64_t lba, uint32_t count, std::vector<uint8_t>* out);

private:
    [[nodiscard]] uint32_t OpenDrive();
    void CloseDrive();
    void PostProgress(int32_t done, int32_t total, const CString& text, bool visible);
    /// The $Volume name of the NTFS volume whose first sector is lba; empty when unreadable.
    CString ReadVolumeLabel(uint64_t lba);
    /// Whether an NTFS volume whose first sector is lba opens and reads as one.
    bool IsIntactNTFSVolume(uint64_t lba);
    void FinishDeepScan();
    void ListPartitionFiles();

    IScanOwner* m_Owner;
    int32_t m_DiskNumber = -1;
    const PartitionEntry* m_Partition = nullptr;
    std::vector<std::unique_ptr<PartitionEntry>> m_FoundPartitions;
    mutable std::mutex m_FoundLock;
    int32_t m_BytesPerSector = 512;
    IPartitionSearchWindow* m_DialogWindow = nullptr;
    bool m_HasDisk = false;
    PhysicalDiskInfo m_Disk;
    std::unique_ptr<CThread> m_Thread;
    std::unique_ptr<CManualResetEvent> m_PauseEvent;
    std::atomic<bool> m_Stop{true};
    std::atomic<bool> m_Paused{false};
    std::atomic<int> m_PostToOwner{1};
    std::function<void(const PartitionEntry&)> m_RowSink;
    std::function<void(CThread&)> m_StopWaiter;
    CRawFile m_Drive;        ///< the drive, opened once per search
    std::mutex m_DriveLock;  ///< guards m_Drive's opening and closing
    uint64_t m_LastReportMs = 0;
    PartitionEntry m_ListedPartition;        ///< the partition StartListPartition lists
    std::shared_ptr<CScanContext> m_ListScan; ///< the listing's flags, set while its worker lives
};
