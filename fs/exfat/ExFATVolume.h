// CExFATVolume: an exFAT volume opened read-only by its drive letter: boot sector, cached FAT
// block, cluster chains and reads, entry sets, allocation bitmap and up-case table.
#pragma once

#include "fs/ClusterChain.h"
#include "fs/fat/FatBlockCache.h"
#include "fs/exfat/ExFATBootSector.h"
#include "fs/exfat/ExFATEntrySet.h"
#include "fs/exfat/ExFATUpcaseTable.h"
#include "platform/ByteSpan.h"
#include "platform/RawFile.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

/// An exFAT volume. Every read adds GetStartOffset(). An unopened volume answers false, 0 or empty.
class CExFATVolume {
public:
    /// Opens "\\.\X:" and reads its boot sector; test IsOpened() afterwards.
    explicit CExFATVolume(char16_t letter);
    virtual ~CExFATVolume();
    CExFATVolume(const CExFATVolume&) = delete;
    CExFATVolume& operator=(const CExFATVolume&) = delete;

    /// The partition's byte offset on its drive; 0 for a volume opened by its letter.
    virtual uint64_t GetStartOffset() const { return 0; }

    bool IsOpened() const { return m_Opened; }
    /// Bytes per cluster; 4096 until a boot sector has been read.
    uint32_t GetClusterSize() const { return m_Boot.clusterSize; }
    /// The drive letter; 0 for a volume on a physical drive.
    char16_t GetDriveLetter() const { return m_Letter; }
    /// The number of clusters of the cluster heap (clusters 2 to count + 1 exist).
    uint32_t GetClusterCount() const { return m_Opened ? m_Boot.clusterCount : 0; }
    /// The root directory's first cluster.
    uint32_t GetRootCluster() const { return m_Opened ? m_Boot.rootCluster : 0; }
    const tagExFATBootSector& GetBootSector() const { return m_Boot; }
    /// Why the open failed: the boot-sector defect (kBootAccepted when the sector was never read).
    EBootSectorDefect GetOpenDefect() const { return m_OpenDefect; }
    /// The Win32 error of the device open or the boot-sector read (0 when none).
    uint32_t GetOpenError() const { return m_OpenError; }

    /// Whether cluster n exists on this volume.
    bool IsValidCluster(uint32_t n) const { return m_Opened && n >= 2 && n <= m_Boot.LastCluster(); }
    /// The 32-bit FAT entry of cluster n through the one-block cache.
    [[nodiscard]] bool GetFatEntry(uint32_t n, uint32_t* out);
    /// Reads length bytes at cluster n; false for a cluster outside the volume or a short read.
    [[nodiscard]] bool ReadCluster(uint32_t n, void* buffer, uint32_t length);
    /// Reads exactly length bytes at a byte offset of the volume.
    [[nodiscard]] bool ReadVolumeBytes(uint64_t offset, void* buffer, uint32_t length);
    /// The FAT chain from first; with a size (not 0) it may hold at most ceil(size / cluster size)
    /// clusters. A free, bad or reserved entry, a cluster outside the volume or seen before fails
    /// the walk (list emptied); the end mark 0xFFFFFFFF ends it.
    [[nodiscard]] bool GetFileClusterList(uint32_t first, std::vector<uint32_t>* list, uint64_t size);
    /// The clusters first, first + 1, ... that cover size bytes; false when they pass the volume's end
    /// or number more than kMaxListedClusters.
    [[nodiscard]] bool GetContiguousClusters(uint32_t first, uint64_t size,
                                             std::vector<uint32_t>* list) const;
    /// ceil(size / cluster size).
    uint64_t ClustersForSize(uint64_t size) const;

    /// The recoverability percentage (0 to 100) of an entry set (0 for an empty one). The clusters
    /// are the contiguous run (no FAT chain) or the chain, which must hold exactly the clusters the
    /// size needs. The allocation bitmap then says how many are still what the set needs: free for
    /// a deleted set, allocated for a live one. Without a bitmap, a contiguous run counts the
    /// clusters whose FAT entry is 0, and a complete chain gives 100.
    int GetRecoverPercent(CByteSpan entrySet);

    /// Whether cluster n is marked in use in the allocation bitmap; false when n is outside the
    /// volume or the bitmap cannot be read.
    [[nodiscard]] bool IsClusterAllocated(uint32_t n, bool* allocated);
    /// Whether the allocation bitmap was found and read (read on first use).
    bool HasAllocationBitmap();
    /// The up-case table (read on first use); null when it cannot be read or its checksum fails.
    const CExFATUpcaseTable* GetUpcaseTable();

    static int ClassifyEntry(CByteSpan entry) { return ClassifyExFATEntry(entry); }
    static uint8_t GetSecondaryCount(CByteSpan entry) { return ExFATSecondaryCount(entry); }
    static uint64_t GetFileSize(CByteSpan entrySet) { return ExFATSetFileSize(entrySet); }
    static uint8_t GetStreamFlags(CByteSpan entrySet) { return ExFATSetStreamFlags(entrySet); }
    static uint32_t GetFirstCluster(CByteSpan entrySet) { return ExFATSetFirstCluster(entrySet); }
    static CString GetEntryName(CByteSpan entrySet, int secondaryCount) {
        return ExFATSetName(entrySet, secondaryCount);
    }
    static CString FormatEntryTime(CByteSpan entrySet, int which) {
        return ExFATSetTimeText(entrySet, which);
    }

    /// The allocation bitmap and the up-case table are at most this large here.
    static constexpr uint64_t kMaxBitmapBytes = 128ull * 1024 * 1024;
    /// The most clusters GetContiguousClusters lists (256 MiB of list); a longer run is walked, not listed.
    static constexpr uint64_t kMaxListedClusters = 64ull * 1024 * 1024;

protected:
    /// Opens "\\.\PhysicalDriveN" and reads the volume at the byte offset (CLostExFATVolume).
    CExFATVolume(int drive, uint64_t startOffset);

private:
    void Open(const CString& devicePath);
    void LoadRootMetadata();
    bool ReadClusterStream(uint32_t first, uint64_t length, std::vector<uint8_t>* out);
    EChainLink ReadLink(uint32_t current, uint32_t* next);

    CRawFile m_File;
    char16_t m_Letter = 0;
    bool m_Opened = false;
    uint64_t m_Start = 0;
    tagExFATBootSector m_Boot;
    EBootSectorDefect m_OpenDefect = kBootAccepted;
    uint32_t m_OpenError = 0;
    CFatBlockCache m_Fat;
    bool m_RootMetadataLoaded = false;
    std::vector<uint8_t> m_Bitmap;
    bool m_HasBitmap = false;
    CExFATUpcaseTable m_Upcase;
    CClusterVisitSet m_Visited; ///< clusters of the chain being walked
};
