// CMainTypeListHost: the main window's side of the deep scan's type page: the list
// "listSupportType", the "ListCheckAllType" button and what the frame does for the page.
#pragma once

#include "dui/core/PaintManagerUI.h"
#include "ui/TypeListPageHost.h"

#include <functional>

namespace DuiLib {
class CControlUI;
class CListUI;
class CListTextElementUI;
} // namespace DuiLib

/// What the main window lends the type page: the controls by name, and the page switch, the message
/// box and the scan through the frame's own calls.
class CMainTypeListHost : public ITypeListPageHost {
public:
    struct tagParts {
        DuiLib::CPaintManagerUI* m_Manager = nullptr;
        std::function<void()> m_ShowPage;
        std::function<void(const char16_t* key)> m_ShowMessage;
        std::function<std::vector<CString>()> m_GetFormatNames;
        std::function<void(std::vector<CString>)> m_SetSelectedFormats;
        std::function<void()> m_StartScan;
    };
    explicit CMainTypeListHost(tagParts parts) : m_Parts(std::move(parts)) {}

    /// The row an "itemclick" came from when it is a row of "listSupportType"; -1 otherwise.
    int RowOfItemClick(DuiLib::CControlUI* sender);

    void RemoveAllRows() override;
    bool AddRow(const CString& format, const CString& checkMarkup, const CString& textMarkup) override;
    size_t GetRowCount() override;
    CString GetRowFormat(size_t row) override;
    CString GetRowCheck(size_t row) override;
    void SetRowCheck(size_t row, const CString& markup) override;
    bool IsRowVisible(size_t row) override;
    void ShowAllChecked(bool selected) override;
    void ShowTypePage() override { m_Parts.m_ShowPage(); }
    void ShowInfoMessage(const char16_t* key) override { m_Parts.m_ShowMessage(key); }
    CString GetTypeText(const CString& format) override;
    std::vector<CString> GetFormatNames() override { return m_Parts.m_GetFormatNames(); }
    void SetSelectedFormats(std::vector<CString> formats) override {
        m_Parts.m_SetSelectedFormats(std::move(formats));
    }
    void StartTypeScan() override { m_Parts.m_StartScan(); }

private:
    DuiLib::CListUI* List();
    DuiLib::CListTextElementUI* Row(size_t row);

    tagParts m_Parts;
};
