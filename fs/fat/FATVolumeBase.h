// CFATVolumeBase: what FAT16 and FAT32 volumes share: the device, the boot sector, the cached FAT
// block, cluster chains and cluster reads, names and the recoverability of an entry.
#pragma once

#include "fs/ClusterChain.h"
#include "fs/fat/FatBlockCache.h"
#include "fs/fat/FATBootSector.h"
#include "fs/fat/FATDirEntry.h"
#include "platform/ByteSpan.h"
#include "platform/RawFile.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

/// A FAT volume opened read-only, by drive letter or on a physical drive at a partition's byte
/// offset. Every read adds the start offset. An unopened volume answers false, 0 or empty.
class CFATVolumeBase {
public:
    virtual ~CFATVolumeBase();
    CFATVolumeBase(const CFATVolumeBase&) = delete;
    CFATVolumeBase& operator=(const CFATVolumeBase&) = delete;

    /// The partition's byte offset on its drive; 0 for a volume opened by its letter.
    virtual uint64_t GetStartOffset() const { return 0; }

    /// Whether the boot sector was read and accepted.
    bool IsOpened() const { return m_Opened; }
    EFATKind GetKind() const { return m_Kind; }
    /// The drive letter; 0 for a volume on a physical drive.
    char16_t GetDriveLetter() const { return m_Letter; }
    /// Bytes per cluster; 4096 until a boot sector has been read.
    uint32_t GetClusterSize() const { return m_Boot.clusterSize; }
    /// The accepted boot sector and the layout derived from it.
    const tagFATBootSector& GetBootSector() const { return m_Boot; }
    /// The number of data clusters (clusters 2 to count + 1 exist).
    uint32_t GetClusterCount() const { return m_Opened ? m_Boot.clusterCount : 0; }
    /// Why the open failed: the boot-sector defect (kBootAccepted when the sector was never read).
    EBootSectorDefect GetOpenDefect() const { return m_OpenDefect; }
    /// The Win32 error of the device open or the boot-sector read (0 when none).
    uint32_t GetOpenError() const { return m_OpenError; }

    /// Whether cluster n exists on this volume.
    bool IsClusterInVolume(uint32_t n) const { return m_Opened && n >= 2 && n <= m_Boot.LastCluster(); }
    /// The FAT entry of cluster n through the one-block cache (FAT32: top four bits cleared);
    /// false for a cluster outside the volume or a failed read.
    [[nodiscard]] bool ReadFatValue(uint32_t n, uint32_t* out);
    /// The cluster chain from first. With a size (not 0) the chain may hold at most
    /// ceil(size / cluster size) clusters. The walk ends at the end mark; a free, bad or reserved
    /// entry, a cluster outside the volume, or a cluster seen before fails it (list emptied). A
    /// failed FAT read ends the walk, successfully when something was listed.
    [[nodiscard]] bool ReadClusterChain(uint32_t first, uint64_t size, std::vector<uint32_t>* list);
    /// Reads length bytes at cluster n; false for a cluster outside the volume or a short read.
    [[nodiscard]] bool ReadClusterData(uint32_t n, void* buffer, uint32_t length);
    /// Reads exactly length bytes at a byte offset of the volume.
    [[nodiscard]] bool ReadVolumeBytes(uint64_t offset, void* buffer, uint32_t length);
    /// FAT16: the fixed root region (root entries x 32 bytes).
    [[nodiscard]] bool ReadRootRegion(std::vector<uint8_t>* out);

    /// The byte offset of cluster n in the volume (n must exist).
    uint64_t ClusterOffset(uint32_t n) const {
        return m_Boot.dataOffset + static_cast<uint64_t>(n - 2) * m_Boot.clusterSize;
    }
    /// ceil(size / cluster size).
    uint64_t ClustersForSize(uint64_t size) const;

    /// The recoverability percentage (0 to 100) of a 32-byte directory entry. A live entry: 100
    /// when its chain holds exactly the clusters its size needs, else 0. A deleted entry is taken
    /// as contiguous: the share of its clusters still free in the FAT (FAT32: 99 in place of 100
    /// when the entry's high cluster word is 0, since the start may then be wrong).
    int RecoverPercentOf(CByteSpan entry);
    /// The same of a decoded entry (a scan that restored a lost high word passes the record).
    int RecoverPercentOf(const tagFATDirEntry& entry);
    /// The 8.3 name of a 32-byte entry (see FATShortName).
    static CString ShortNameOf(CByteSpan entry);
    /// The long name of the short entry at index of a run of entries: the long-name entries right
    /// before it, in order and with its checksum; empty when there are none that match.
    static CString LongNameOf(CByteSpan entries, size_t index);

protected:
    /// Opens "\\.\X:" for a letter A to Z.
    CFATVolumeBase(EFATKind kind, char16_t letter);
    /// Opens "\\.\PhysicalDriveN" and reads the volume at the byte offset.
    CFATVolumeBase(EFATKind kind, int drive, uint64_t startOffset);

private:
    /// Opens the device and reads the boot sector at the volume's start; a lost partition's FAT32
    /// volume falls back to the copy at sector 6.
    void Open(const CString& devicePath, bool lostPartition = false);
    const char16_t* ClassName() const;
    EChainLink ReadLink(uint32_t current, uint32_t* next);

    CRawFile m_File;
    EFATKind m_Kind;
    char16_t m_Letter = 0;
    bool m_Opened = false;
    uint64_t m_Start = 0;
    tagFATBootSector m_Boot;
    EBootSectorDefect m_OpenDefect = kBootAccepted;
    uint32_t m_OpenError = 0;
    CFatBlockCache m_Fat;
    CClusterVisitSet m_Visited;          ///< clusters of the chain being walked
};
