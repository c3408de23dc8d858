// CResultsPage: the results page of the main window: progress, filling, filters, checks and status.
#pragma once

#include "dui/core/PaintManagerUI.h"
#include "ui/results/ResultModel.h"
#include "ui/results/ResultsPageHost.h"
#include "ui/results/ScanProgressText.h"

#include <memory>

/// The logic of page 9, written against the controls of "ScanResultCtrl.xml" (looked up by name
/// when needed; a missing control makes its step do nothing) and the host's windows. The main window
/// owns one and calls it from its notifications, messages and timer. User-interface thread only.
class CResultsPage {
public:
    /// Timer id of the fill.
    static constexpr uint32_t kFillTimerId = 350;
    static constexpr uint32_t kFillTimerMs = 1000;

    CResultsPage(IResultsPageHost& host, tagResultTrees trees);

    /// The window's controls exist ("windowinit").
    void Attach(DuiLib::CPaintManagerUI* manager) { m_Manager = manager; }
    /// The language formats (tests give their own; the program the language file's).
    void SetTexts(const tagResultPageTexts& texts) { m_Texts = texts; }
    CResultModel& Model() { return m_Model; }
    /// The recovery mode the page shows (g_RecoverMode when a scan or load starts).
    void SetMode(int mode);

    // Entering and leaving.
    /// A scan starts: buttons, timer, busy picture, trees; the caller shows page 9 and starts the scan.
    void EnterResultsPage(int mode, int viewMode);
    /// A loaded result is in the hand-over: the fill shows it (the producer has already ended).
    void ShowResultsPage(int mode);
    /// "btnPrev_ScanResult": stops the fill and clears everything; the caller shows the returned page.
    int LeaveResultsPage();
    /// Deletes every record, row and tree node; the producer must have stopped.
    void ClearResults();

    // The scan.
    /// WM_SCAN_PROGRESS (the record is freed here in every case).
    void ShowScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t show);
    /// WM_SCAN_FINISHED; fromFile: the results came from a scan-result file.
    void OnScanFinished(bool fromFile);
    /// Timer 350.
    void OnFillTimer();
    void OnPauseButton();
    void OnResumeButton();
    void OnStopButton();
    /// "btnPauseScan" of page 8.
    void OnPauseScanButton();
    void SetScanButtons(bool finished);
    void HideBusyAnimation();
    /// Whether the current mode's list has items. With none and no dialog over the window the user
    /// is told so; the answer is the truth either way.
    bool HasResults();

    // Filtering and checking.
    void OnTreeSelect();
    void OnTreeCheck();
    void OnSetCheckAll(bool state);
    /// "checkSelectAll" asks for state (a click reports itself before the box toggles, so its caller
    /// passes the opposite of what the box shows): the shown tree's caret node, or its top node,
    /// takes that state with its subtree, and the visible rows and the counts follow, in either view.
    void OnCheckSelectAll(bool state);
    void OnTextChanged(const CString& text);
    void OnFilterOption(EFilterKind kind);
    /// A row's own box was toggled ("thumbcheck").
    void OnThumbCheck(CFileItem* file, tagDeepScanHit* hit, bool checked);
    void SyncCheckSelectAll();
    void RecountChecked();
    void ShowFilterTree(int kind);
    EFilterKind GetVisibleTreeKind();
    /// The trees' rectangle for a window size (0, 0: the window's own).
    void LayoutTrees(int width, int height);
    void UpdateStatusText(bool throttled);

private:
    /// The rows take the check marks of the shown tree; selectAll stands for the select-all box.
    void ApplyCheckMarks(bool selectAll);
    DuiLib::CControlUI* Find(const char16_t* name) const;
    void SetVisible(const char16_t* name, bool visible) const;
    void SetEnabled(const char16_t* name, bool enabled) const;
    void SelectOption(const char16_t* name) const;
    bool IsChecked(const char16_t* name) const;
    void SetChecked(const char16_t* name, bool checked) const;
    CCheckTreeModel* Tree(EFilterKind kind) const;
    void ApplyKeys(const tagFilterKeys& keys, EApplyTarget target, bool nameCheckState);
    void ShowAllRows();

    IResultsPageHost& m_Host;
    tagResultTrees m_Trees;
    CResultModel m_Model;
    DuiLib::CPaintManagerUI* m_Manager = nullptr;
    tagResultPageTexts m_Texts;
    int m_Mode = 0;
    EFilterKind m_FilterKind = EFilterKind::kType;
    bool m_Filling = false;
    bool m_ScanFinished = true;
    bool m_UserStopped = false; ///< the user stopped the scan shown
    bool m_Loaded = false;      ///< the page shows a loaded result, not a scan
    bool m_FirstItemsShown = false;
    /// The rectangle of "filterCtl" the trees were last laid into.
    DuiLib::tagUIRect m_TreePlace;
    CUpdateThrottle m_ProgressThrottle;
    CUpdateThrottle m_StatusThrottle;
};
