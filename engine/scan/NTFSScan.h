// The deleted-file walk of NTFS volumes, the start-folder lookup and the path reader it uses.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>

class CNTFSVolume;
class CScanContext;

/// Longest path component ReadPathComponent copies, and the buffer it needs (with the terminator).
constexpr int kPathComponentChars = 260;

/// The walk of deleted files (modes 1 and 3, and the recycle bins): reads the MFT record by record,
/// skipping those the change journal lists as in use, and hands every deleted file with an unnamed
/// data stream to the owner with its folder path, size, time and recoverability. The start folder
/// and whether sub-folders count come from the scan.
void NTFSScanDirectories(CScanContext& scan);

/// What a quick-formatted volume held: the old MFT records that follow the new MFT's records are
/// read raw up to the first one that is not a file record, and every file that was in use with data
/// is listed under the root path and the old folders that could still be rebuilt.
void NTFSScanFormatted(CScanContext& scan);

/// The listing of a lost partition's NTFS volume, already opened by the caller: every file record
/// from 16 on, in use or deleted, with a non-empty unnamed data stream, in folders rebuilt from
/// "\" (the partition has no drive letter). Progress counts records.
void NTFSListAllFiles(CScanContext& scan, CNTFSVolume& volume);

/// The MFT record number of a folder path ("D:\Docs\Old") through the directory indexes; all ones
/// when a component is missing or not a directory, or when the path names no component.
uint64_t NTFSFindDirectory(CNTFSVolume* volume, const CString& path);

/// Copies the next component of a path at *cursor into name (kPathComponentChars + 1 units): up to
/// the end, a backslash or a double quote (the first character is always taken), at most
/// kPathComponentChars; then moves *cursor past the run of backslashes and quotes that follows.
/// Returns the number of characters copied (0 at the end of the text).
int ReadPathComponent(const char16_t** cursor, char16_t* name);

/// "%04d-%02d-%02d  %02d:%02d" of a FILETIME value (100 ns since 1601); all zero fields when the
/// value is past what a calendar time holds.
CString FormatFileTimeText(uint64_t fileTime);
/// Units FormatFileTimeUnits may write (a year of up to 10 digits included).
constexpr size_t kFileTimeTextChars = 24;
/// The same text written into text (kFileTimeTextChars units, no terminator); its length.
size_t FormatFileTimeUnits(uint64_t fileTime, char16_t* text);
