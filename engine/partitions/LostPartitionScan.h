// The listing of a lost partition: what its volume holds, read on the physical drive at its offset.
#pragma once

#include "engine/recovery/RecoverFile.h"
#include "platform/String.h"

class CScanContext;

/// The volume-list name of a found partition's kind (7 NTFS, 11 FAT32, 6 FAT16, -7 exFAT, as the
/// lost-partition search stores it), which also picks its recoverer; empty for any other kind.
CString LostPartitionFileSystemName(int kind);

/// Lists every file, live or deleted, of the partition of that kind at where (drive and byte offset),
/// on the calling thread, through the scan's owner. An NTFS volume that cannot be read asks for the
/// "NTFSInvalid" box; FAT and exFAT volumes that cannot be read, and other kinds, list nothing.
void ListLostPartitionFiles(CScanContext& scan, const tagLostPartitionVolume& where, int kind);
