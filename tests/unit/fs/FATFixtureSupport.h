// Helpers of the FAT and exFAT tests: the oracle listing of The Sleuth Kit, our own listing of a
// volume through the directory walk, and reading a listed file's bytes.
#pragma once

#include "fs/DirEntryInfo.h"
#include "fs/DirectorySource.h"
#include "fs/exfat/ExFATVolume.h"
#include "fs/fat/FATVolumeBase.h"
#include "platform/String.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

/// One line of IMAGE.oracle (tests/fixtures/tsk-listing.py).
struct tagOracleEntry {
    bool directory = false;
    bool deleted = false;
    std::string path; ///< "/"-separated, UTF-8
    uint64_t size = 0;
    uint32_t firstCluster = 0;
    std::string written, accessed, created; ///< "YYYY-MM-DD hh:mm:ss", zeros when unset
    std::string shortName;
};
bool ReadOracle(const CString& imagePath, std::vector<tagOracleEntry>* entries);

/// One entry of our listing with its "/"-separated path.
struct tagListedEntry {
    std::string path;
    tagDirEntryInfo info;
};
/// Every entry that the directory walk lists, live and deleted, volume labels left out.
std::vector<tagListedEntry> ListVolume(IDirectorySource& source);

/// "YYYY-MM-DD hh:mm:ss" of a stamp, as the oracle writes it; zeros when there is none.
std::string OracleTimeText(const tagFATTime& t, bool has);

/// The bytes of a listed file: along its chain when live, from its first cluster on when deleted
/// (its chain is gone). False when a cluster cannot be read or the chain does not fit the size.
bool ReadListedFile(CFATVolumeBase& volume, const tagDirEntryInfo& e, std::vector<uint8_t>* out);
bool ReadListedFile(CExFATVolume& volume, const tagDirEntryInfo& e, std::vector<uint8_t>* out);

/// Our entry for a manifest file: the same path (for a deleted 8.3 name, with '_' for its first
/// character, which deletion overwrote).
const tagListedEntry* FindListed(const std::vector<tagListedEntry>& listing, const tagManifestEntry& m);
/// Takes out of ours the entry that an oracle line stands for (the same path, state and first
/// cluster); null when there is none.
const tagListedEntry* TakeMatch(std::vector<const tagListedEntry*>* ours, const tagOracleEntry& o);

/// Every oracle line has an entry of ours with its path, state, first cluster, kind, size (FAT:
/// files only, as TSK counts a directory's clusters), times and (FAT) 8.3 name; and every entry of
/// ours is in the oracle.
void ExpectListingMatchesOracle(const std::vector<tagListedEntry>& listing,
                                const std::vector<tagOracleEntry>& oracle, bool fat);

/// The start of an MBR partition (0-based index) of a disk image, in bytes.
uint64_t MbrPartitionOffset(const CString& diskPath, int index);
/// The manifest's field "mtime=SECONDS", or -1.
int64_t ManifestMtime(const std::string& extra);
/// Whether the manifest's extra fields hold a word.
bool ManifestHas(const std::string& extra, const char* word);
