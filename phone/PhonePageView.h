// IPhonePageView: what the phone page controller needs of the main window's phone pages (13 to 20),
// so that its decisions run natively against a recorded view.
#pragma once

#include "phone/AdbReply.h"
#include "phone/PhoneRow.h"
#include "platform/String.h"

#include <cstdint>
#include <functional>
#include <vector>

/// One header item of a result list, as the export needs it.
struct tagPhoneListHeader {
    int32_t m_Width = 0;
    CString m_Text;
};

class IPhonePageView {
public:
    virtual ~IPhonePageView() = default;
    /// Selects a page of "tabMain".
    virtual void SelectPage(int32_t page) = 0;
    virtual void SetText(const char16_t* control, const CString& text) = 0;
    virtual void SetVisible(const char16_t* control, bool visible) = 0;
    /// A progress control's value, 0 to 1000.
    virtual void SetProgress(const char16_t* control, int32_t value) = 0;
    virtual void SetBackground(const char16_t* control, const char16_t* image) = 0;
    virtual bool IsChecked(const char16_t* control) = 0;
    virtual void SetChecked(const char16_t* control, bool checked) = 0;
    /// Result lists: emptied, a row of cells tagged with its record, a row shown or hidden.
    virtual void ClearList(const char16_t* list) = 0;
    virtual void AddListRow(const char16_t* list, const std::vector<CString>& cells, const PhoneRowRecord* row) = 0;
    virtual size_t GetListRowCount(const char16_t* list) = 0;
    virtual const PhoneRowRecord* GetListRowTag(const char16_t* list, size_t index) = 0;
    virtual std::vector<CString> GetListRowCells(const char16_t* list, size_t index) = 0;
    virtual void SetListRowVisible(const char16_t* list, size_t index, bool visible) = 0;
    virtual std::vector<tagPhoneListHeader> GetListHeaders(const char16_t* list) = 0;
    /// The storage list: a row per device, and the device of the selected row (false when none).
    virtual void AddMobileDiskRow(const PhonePartitionEntry& entry) = 0;
    virtual bool GetSelectedDisk(PhonePartitionEntry* entry) = 0;
    /// A message box by key of the section "Message" (a text formatted in where the key needs one);
    /// buttons as IPhoneOwner's; returns the button.
    virtual int ShowMessage(const CString& key, uint32_t buttons, const CString& detail = CString()) = 0;
    virtual void StopBusyAnimation() = 0;
    /// The main window's deep scan of an image: every type, or SQLite files only.
    virtual void StartPhoneTypeScan(const CString& imagePath, bool sqliteOnly) = 0;
    /// The names of the root tool and the phone helper of the helper list.
    virtual CString GetRootToolName() = 0;
    virtual CString GetMobileHelperName() = 0;
    /// Runs work on the user-interface thread: Send waits for it, Post does not.
    virtual void SendToUi(const std::function<void()>& work) = 0;
    virtual void PostToUi(std::function<void()> work) = 0;
};
