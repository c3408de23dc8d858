// CPhonePageView: the phone pages of the main window as the phone page controller sees them, and
// the hand-over of the engine's work to the user-interface thread.
#pragma once

#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"
#include "phone/PhonePageView.h"

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace DuiLib {
class CListUI;
} // namespace DuiLib

/// The controls of pages 13 to 20 found by name in the main window. Everything but SendToUi and
/// PostToUi runs on the user-interface thread; those two queue work for it and wake it with
/// WM_PHONE_UI_WORK, which the window answers with RunQueuedWork.
class CPhonePageView : public IPhonePageView {
public:
    /// What the view needs of the main window besides its controls.
    struct tagFrame {
        HWND m_Window = nullptr;
        DuiLib::CPaintManagerUI* m_Manager = nullptr;
        std::function<void(int page)> m_SelectPage;
        std::function<void()> m_StopBusyAnimation;
        std::function<void(const CString& imagePath, bool sqliteOnly)> m_StartPhoneTypeScan;
    };
    explicit CPhonePageView(tagFrame frame);
    ~CPhonePageView() override;

    /// Called on the user-interface thread.
    void RunQueuedWork();
    /// From now on queued work is dropped and a waiting sender released (the window is closing).
    void Detach();

    void SelectPage(int32_t page) override;
    void SetText(const char16_t* control, const CString& text) override;
    void SetVisible(const char16_t* control, bool visible) override;
    void SetProgress(const char16_t* control, int32_t value) override;
    void SetBackground(const char16_t* control, const char16_t* image) override;
    bool IsChecked(const char16_t* control) override;
    void SetChecked(const char16_t* control, bool checked) override;
    void ClearList(const char16_t* list) override;
    void AddListRow(const char16_t* list, const std::vector<CString>& cells, const PhoneRowRecord* row) override;
    size_t GetListRowCount(const char16_t* list) override;
    const PhoneRowRecord* GetListRowTag(const char16_t* list, size_t index) override;
    std::vector<CString> GetListRowCells(const char16_t* list, size_t index) override;
    void SetListRowVisible(const char16_t* list, size_t index, bool visible) override;
    std::vector<tagPhoneListHeader> GetListHeaders(const char16_t* list) override;
    void AddMobileDiskRow(const PhonePartitionEntry& entry) override;
    bool GetSelectedDisk(PhonePartitionEntry* entry) override;
    int ShowMessage(const CString& key, uint32_t buttons, const CString& detail = CString()) override;
    void StopBusyAnimation() override;
    void StartPhoneTypeScan(const CString& imagePath, bool sqliteOnly) override;
    CString GetRootToolName() override;
    CString GetMobileHelperName() override;
    void SendToUi(const std::function<void()>& work) override;
    void PostToUi(std::function<void()> work) override;

    /// The address of the root tool or the phone helper in the helper list; empty without one.
    CString GetRootToolUrl();
    CString GetMobileHelperUrl();

private:
    struct tagWork {
        std::function<void()> m_Run;
        bool m_Done = false;
    };
    DuiLib::CControlUI* Find(const char16_t* name);
    DuiLib::CListUI* FindList(const char16_t* name);
    CString HelperListValue(const char16_t* section, const char16_t* key, const char16_t* fallbackKey);
    bool Queue(const std::shared_ptr<tagWork>& work);

    tagFrame m_Frame;
    DWORD m_UiThread;
    DuiLib::CDialogBuilder m_DiskRowBuilder;
    bool m_DiskRowLoaded = false;
    /// The storage devices of the rows of "listMobileDisk"; a row's tag is its index + 1.
    std::vector<PhonePartitionEntry> m_Disks;

    std::mutex m_Lock;
    std::condition_variable m_Done;
    std::deque<std::shared_ptr<tagWork>> m_Queue;
    bool m_Detached = false;
};
