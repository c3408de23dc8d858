// The volume and disk pages: their rows, the removable page's empty state and the next buttons.
#include "ui/SourcePages.h"

#include "ui/MainPages.h"

namespace {

constexpr char16_t kListFixed[] = u"listDisk";
constexpr char16_t kListAll[] = u"listAllDisk";
constexpr char16_t kListRemovable[] = u"listRemoveableDisk";
constexpr char16_t kListDeep[] = u"listHDAndPart";

} // namespace

void CSourcePages::Enumerate() {
    (void)m_Disks.Enumerate();
    (void)m_Volumes.Enumerate();
    (void)m_Volumes.RefreshRemovable();
}

void CSourcePages::FillLists() {
    FillVolumeLists();
    FillDeepScanSources();
}

void CSourcePages::FillVolumeLists() {
    for (const char16_t* name : {kListFixed, kListAll, kListRemovable})
        m_Host->RemoveAllRows(name);
    for (int i = 0; i < m_Volumes.GetFixedCount(); ++i) {
        AddVolumeRow(*m_Volumes.GetFixedVolume(i), kListFixed);
        AddVolumeRow(*m_Volumes.GetFixedVolume(i), kListAll);
    }
    for (int i = 0; i < m_Volumes.GetRemovableCount(); ++i) {
        AddVolumeRow(*m_Volumes.GetRemovableVolume(i), kListRemovable);
        AddVolumeRow(*m_Volumes.GetRemovableVolume(i), kListAll);
    }
}

void CSourcePages::FillDeepScanSources() {
    // Drives first, then fixed, removable and unreadable volumes.
    m_Host->RemoveAllRows(kListDeep);
    for (int i = 0; i < m_Disks.GetCount(); ++i)
        AddDriveRow(*m_Disks.GetAt(i), kListDeep);
    for (int i = 0; i < m_Volumes.GetFixedCount(); ++i)
        AddVolumeRow(*m_Volumes.GetFixedVolume(i), kListDeep);
    for (int i = 0; i < m_Volumes.GetRemovableCount(); ++i)
        AddVolumeRow(*m_Volumes.GetRemovableVolume(i), kListDeep);
    for (int i = 0; i < m_Volumes.GetRawCount(); ++i)
        AddVolumeRow(*m_Volumes.GetRawVolume(i), kListDeep);
}

bool CSourcePages::AddVolumeRow(const VolumeInfo& volume, const char16_t* listName) {
    tagSourceRow row;
    row.m_Name = VolumeRowName(volume);
    row.m_Info = VolumeRowInfo(m_Host->GetUiText(u"DiskInfo"), volume);
    row.m_UsedPercent = UsedSpacePercent(volume.m_TotalClusters, volume.m_FreeClusters);
    row.m_Root = volume.m_Root;
    return m_Host->AddRow(listName, row);
}

bool CSourcePages::AddDriveRow(const PhysicalDiskInfo& disk, const char16_t* listName) {
    tagSourceRow row;
    row.m_IsDrive = true;
    row.m_Name = DiskRowName(disk);
    row.m_Info = DiskRowInfo(disk);
    row.m_Tag = static_cast<uintptr_t>(disk.m_DriveNumber) + 1;
    return m_Host->AddRow(listName, row);
}

void CSourcePages::UpdateRemovableEmptyState() {
    const bool empty = m_Host->GetRowCount(kListRemovable) == 0;
    m_Host->ShowControl(u"DiskList", !empty);
    m_Host->ShowControl(u"DiskListEmpty", empty);
    m_Host->ShowControl(u"ScanRemoveableDiskTop", !empty);
}

void CSourcePages::RescanRemovable() {
    m_Host->ShowWaitCursor(true);
    (void)m_Volumes.RefreshRemovable();
    // Every list that shows removable volumes is built again from the refreshed records, each row by
    // its root; a chosen volume that went away is no longer chosen.
    FillLists();
    if (!CurrentVolume())
        m_CurrentRoot.Empty();
    UpdateRemovableEmptyState();
    m_Host->ShowWaitCursor(false);
    if (m_Host->GetRowCount(kListRemovable) == 0)
        m_Host->ShowInfoMessage(u"RemoveableDiskNone");
}

const VolumeInfo* CSourcePages::CurrentVolume() const {
    return FindVolumeByRoot(m_Volumes, m_CurrentRoot);
}

const VolumeInfo* CSourcePages::SelectedVolume(const char16_t* listName, int* selection) {
    *selection = m_Host->GetSelection(listName);
    CString root;
    uintptr_t tag = 0;
    if (*selection < 0 || !m_Host->GetRow(listName, *selection, &root, &tag))
        return nullptr;
    return FindVolumeByRoot(m_Volumes, root);
}

void CSourcePages::OnNextVolumePage(const char16_t* listName) {
    int selection = -1;
    const VolumeInfo* volume = SelectedVolume(listName, &selection);
    bool supported = false;
    if (volume) {
        m_CurrentRoot = volume->m_Root;
        supported = m_Host->SetScanVolume(*volume);
    }
    switch (DecideVolumeNext(selection, volume, supported)) {
    case EVolumeNext::kSelectDisk:
        m_Host->ShowInfoMessage(u"SelectDisk");
        return;
    case EVolumeNext::kNothing:
        return;
    case EVolumeNext::kUnknownFileSystem:
        m_Host->ShowErrorMessage(u"FileSystemUnknow");
        return;
    case EVolumeNext::kStartScan:
        break;
    }
    m_Host->StartVolumeScan(*volume);
}

void CSourcePages::OnNextDeepSource() {
    const int selection = m_Host->GetSelection(kListDeep);
    if (selection < 0) {
        m_Host->ShowInfoMessage(u"SelectDisk");
        return;
    }
    CString root;
    uintptr_t tag = 0;
    if (!m_Host->GetRow(kListDeep, selection, &root, &tag))
        return;
    if (tag != 0) {
        m_Host->ChooseDeepScanDrive(static_cast<int>(tag - 1));
        return;
    }
    const VolumeInfo* volume = FindVolumeByRoot(m_Volumes, root);
    if (!volume)
        return;
    m_CurrentRoot = volume->m_Root;
    m_Host->ChooseDeepScanVolume(*volume);
}
