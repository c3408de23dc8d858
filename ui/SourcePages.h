// CSourcePages: the volume and disk pages (pages 1, 2, 3 and 6): the volume and drive records, the
// rows of their lists, the chosen volume and what the next buttons start.
#pragma once

#include "disk/PhysicalDiskList.h"
#include "disk/VolumeList.h"
#include "ui/SourcePagesHost.h"

/// The source pages' logic apart from the window. The records are enumerated once at start-up (and
/// the removable ones again on request); the rows find their record by its root, so that a refresh
/// never leaves one pointing at a freed record. User-interface thread only.
class CSourcePages {
public:
    /// Over the system's volume calls (or, in tests, a table of answers); geometry, when given,
    /// names the file system of a volume the system calls RAW.
    CSourcePages(ISourcePagesHost* host, IVolumeApi& api, IVolumeGeometryReader* geometry = nullptr)
        : m_Host(host), m_Volumes(api, geometry), m_Disks(api) {}

    /// Lists the physical drives, the volumes and the removable volumes.
    void Enumerate();
    /// Builds the rows of every source list from the records.
    void FillLists();
    /// Page 3: the list or its empty state, by whether "listRemoveableDisk" has rows.
    void UpdateRemovableEmptyState();
    /// "ScanRemoveableDisk": lists the removable volumes again and rebuilds the lists that show
    /// them; "RemoveableDiskNone" when there is none.
    void RescanRemovable();
    /// The next button of page 1, 2 or 3, by the name of its list.
    void OnNextVolumePage(const char16_t* listName);
    /// "btnNext_HDPartListCtrl": the chosen drive or volume, then the type page.
    void OnNextDeepSource();

    const CVolumeList& Volumes() const { return m_Volumes; }
    const CPhysicalDiskList& Disks() const { return m_Disks; }
    /// The root of the volume last chosen (empty for none); a root, not a record, so that a refresh
    /// of the lists never leaves it dangling.
    const CString& CurrentRoot() const { return m_CurrentRoot; }
    void SetCurrentRoot(const CString& root) { m_CurrentRoot = root; }
    /// The record of the chosen volume; null when none was chosen or it has gone.
    const VolumeInfo* CurrentVolume() const;

private:
    void FillVolumeLists();
    void FillDeepScanSources();
    bool AddVolumeRow(const VolumeInfo& volume, const char16_t* listName);
    bool AddDriveRow(const PhysicalDiskInfo& disk, const char16_t* listName);
    /// The volume the selected row of a list stands for; null when the list has no selection or
    /// the volume has gone.
    const VolumeInfo* SelectedVolume(const char16_t* listName, int* selection);

    ISourcePagesHost* m_Host;
    CVolumeList m_Volumes;
    CPhysicalDiskList m_Disks;
    CString m_CurrentRoot;
};
