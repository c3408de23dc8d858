// The lost-partition page: its records and rows, its next buttons and the found-partition page.
#include "ui/LostPartitionPage.h"

#include "ui/MainPages.h"

namespace {

constexpr char16_t kListLost[] = u"listLostDisk";
constexpr char16_t kListFound[] = u"listFindPart";

} // namespace

void CLostPartitionPage::SearchAtStart(const CPhysicalDiskList& disks, const CVolumeList& volumes) {
    for (int i = 0; i < disks.GetCount(); ++i) {
        const PhysicalDiskInfo* disk = disks.GetAt(i);
        m_Host->PrepareSearch(*disk);
        std::vector<VolumeInfo> mounted;
        // A drive without a mounted fixed volume is not searched.
        if (!volumes.GetFixedVolumesOfDisk(disk->m_DriveNumber, &mounted) || mounted.empty())
            continue;
        std::vector<PartitionEntry> found;
        if (!m_Host->QuickSearch(mounted, &found))
            continue;
        for (PartitionEntry& partition : found) {
            partition.m_DiskNumber = disk->m_DriveNumber;
            m_Partitions.push_back(std::make_unique<PartitionEntry>(partition));
            AddRow(m_Partitions.size() - 1);
        }
    }
}

bool CLostPartitionPage::AddRow(size_t index) {
    const CString name = LostPartitionRowName(*m_Partitions[index], m_Host->GetDefaultName());
    if (!m_Host->AddPartitionRow(name, index))
        return false;
    // The list stands in place of the empty state once it has a row.
    m_Host->ShowControl(kListLost, true);
    m_Host->ShowControl(u"LostPartitionHint", false);
    m_Host->ShowControl(u"LostPartitionHintTop", true);
    return true;
}

void CLostPartitionPage::OnNext() {
    const int selection = m_Host->GetSelection(kListLost);
    if (selection < 0) {
        m_Host->ShowInfoMessage(u"SelectDisk");
        return;
    }
    size_t index = m_Partitions.size();
    if (!m_Host->GetRowTag(selection, &index))
        index = m_Partitions.size();
    if (index < m_Partitions.size())
        StartListing(m_Partitions[index].get());
}

void CLostPartitionPage::OnNextLostDiskList() {
    if (m_Host->GetSelection(kListLost) < 0)
        m_Host->ShowInfoMessage(u"SelectDisk");
}

void CLostPartitionPage::OnWizardPartitionChosen(const PartitionEntry* chosen) {
    if (!chosen)
        return;
    StartListing(ListLostPartition(*chosen));
}

const PartitionEntry* CLostPartitionPage::ListLostPartition(const PartitionEntry& found) {
    // A partition met again (by the quick search, the wizard, or the wizard's choice) keeps its row.
    for (const auto& listed : m_Partitions)
        if (IsSameLostPartition(*listed, found))
            return listed.get();
    m_Partitions.push_back(std::make_unique<PartitionEntry>(found));
    (void)AddRow(m_Partitions.size() - 1);
    return m_Partitions.back().get();
}

void CLostPartitionPage::StartListing(const PartitionEntry* partition) {
    if (!partition)
        return;
    m_Listed = partition;
    m_Host->StartListing(*partition);
}

void CLostPartitionPage::ListLoaded(const PartitionEntry& partition) {
    m_Partitions.push_back(std::make_unique<PartitionEntry>(partition));
    m_Listed = m_Partitions.back().get();
}

void CLostPartitionPage::ShowFoundPartitions() {
    m_Host->SelectPage(kPageFindLostPart);
    const bool none = m_Host->GetFoundPartitions().empty();
    m_Host->ShowControl(u"LostPartList", !none);
    m_Host->ShowControl(u"NotLostPart", none);
    m_Host->ShowControl(u"btnNext_ScanLostPart", !none);
    m_Host->ShowControl(u"btnNext_DeepScan", false);
}

void CLostPartitionPage::OnNextFoundPartition() {
    const int selection = m_Host->GetSelection(kListFound);
    if (selection < 0) {
        m_Host->ShowInfoMessage(u"SelectDisk");
        return;
    }
    const std::vector<PartitionEntry> found = m_Host->GetFoundPartitions();
    if (static_cast<size_t>(selection) < found.size())
        m_Host->StartFoundListing(found[static_cast<size_t>(selection)]);
}
