// The deleted-file walks of FAT16, FAT32 and exFAT volumes, their start-folder lookup and the rules
// in which the three differ.
#pragma once

#include "fs/DirEntryInfo.h"
#include "platform/String.h"

#include <cstdint>

class CExFATVolume;
class CFATVolumeBase;
class CScanContext;
class IDirectorySource;

/// The walk of deleted files of a FAT32 volume (modes 1 and 3, and the recycle bins).
void FAT32ScanDirectories(CScanContext& scan);
/// The walk of deleted files of a FAT16 volume.
void FAT16ScanDirectories(CScanContext& scan);
/// The walk of deleted files of an exFAT volume.
void ExFATScanDirectories(CScanContext& scan);

/// The listing of a lost partition's FAT16 or FAT32 volume, already opened by the caller: live and
/// deleted files alike, in folders below "\".
void FATListAllFiles(CScanContext& scan, CFATVolumeBase& volume);
/// The same on a lost partition's exFAT volume.
void ExFATListAllFiles(CScanContext& scan, CExFATVolume& volume);

/// 0 when the text holds a character no folder path may hold ('/', '*', '?', '<', '>', '|', '"').
int IsValidPathText(const CString& text);

/// Resolves a folder path ("E:\Photos\Old", the first 3 characters skipped) through live entries
/// whose names match each component exactly (case-sensitive); false when a component is missing,
/// so the caller walks the whole volume instead.
[[nodiscard]] bool FindLiveDirectory(IDirectorySource& source, const CString& path, tagDirRef* out);

/// What a formatted FAT32 volume held: every cluster is probed for the start of an old directory
/// ("." naming the cluster itself, then ".."), whose live files are listed in "LostDirN\" folders
/// (N counts the old top folders found; the names of the folders below it follow where they can
/// still be read).
void FAT32ScanFormatted(CScanContext& scan);
/// The same on a formatted FAT16 volume.
void FAT16ScanFormatted(CScanContext& scan);
/// What a formatted exFAT volume held: every cluster is probed for old entry sets; files found
/// loose are listed in the root, old directories are walked into "DirN\name\" folders, each once.
void ExFATScanFormatted(CScanContext& scan);
