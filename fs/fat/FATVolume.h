// CFATVolume: a FAT16 volume opened read-only by its drive letter.
#pragma once

#include "fs/fat/FATVolumeBase.h"

#include <cstdint>
#include <vector>

/// A FAT16 volume: 16-bit FAT entries and cluster numbers, and the fixed root region.
class CFATVolume : public CFATVolumeBase {
public:
    /// Opens "\\.\X:" and reads its boot sector; test IsOpened() afterwards.
    explicit CFATVolume(char16_t letter);

    /// The root region's offset divided by the cluster size (the root is read with ReadRootDir).
    uint32_t GetRootCluster() const;
    /// 2 <= n <= 0xFFEF, and the cluster exists on this volume.
    bool IsValidCluster(uint32_t n) const { return n >= 2 && n <= 0xFFEF && IsClusterInVolume(n); }
    /// The 16-bit FAT entry of cluster n.
    [[nodiscard]] bool GetFatEntry(uint16_t n, uint16_t* out);
    /// The chain from first as 16-bit cluster numbers; size 0 means unknown (see ReadClusterChain).
    [[nodiscard]] bool GetFileClusterList(uint16_t first, std::vector<uint16_t>* list, uint32_t size);
    /// Reads length bytes at cluster n (n >= 2 and on the volume).
    [[nodiscard]] bool ReadCluster(uint32_t n, void* buffer, uint32_t length) {
        return ReadClusterData(n, buffer, length);
    }
    /// The fixed root region and its entry count.
    [[nodiscard]] bool ReadRootDir(std::vector<uint8_t>* entries, uint16_t* count);
    /// The 8.3 name of a 32-byte entry.
    CString GetShortName(CByteSpan entry) const { return ShortNameOf(entry); }
    /// The long name of the entry at index of a run of entries.
    CString GetLongName(CByteSpan entries, size_t index) const { return LongNameOf(entries, index); }
    /// "%04d-%02d-%02d  %02d:%02d" of a FAT date and time word.
    static CString FormatDateTime(uint16_t date, uint16_t time);
    /// The recoverability percentage of a 32-byte entry.
    int GetRecoverPercent(CByteSpan entry) { return RecoverPercentOf(entry); }

protected:
    /// Opens the volume on a physical drive at a byte offset (CLostFATVolume).
    CFATVolume(int drive, uint64_t startOffset);
};
