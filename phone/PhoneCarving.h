// The carving of the SQLite files that the deep scan found in a phone's data partition image into
// numbered database files for the deep database scan.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "platform/RawFile.h"
#include "platform/String.h"

#include <atomic>
#include <functional>
#include <vector>

/// Writes each hit's bytes to "RecvFile%.3d.db" in folder (the counter counts every hit from 0), in
/// hit order, until a hit without size or status ends the list or stop is set. A file of that name
/// (left by an earlier run) is replaced. A file that cannot be written whole is deleted.
/// progress(hits, counter) follows every hit. Returns the files written, which are the only ones
/// the deep database scan reads and may delete.
std::vector<CString> CarvePhoneDatabases(const CRawFile& source, const std::vector<const tagDeepScanHit*>& hits,
                                         const CString& folder, const std::atomic<int>* stop,
                                         const std::function<void(int32_t hits, int32_t counter)>& progress);
