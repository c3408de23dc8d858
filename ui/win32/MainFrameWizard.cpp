// The main window's lost-partition search wizard ("btnDeepScanPart").
#include "ui/win32/MainFrame.h"

#include "app/win32/DialogConventions.h"
#include "ui/win32/DeepScanPartitionDlg.h"

void CMainFrame::OpenPartitionWizard() {
    // The wizard drives the window's own scanner; a listing of a partition that still runs keeps it.
    if (m_PartitionScanner->IsRunning())
        return;
    auto dialog =
        std::make_unique<CDeepScanPartitionDlg>(this, m_PartitionScanner.get(), &m_Sources->Disks());
    dialog->Create(m_hWnd, u"", kDialogStyle, 0, 0, 0, 0, 0);
    dialog->CenterWindow();
    dialog->ShowModal();
    // The chosen partition, if any, comes as WM_SCAN_LOST_PARTITION once the wizard has gone and
    // its search has been joined.
}
