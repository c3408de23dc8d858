// CFAT32Volume: a FAT32 volume opened read-only by its drive letter.
#pragma once

#include "fs/fat/FATVolumeBase.h"

#include <cstdint>
#include <vector>

/// A FAT32 volume: 28-bit FAT entries (the top four bits cleared) and a root directory in clusters.
class CFAT32Volume : public CFATVolumeBase {
public:
    /// Opens "\\.\X:" and reads its boot sector; test IsOpened() afterwards.
    explicit CFAT32Volume(char16_t letter);

    /// The boot sector's root directory cluster.
    uint32_t GetRootCluster() const { return IsOpened() ? GetBootSector().rootCluster : 0; }
    /// 2 <= n <= 0x0FFFFFEF, and the cluster exists on this volume.
    bool IsValidCluster(uint32_t n) const { return n >= 2 && n <= 0x0FFFFFEF && IsClusterInVolume(n); }
    /// The FAT entry of cluster n with its top four bits cleared.
    [[nodiscard]] bool GetFatEntry(uint32_t n, uint32_t* out) { return ReadFatValue(n, out); }
    /// The chain from first; size 0 means unknown (see ReadClusterChain).
    [[nodiscard]] bool GetFileClusterList(uint32_t first, std::vector<uint32_t>* list, uint32_t size) {
        return ReadClusterChain(first, size, list);
    }
    /// Reads length bytes at cluster n (n >= 2 and on the volume).
    [[nodiscard]] bool ReadCluster(uint32_t n, void* buffer, uint32_t length) {
        return ReadClusterData(n, buffer, length);
    }
    /// The 8.3 name of a 32-byte entry.
    CString GetShortName(CByteSpan entry) const { return ShortNameOf(entry); }
    /// The long name of the entry at index of a run of entries.
    CString GetLongName(CByteSpan entries, size_t index) const { return LongNameOf(entries, index); }
    /// "%04d-%02d-%02d  %02d:%02d" of a FAT date and time word.
    static CString FormatDateTime(uint16_t date, uint16_t time);
    /// The recoverability percentage of a 32-byte entry, with 99 for a deleted entry whose high
    /// cluster word is 0.
    int GetRecoverPercent(CByteSpan entry) { return RecoverPercentOf(entry); }

protected:
    /// Opens the volume on a physical drive at a byte offset (CLostFAT32Volume).
    CFAT32Volume(int drive, uint64_t startOffset);
};
