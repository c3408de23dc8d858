// CDeepScanPartitionDlg: the modal wizard that deep-searches one physical drive for lost partitions.
#pragma once

#include "app/win32/WindowImplBaseShw.h"
#include "ui/win32/SkinDialog.h"
#include "disk/PhysicalDiskList.h"
#include "engine/partitions/PartitionScanControl.h"
#include "ui/PartitionWizardRows.h"

#include <memory>

class CMainFrame;
class CWizardSearchPoster;

namespace DuiLib {
class CListUI;
class CTabLayoutUI;
class CProgressUI;
} // namespace DuiLib

/// Laid out by "dlg_deepscanpartition". Step 1 (page 0 of "tabStep") lists the physical drives;
/// step 2 runs the scanner's deep search on the chosen one, with its progress, and lists the
/// partitions as they are found; "btnScan" closes and hands the chosen partition to the main window
/// (WM_SCAN_LOST_PARTITION). Every way of closing goes through "btnClose", which asks
/// before it stops a running search. The main window runs it modally and deletes it afterwards.
/// Everything here runs on the user-interface thread; the search reaches it only by posted messages.
class CDeepScanPartitionDlg : public CSkinDialog<WindowImplBaseShw> {
public:
    /// The scanner and the drive list are the main window's, borrowed for the dialog's life.
    CDeepScanPartitionDlg(CMainFrame* mainFrame, CPartitionScanControl* scanner,
                          const CPhysicalDiskList* disks);
    /// Stops a search that still runs and waits for it before the scanner is reset; then hands the
    /// partition chosen with "btnScan" to the main window (WM_SCAN_LOST_PARTITION).
    ~CDeepScanPartitionDlg() override;

    void Notify(DuiLib::tagNotifyUI& msg) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    void OnWindowInit();
    void OnNext();
    void OnPrev();
    void OnStop();
    void OnCloseButton();
    void OnScan();
    void OnPartitionFound(const PartitionEntry* partition);
    void OnScanProgress(std::unique_ptr<tagScanProgress> record, LPARAM lParam);
    void OnScanDone();
    /// Asks "ScanningHD" when the search runs and stops it on yes; false when the dialog stays.
    bool LeaveSearch();
    /// Drops what an ended search posted and the dialog has not handled yet (its records freed).
    void DiscardSearchMessages();
    void ShowStep(int page);
    void WriteTestDump();

    int32_t m_Count = 0;
    CMainFrame* m_MainFrame;
    CPartitionScanControl* m_Scanner;
    const CPhysicalDiskList* m_Disks;
    const PhysicalDiskInfo* m_ChosenDisk = nullptr;
    DuiLib::CListUI* m_ListDisk = nullptr;
    DuiLib::CListUI* m_ListLostDisk = nullptr;
    DuiLib::CTabLayoutUI* m_TabStep = nullptr;
    DuiLib::CControlUI* m_ScanHDProgress = nullptr;
    DuiLib::CProgressUI* m_Progress = nullptr;

    CPartitionWizardRows m_Rows;
    const PartitionEntry* m_ChosenPartition = nullptr; ///< the scanner's record "btnScan" chose
    /// What the scanner posts through; it outlives the search, which the destructor ends first.
    std::unique_ptr<CWizardSearchPoster> m_Poster;
    bool m_ClosingByButton = false; ///< the close that "btnClose" asked for is under way
    bool m_Asking = false;          ///< the "ScanningHD" question is up
    bool m_DonePending = false;     ///< the search ended while the question was up
};
