// CPhonePageController: connects the phone engine to the main window's phone pages: the buttons'
// handlers, the engine's notifications, the result lists and their export, and the carving of the
// databases that the deep scan found in the phone's image.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "phone/PhoneEngine.h"
#include "phone/PhonePageView.h"
#include "platform/RawFile.h"
#include "platform/Thread.h"

#include <memory>

/// Called on the user-interface thread, except the engine's notifications (IPhoneOwner), which it
/// hands to that thread through the view. Nothing in the program creates it yet: a main window that
/// provides the phone pages owns one.
class CPhonePageController : public IPhoneOwner {
public:
    CPhonePageController(IPhonePageView* view, tagPhoneEngineConfig config);
    ~CPhonePageController() override;

    void OnConnect();
    void OnListPartitions();
    void OnImagePartition();
    void OnScanDatabase(int32_t databaseKind);
    void OnDeepScan();
    void OnCancel();
    void OnExport();
    void OnPhoneNotify(int32_t code, intptr_t lParam);
    /// Connect state 1: true; 0 and 2 say why not.
    bool IsConnected();
    /// Carves the deep scan's hits out of source into the tool folder and tells task 5 when done.
    void StartCarving(std::vector<tagDeepScanHit> hits, const CString& sourcePath);
    void ShowProgress(const PhoneProgressRecord& record);
    void ShowResults();
    void FilterResults();
    void ShowPartitions();
    CPhoneEngine* GetEngine() { return m_Engine.get(); }
    /// Waits for the carving thread (tests, shutdown).
    void WaitCarving();

    // IPhoneOwner, called on the engine's threads.
    void SendPhoneNotify(int32_t code, intptr_t lParam) override;
    void PostPhoneProgress(std::unique_ptr<PhoneProgressRecord> record) override;
    int ShowPhoneMessage(const CString& key, uint32_t buttons) override;
    bool BrowseForFolder(const CString& title, CString* folder) override;
    bool ChooseExportFile(CString* path) override;

    /// The dialogs the engine asks for, given by the window (folder browser, save dialog).
    std::function<bool(const CString& title, CString* folder)> m_BrowseForFolder;
    std::function<bool(CString* path)> m_ChooseExportFile;

private:
    const char16_t* ListOfKind(int32_t kind) const;
    bool Busy();

    IPhonePageView* m_View;
    tagPhoneEngineConfig m_Config;
    std::unique_ptr<CPhoneEngine> m_Engine;
    CThread m_Carving;
};
