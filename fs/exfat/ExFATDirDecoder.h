// CExFATDirDecoder: turns an exFAT directory's 32-byte entries, fed in order across clusters, into
// file entry sets, so that a set that crosses one or more cluster boundaries is read whole.
#pragma once

#include "fs/exfat/ExFATEntrySet.h"

#include <array>
#include <cstdint>
#include <vector>

/// A set is collected entry by entry from its file entry on. When an entry that cannot belong to
/// it arrives, or the complete set fails its checks, the file entry alone is dropped and the
/// entries after it are read again, so a damaged set hides no set behind it. Entries that begin
/// no set (bitmap, up-case table, label, stray secondaries) are passed over; the first entry of
/// type 0x00 ends the directory.
class CExFATDirDecoder {
public:
    /// Feeds the next entry; completed sets are appended to sets. False once the directory ended.
    bool Push(CByteSpan entry, std::vector<tagExFATEntrySet>* sets);
    /// Steps over entries that could not be read: a set being collected is abandoned.
    void SkipEntries(uint64_t count);
    /// Whether the end of the directory was seen.
    bool Ended() const { return m_Ended; }

private:
    struct tagRawEntry {
        std::array<uint8_t, kExFATEntrySize> bytes;
        uint64_t index;
    };
    void Process(const tagRawEntry& e, std::vector<tagExFATEntrySet>* sets);
    void Replay(std::vector<tagExFATEntrySet>* sets);

    std::vector<tagRawEntry> m_Pending; ///< the set being collected, from its file entry
    size_t m_Needed = 0;
    uint64_t m_Index = 0;
    bool m_Ended = false;
};

/// Decodes the sets of a directory's bytes up to its end mark (tests and fuzzing).
std::vector<tagExFATEntrySet> DecodeExFATDirectory(CByteSpan bytes);
