// The scan of the recycle bins of the fixed volumes.
#pragma once

class CScanContext;

/// Walks the recycle-bin folder of every fixed volume in turn with that file system's deleted-file
/// walk ("$Recycle.Bin", else "RECYCLER", on NTFS; "Recycled" on FAT and exFAT; the whole volume
/// when the folder cannot be found), and leaves the found and examined counts at the totals of all
/// the volumes walked.
void ScanRecycleBin(CScanContext& scan);
