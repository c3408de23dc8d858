// ILostPartitionPageHost: what the lost-partition page asks of the main window that owns it.
#pragma once

#include "disk/PartitionEntry.h"
#include "disk/PhysicalDiskInfo.h"
#include "disk/VolumeInfo.h"
#include "platform/String.h"

#include <cstddef>
#include <vector>

/// The main window's side of the lost-partition pages (page 5, "listLostDisk", and page 10,
/// "listFindPart"): the rows, the hints, the message boxes, the partition scanner and the listing it
/// starts. Every call is on the user-interface thread.
class ILostPartitionPageHost {
public:
    virtual ~ILostPartitionPageHost() = default;

    /// Adds a row to "listLostDisk" with its name and its index in the page's records as its tag;
    /// false when the list or its item layout is missing.
    virtual bool AddPartitionRow(const CString& name, size_t index) = 0;
    /// A list's current selection (-1 for none or no list) and the tag of that row.
    virtual int GetSelection(const char16_t* list) = 0;
    /// The tag of a row of "listLostDisk"; false when the row does not exist.
    virtual bool GetRowTag(int row, size_t* tag) = 0;
    virtual void ShowControl(const char16_t* name, bool visible) = 0;
    /// Shows that page of "tabMain".
    virtual void SelectPage(int page) = 0;
    /// The information box of a "Message" key.
    virtual void ShowInfoMessage(const char16_t* key) = 0;
    /// The name a partition without one is listed with ("DefDiskName").
    virtual CString GetDefaultName() = 0;

    // The partition scanner.
    /// The scanner's drive becomes that drive (its found list is emptied first).
    virtual void PrepareSearch(const PhysicalDiskInfo& disk) = 0;
    /// The quick search of the drive prepared last over its mounted volumes: appends the
    /// partitions it found; false when it found none or failed.
    virtual bool QuickSearch(const std::vector<VolumeInfo>& volumes, std::vector<PartitionEntry>* found) = 0;
    /// The scanner's found list (page 10).
    virtual std::vector<PartitionEntry> GetFoundPartitions() = 0;
    /// The results page and the listing of the partition's files; the scanner reads its drive.
    virtual void StartListing(const PartitionEntry& partition) = 0;
    /// The listing of a found partition while page 8 shows its progress.
    virtual void StartFoundListing(const PartitionEntry& partition) = 0;
};
