// CSkinLostDlg: the plain dialog shown when the skin cannot be unpacked (it needs no skin itself).
#pragma once

#include <windows.h>

/// The dialog of resource 234: the error, a link to the customer-service chat and a telephone number.
class CSkinLostDlg {
public:
    CSkinLostDlg() = default;
    ~CSkinLostDlg();
    CSkinLostDlg(const CSkinLostDlg&) = delete;
    CSkinLostDlg& operator=(const CSkinLostDlg&) = delete;

    /// Runs the dialog over owner; always ends with IDCANCEL.
    INT_PTR DoModal(HWND owner);

    /// The chat page the link opens.
    static constexpr const char16_t* kChatAddress = u"https://support.dravolin.example/chat";

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void Centre(HWND dialog);

    HFONT m_LinkFont = nullptr;
};
