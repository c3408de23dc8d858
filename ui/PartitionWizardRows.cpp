// The lost-partition search wizard's decisions.
#include "ui/PartitionWizardRows.h"

#include "platform/Format.h"
#include "preview/PreviewDataSource.h"

#include <algorithm>

tagWizardDiskRow WizardDiskRow(const PhysicalDiskInfo& disk) {
    tagWizardDiskRow row;
    row.m_Name = FormatText(u"HD%d: %s", disk.m_DriveNumber, disk.m_Model);
    // A drive under a gigabyte (a small card, a disk image) shows its megabytes: "0 GB" tells nothing.
    if (disk.m_SizeGB < 1.0f)
        row.m_Size = FormatText(u"%d MB", static_cast<int>(disk.m_SizeBytes / 0x100000));
    else
        row.m_Size = FormatText(u"%.0f GB", static_cast<double>(disk.m_SizeGB));
    return row;
}

tagWizardPartitionRow WizardPartitionRow(const PartitionEntry& partition, const CString& defaultName) {
    tagWizardPartitionRow row;
    row.m_Name = FormatText(u"%s (*:\\)", partition.m_Name.IsEmpty() ? defaultName : partition.m_Name);
    row.m_FileSystem = FileSystemNameOfKind(partition.m_Type);
    row.m_Size = partition.FormatSize();
    return row;
}

int WizardProgressPosition(int32_t done, int32_t total) {
    if (total <= 0 || done <= 0)
        return 0;
    if (done >= total)
        return kWizardProgressMax;
    // Widening to 64 bits comes before the multiplication: 3,000,000 of 4,000,000 needs the
    // product 3,000,000,000, too large for 32 bits, and gives 750.
    return static_cast<int>(static_cast<int64_t>(done) * kWizardProgressMax / total);
}

bool CPartitionWizardRows::Add(const PartitionEntry* partition) {
    if (!partition)
        return false;
    // Comparing the sum matches records that split the same position differently: start 0 with
    // 2048 hidden sectors equals start 2048 with none, provided the drive is the same.
    const uint64_t first = partition->m_StartSector + partition->m_HiddenSectors;
    const bool listed = std::any_of(m_Rows.begin(), m_Rows.end(), [&](const PartitionEntry* row) {
        return row == partition || (row->m_DiskNumber == partition->m_DiskNumber &&
                                    row->m_StartSector + row->m_HiddenSectors == first);
    });
    if (listed)
        return false;
    m_Rows.push_back(partition);
    return true;
}

const PartitionEntry* CPartitionWizardRows::GetAt(int row) const {
    return row >= 0 && row < GetCount() ? m_Rows[static_cast<size_t>(row)] : nullptr;
}

EWizardLeave DecideWizardLeave(bool running, int answer) {
    if (!running)
        return EWizardLeave::kGo;
    return answer == 6 ? EWizardLeave::kStopThenGo : EWizardLeave::kStay;
}

bool WizardStopConfirmed(bool running, int answer) {
    // Looser than DecideWizardLeave: an answer of 2 stops the search here, but there it keeps the
    // dialog where it is.
    return running && answer != 7;
}
