// The decisions of the lost-partition search wizard: its row texts, its list of found partitions,
// its progress position and whether a button may leave a running search.
#pragma once

#include "disk/PartitionEntry.h"
#include "disk/PhysicalDiskInfo.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

/// The progress bar's scale.
constexpr int kWizardProgressMax = 1000;
/// Row height of both lists, pixels.
constexpr int kWizardRowHeight = 30;

/// The two columns of a drive row: "HD%d: %s" (number, model) and "%.0f GB".
struct tagWizardDiskRow {
    CString m_Name;
    CString m_Size;
};
tagWizardDiskRow WizardDiskRow(const PhysicalDiskInfo& disk);

/// The three columns of a found partition's row: "%s (*:\)" of its name (defaultName when it has
/// none), its file system by kind (empty for another kind) and its size as the lists show sizes.
struct tagWizardPartitionRow {
    CString m_Name;
    CString m_FileSystem;
    CString m_Size;
};
tagWizardPartitionRow WizardPartitionRow(const PartitionEntry& partition, const CString& defaultName);

/// The bar's position for done of total: done x 1000 / total, kept inside the bar; 0 when total is 0.
int WizardProgressPosition(int32_t done, int32_t total);

/// The partitions listed in step 2, in row order. The records are the scanner's (they live in its
/// found list), so this list only points at them; the scanner posts a partition it meets again with
/// the same record, which is listed once.
class CPartitionWizardRows {
public:
    /// Lists the record unless it is null or already listed (the same record, or a record of the
    /// same drive whose volume begins at the same sector). True when it was listed.
    bool Add(const PartitionEntry* partition);
    void Clear() { m_Rows.clear(); }
    int GetCount() const { return static_cast<int>(m_Rows.size()); }
    /// The record of a row, or null outside the list.
    const PartitionEntry* GetAt(int row) const;

private:
    std::vector<const PartitionEntry*> m_Rows;
};

/// What "btnClose", "btnPrev" and "btnScan" do about the search: go on with the button's own step,
/// stop the search first, or stay where the dialog is.
enum class EWizardLeave { kGo, kStopThenGo, kStay };

/// A running search is left only on "yes" (6) to the "ScanningHD" question; no question is asked
/// when the search is not running (answer is then not looked at).
EWizardLeave DecideWizardLeave(bool running, int answer);
/// "btnStop" stops a running search on any answer but "no" (7).
bool WizardStopConfirmed(bool running, int answer);
