// ITypeListPageHost: what the deep scan's type page asks of the main window that owns it.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <vector>

/// The main window's side of the type page: the list "listSupportType" and its rows, the
/// "ListCheckAllType" button, the page switch, the message boxes and the scan it starts. Every
/// call is on the user-interface thread.
class ITypeListPageHost {
public:
    virtual ~ITypeListPageHost() = default;

    // The list, whose rows keep the format name as their tag.
    virtual void RemoveAllRows() = 0;
    /// Adds a row with its two columns; false when the list refused it.
    virtual bool AddRow(const CString& format, const CString& checkMarkup, const CString& textMarkup) = 0;
    virtual size_t GetRowCount() = 0;
    virtual CString GetRowFormat(size_t row) = 0;
    /// Column 0: the check-box frame as markup.
    virtual CString GetRowCheck(size_t row) = 0;
    /// Sets column 0 and repaints the row.
    virtual void SetRowCheck(size_t row, const CString& markup) = 0;
    /// Whether the row is shown (a check-all passes over hidden rows).
    virtual bool IsRowVisible(size_t row) = 0;
    /// "ListCheckAllType" shows all checked (in the primary colour) or not.
    virtual void ShowAllChecked(bool selected) = 0;

    // The window.
    /// Shows page 7 of "tabMain".
    virtual void ShowTypePage() = 0;
    /// The information box of a "Message" key.
    virtual void ShowInfoMessage(const char16_t* key) = 0;
    /// The "UI" text of a format name; empty for none.
    virtual CString GetTypeText(const CString& format) = 0;

    // The scan.
    /// The formats the plug-ins read.
    virtual std::vector<CString> GetFormatNames() = 0;
    /// The formats the deep scan reads, in row order (set at each next, empty when none was checked).
    virtual void SetSelectedFormats(std::vector<CString> formats) = 0;
    /// Starts the deep scan of the formats set and shows the results page.
    virtual void StartTypeScan() = 0;
};
