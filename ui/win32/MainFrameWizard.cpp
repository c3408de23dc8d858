// The main window's lost-partition search wizard ("btnDeepScanPart").
#include "ui/win32/MainFrame.h"

#include "app/WindowMessages.h"
#include "app/win32/DialogConventions.h"
#include "ui/win32/DeepScanPartitionDlg.h"

#include <new>

void CMainFrame::OpenPartitionWizard() {
    // The wizard drives the window's own scanner; a listing of a partition that still runs keeps it.
    if (m_PartitionScanner->IsRunning())
        return;
    // Each partition the search finds is listed on page 5 too, as it is found, so that closing the
    // wizard without a choice does not lose the search.
    const HWND window = m_hWnd;
    m_PartitionScanner->SetRowSink([window](const PartitionEntry& found) {
        auto* copy = new (std::nothrow) PartitionEntry(found);
        if (copy && !::PostMessageW(window, WM_LOST_PARTITION_ROW, reinterpret_cast<WPARAM>(copy), 0))
            delete copy;
    });
    auto dialog = std::make_unique<CDeepScanPartitionDlg>(this, m_PartitionScanner.get(), &m_Sources->Disks());
    dialog->Create(m_hWnd, u"", kDialogStyle, 0, 0, 0, 0, 0);
    dialog->CenterWindow();
    dialog->ShowModal();
    // The wizard has joined its search before it went: no worker calls the sink any more.
    m_PartitionScanner->SetRowSink({});
    // The chosen partition, if any, comes as WM_SCAN_LOST_PARTITION once the wizard has gone and
    // its search has been joined.
}
