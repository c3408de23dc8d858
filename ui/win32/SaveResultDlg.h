// CSaveResultDlg: the modal dialog that writes the shown results to a scan-result file.
#pragma once

#include "engine/resultfile/SaveResultWorker.h"
#include "ui/win32/ResultFileDlg.h"

#include <memory>

/// Laid out by "dlg_saveresult.xml" ("SaveProgress", "Hint", "btnStop", "btnClose"). The request's
/// results are borrowed from the main window, whose lists stay untouched while the dialog runs
/// modally; the dialog closes when the save has ended. A stopped save deletes what it wrote.
class CSaveResultDlg : public CResultFileDlg {
public:
    explicit CSaveResultDlg(tagSaveRequest request);
    ~CSaveResultDlg() override;

    /// 1 when the file was written completely.
    uint8_t GetResult() const { return m_Result; }

protected:
    bool StartWorker() override;
    void StopWorker() override;
    void OnWorkerEnded() override;

private:
    tagSaveRequest m_Request;
    std::unique_ptr<CSaveResultWorker> m_Worker;
    uint8_t m_Result = 0;
};
