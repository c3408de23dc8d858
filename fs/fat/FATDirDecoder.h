// CFATDirDecoder: turns a FAT directory's 32-byte entries, fed in order across clusters, into
// short entries with the long names that belong to them.
#pragma once

#include "fs/fat/FATDirEntry.h"

#include <cstdint>
#include <vector>

/// One short entry of a directory with its long name.
struct tagFATDirRecord {
    tagFATDirEntry entry;
    uint8_t raw[kFATDirEntrySize] = {}; ///< the short entry's bytes as stored
    CString longName;                   ///< empty when the entry has no long name that matches it
    CString shortName;                  ///< FATShortName of the entry
    uint64_t index = 0;                 ///< position of the short entry in the directory, in entries

    /// The long name, or the short name when there is none.
    const CString& Name() const { return longName.IsEmpty() ? shortName : longName; }
};

/// What one fed entry produced.
enum class EFATDirStep : uint8_t {
    kPending, ///< a long-name piece was kept for the short entry that should follow
    kRecord,  ///< a short entry is complete
    kEnd,     ///< the entry marks the end of the directory (first byte 0x00)
};

/// A long name belongs to the short entry right after it only when its pieces run in order
/// (sequence n with the last-piece flag down to 1) and carry the short name's checksum. A deleted
/// entry lost its first name byte and its pieces lost their sequence numbers, so there the pieces
/// must be deleted too, agree on one checksum and number at most 20. State is kept between calls,
/// so a name that begins in one cluster and ends in the next is read whole.
class CFATDirDecoder {
public:
    /// Feeds the next 32-byte entry; out is written when kRecord is returned.
    [[nodiscard]] EFATDirStep Push(CByteSpan entry, tagFATDirRecord* out);
    /// Forgets pieces of a long name (before the walk of another directory).
    void Reset();
    /// Steps over entries that could not be read: pieces before them belong to nothing after them.
    void SkipEntries(uint64_t count);

private:
    void Restart(const tagFATLongNameEntry& piece);
    CString TakeLongName(const tagFATDirEntry& entry);

    std::vector<tagFATLongNameEntry> m_Pieces; ///< in disk order
    bool m_PiecesValid = false;
    uint64_t m_Index = 0;
};

/// Decodes all entries of a directory's bytes up to its end mark (tests and fuzzing).
std::vector<tagFATDirRecord> DecodeFATDirectory(CByteSpan bytes);
