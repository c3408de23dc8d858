// The recoverability percentage of NTFS file data, from the volume's cluster bitmap.
#pragma once

#include <cstdint>

class CAttrBase;
class CNTFSVolume;

/// How much of a file's data lies in clusters the volume counts as free, 0 to 100: 100 for
/// resident data; otherwise the mean over the data runs of CalcFreeClusterPercent, each run
/// weighing the same (a sparse run counts 100); 0 without runs.
int CalcFileFreePercent(CNTFSVolume* volume, CAttrBase* data);
/// The share of the cluster bitmap's bytes covering clusters lcn .. lcn + clusters - 1 that are
/// all free, 0 to 100. Bits outside the range are masked off in the first and last byte. 100 when
/// the range starts past the bitmap; 0 when the bitmap cannot be read.
int CalcFreeClusterPercent(CNTFSVolume* volume, uint64_t lcn, uint64_t clusters);
