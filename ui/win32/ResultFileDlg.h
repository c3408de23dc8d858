// CResultFileDlg: what the save and load dialogs share: a worker on a thread of its own, its
// progress, its stop, and a close that waits for the worker.
#pragma once

#include "ui/win32/SkinDialog.h"
#include "engine/win32/WindowScanOwner.h"

#include <memory>

/// The worker's end, posted by the worker to its dialog as its last step (0 / 0). Taken from the
/// block 390-419 of app/win32/ResourceIds.h.
UINT GetResultFileEndMessage();

/// A modal dialog over one save or load. "windowinit" starts the worker; WM_RECOVER_PROGRESS (done,
/// total) moves the progress bar; "btnStop" and WM_RECOVER_STOP stop the worker. Every way of
/// closing (the close buttons, Esc, Alt+F4) while the worker runs only stops it: the window goes
/// when the worker has ended and posted its end, so that nothing the worker borrows goes before
/// it. The message boxes the worker asked for are shown then, with the dialog as their parent.
class CResultFileDlg : public CSkinDialog<> {
public:
    CResultFileDlg(const char16_t* layout, const char16_t* progressName);
    ~CResultFileDlg() override;

    void Notify(DuiLib::tagNotifyUI& msg) override;

protected:
    /// Starts the worker, which posts GetResultFileEndMessage() to Owner() when it ends. False when
    /// nothing was started (the dialog then shows the boxes asked for and closes).
    virtual bool StartWorker() = 0;
    virtual void StopWorker() = 0;
    /// Called once the worker's end has arrived, before the boxes are shown.
    virtual void OnWorkerEnded() {}

    /// The dialog as the workers see it: progress, end and message boxes arrive here.
    std::shared_ptr<CWindowScanOwner> Owner() const { return m_Owner; }

    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    void Start();
    void Stop();
    void Finish();

    const char16_t* m_ProgressName;
    std::shared_ptr<CWindowScanOwner> m_Owner;
    bool m_Running = false;
    bool m_Stopped = false;
};
