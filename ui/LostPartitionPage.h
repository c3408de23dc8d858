// CLostPartitionPage: the lost-partition page (page 5): the partitions found at start-up, by the
// search wizard or in a loaded result, their rows, and the listing of the chosen one.
#pragma once

#include "disk/PhysicalDiskList.h"
#include "disk/VolumeList.h"
#include "ui/LostPartitionPageHost.h"

#include <memory>
#include <vector>

/// The page's logic apart from the window. It owns the partition records its rows stand for (each
/// row's tag is its record's index) and the one the current listing reads; the list is never
/// emptied, so the records live as long as the window. User-interface thread only.
class CLostPartitionPage {
public:
    explicit CLostPartitionPage(ILostPartitionPageHost* host) : m_Host(host) {}

    /// The quick search of every drive that carries a mounted fixed volume; each partition found
    /// gets a row.
    void SearchAtStart(const CPhysicalDiskList& disks, const CVolumeList& volumes);
    /// "btnNext_HDListCtrl": the listing of the selected row's partition.
    void OnNext();
    /// "btnNext_LostDiskListCtrl": the selection check alone.
    void OnNextLostDiskList();
    /// WM_SCAN_LOST_PARTITION: the wizard's record stays the wizard's; the page lists a copy.
    void OnWizardPartitionChosen(const PartitionEntry* chosen);
    /// WM_LOST_PARTITION_ROW and the wizard's choice: a found partition gets its row once; a
    /// partition met again keeps the record and row it has. The page's own record of it.
    const PartitionEntry* ListLostPartition(const PartitionEntry& found);
    /// The listing of one of the page's records on the results page; nothing for null.
    void StartListing(const PartitionEntry* partition);
    /// A loaded result's partition becomes the listed one (it gets no row).
    void ListLoaded(const PartitionEntry& partition);
    /// WM_PARTSEARCH_RESULT: page 10 with the scanner's found list or its empty state.
    void ShowFoundPartitions();
    /// "btnNext_ScanLostPart": the listing of the selected found partition, on page 8.
    void OnNextFoundPartition();

    /// The partition the current listing reads; null when the scan reads something else.
    const PartitionEntry* ListedPartition() const { return m_Listed; }
    void ClearListed() { m_Listed = nullptr; }
    size_t GetCount() const { return m_Partitions.size(); }

private:
    bool AddRow(size_t index);

    ILostPartitionPageHost* m_Host;
    std::vector<std::unique_ptr<PartitionEntry>> m_Partitions;
    const PartitionEntry* m_Listed = nullptr;
};
