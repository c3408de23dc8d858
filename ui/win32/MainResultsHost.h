// CMainResultsHost: the main window's side of the results page: its timer, the tree windows, the
// result list's rows, the busy picture and the running scan.
#pragma once

#include "engine/partitions/PartitionScanControl.h"
#include "engine/scan/ScanDiskDlg.h"
#include "engine/win32/WindowScanOwner.h"
#include "ui/results/ResultListRows.h"
#include "ui/results/ResultModel.h"
#include "ui/results/ResultsPageHost.h"
#include "ui/win32/PathTreeCtrl.h"
#include "ui/win32/PictureExWnd.h"
#include "ui/win32/TimeTreeCtrl.h"
#include "ui/win32/TypeTreeCtrl.h"

#include <functional>

/// What the main window lends the results page. The main window creates one at "windowinit" (the
/// three tree windows become its children, ids 101 folder, 102 date, 103 type) and keeps it for its
/// lifetime; the engine objects and the busy picture stay the window's.
class CMainResultsHost : public IResultsPageHost {
public:
    struct tagParts {
        HWND m_Window = nullptr;
        DuiLib::CListUI* m_ListFile = nullptr;
        CWindowScanOwner* m_Owner = nullptr;
        CScanDiskDlg* m_ScanEngine = nullptr;
        CPartitionScanControl* m_PartitionScanner = nullptr;
        CPictureExWnd* m_Busy = nullptr;
        /// Stops and joins the thumbnail worker and the delayed check.
        std::function<void()> m_WaitForHelpers;
        /// Closes the deep scan's opened source.
        std::function<void()> m_CloseSource;
    };
    explicit CMainResultsHost(const tagParts& parts);

    CPathTreeCtrl& PathTree() { return m_PathTree; }
    CTimeTreeCtrl& TimeTree() { return m_TimeTree; }
    CTypeTreeCtrl& TypeTree() { return m_TypeTree; }
    tagResultTrees Trees() { return {&m_TypeTree.TypeModel(), &m_PathTree.PathModel(), &m_TimeTree.TimeModel()}; }
    CResultListRows& Rows() { return m_Rows; }
    CCheckTreeCtrl* TreeOf(EFilterKind kind);
    /// The trees' nodes for the control dump: kind, label rectangle, check state, box point, label.
    void AppendTreeDump(std::vector<CString>* lines);

    void SetFillTimer(bool running) override;
    void PostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void GetWindowSize(int* width, int* height) override;
    bool IsFrontmost() override;
    void ShowInfoMessage(const char16_t* key) override;
    void WaitForHelperThreads() override;
    void CloseSource() override;
    void SetWaitCursor(bool wait) override;
    uint64_t GetTickMs() override;
    bool IsBusyVisible() override;
    void ShowBusy(bool show) override;
    void AnimateBusy(bool run) override;
    void ShowTree(EFilterKind kind, bool show) override;
    bool IsTreeVisible(EFilterKind kind) override;
    void MoveTree(EFilterKind kind, int x, int y, int width, int height) override;
    void SyncTreeCaret(EFilterKind kind) override;
    IResultRows* GetRows() override { return &m_Rows; }
    IResultListSink* GetSink() override { return &m_Rows; }
    void RemoveAllRows() override { m_Rows.RemoveAll(); }
    CScanHandOver* GetHandOver() override { return m_Parts.m_Owner; }
    void PauseScan() override;
    void ResumeScan() override;
    void StopScan() override;
    void SetScanStopFlag() override;
    bool JoinScan() override;
    bool IsScanRunning() override;

private:
    bool IsPartitionListing() const;

    tagParts m_Parts;
    CPathTreeCtrl m_PathTree;
    CTimeTreeCtrl m_TimeTree;
    CTypeTreeCtrl m_TypeTree;
    CResultListRows m_Rows;
    HCURSOR m_SavedCursor = nullptr;
};
