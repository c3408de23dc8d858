// IPartitionSearchWindow: the window of the lost-partition search wizard, as the deep search reaches it.
#pragma once

#include "disk/PartitionEntry.h"
#include "engine/FileItem.h"
#include "engine/ScanOwner.h"

#include <memory>

/// Receiver of the deep search's messages: WM_PARTITION_FOUND, WM_PARTITION_SCAN_DONE, and
/// WM_SCAN_PROGRESS (lParam 0). Every call is safe from any thread; a progress record passed in
/// belongs to the receiver whatever the result.
class IPartitionSearchWindow {
public:
    virtual ~IPartitionSearchWindow() = default;
    /// WM_PARTITION_FOUND: the partition as the scanner's found list holds it. The record stays the
    /// scanner's until the scanner goes, so the receiver keeps the pointer (a row's tag) and never
    /// frees it; a partition met again is posted again with the same record.
    virtual EPostResult PostPartitionFound(const PartitionEntry* entry) = 0;
    /// WM_PARTITION_SCAN_DONE.
    virtual EPostResult PostPartitionScanDone() = 0;
    /// WM_SCAN_PROGRESS with lParam 0.
    virtual EPostResult PostScanProgress(std::unique_ptr<tagScanProgress> record) = 0;
};
