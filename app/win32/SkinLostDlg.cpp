// The skin-lost dialog: an underlined blue link, a green telephone number, and closing.
#include "app/win32/SkinLostDlg.h"

#include "app/win32/ResourceIds.h"
#include "app/win32/WinUtils.h"
#include "platform/String.h"

// Runs a dialog from the program's resources and handles its messages itself, without the skin
// library. DoModal passes the object to DialogProc, which stores it in the window and forwards
// messages to HandleMessage. The object owns the underlined link font; it is deleted here, after
// the modal run, because the link control uses it while the dialog is up.
CSkinLostDlg::~CSkinLostDlg() {
    if (m_LinkFont)
        ::DeleteObject(m_LinkFont);
}

// The dialog's own result is dropped, so a dialog that could not be created also gives IDCANCEL.
INT_PTR CSkinLostDlg::DoModal(HWND owner) {
    ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SKIN_LOST), owner,
                      &CSkinLostDlg::DialogProc, reinterpret_cast<LPARAM>(this));
    return IDCANCEL;
}

INT_PTR CALLBACK CSkinLostDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no object is stored yet. They
    // get FALSE, which leaves them to the default handling.
    auto* self = reinterpret_cast<CSkinLostDlg*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    return self ? self->HandleMessage(dialog, message, wParam, lParam) : FALSE;
}

void CSkinLostDlg::Centre(HWND dialog) {
    RECT rc, area;
    ::GetWindowRect(dialog, &rc);
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    // Without a visible owner whose rectangle can be read, the primary monitor's work area is used
    // instead.
    if (!owner || !::IsWindowVisible(owner) || !::GetWindowRect(owner, &area))
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Adding both edges before halving also works for an area that does not start at 0. With edges
    // 100 and 900 and a width of 300, the left side is (100 + 900 - 300) / 2 = 350, which leaves
    // 250 on each side.
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    ::SetWindowPos(dialog, nullptr, (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CSkinLostDlg::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND link = ::GetDlgItem(dialog, IDC_SKIN_LOST_CHAT);
        HFONT font = reinterpret_cast<HFONT>(::SendMessageW(link, WM_GETFONT, 0, 0));
        LOGFONTW lf = {};
        // The link's font is the dialog's own font plus an underline. If either step fails, the
        // link simply keeps the font it has.
        if (font && ::GetObjectW(font, sizeof(lf), &lf)) {
            lf.lfUnderline = TRUE;
            m_LinkFont = ::CreateFontIndirectW(&lf);
            if (m_LinkFont)
                ::SendMessageW(link, WM_SETFONT, reinterpret_cast<WPARAM>(m_LinkFont), TRUE);
        }
        Centre(dialog);
        return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (id != IDC_SKIN_LOST_CHAT && id != IDC_SKIN_LOST_PHONE)
            return FALSE;
        HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, id == IDC_SKIN_LOST_CHAT ? RGB(0, 0, 255) : RGB(0, 128, 0));
        ::SetBkMode(dc, TRANSPARENT);
        // For this message the dialog procedure returns the brush itself. The null brush and the
        // transparent mode let the dialog's background show behind the text.
        return reinterpret_cast<INT_PTR>(::GetStockObject(NULL_BRUSH));
    }
    case WM_SETCURSOR:
        // The message result must be TRUE as well, or the default handling would set the cursor
        // again.
        if (reinterpret_cast<HWND>(wParam) == ::GetDlgItem(dialog, IDC_SKIN_LOST_CHAT)) {
            ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
            ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_SKIN_LOST_CHAT && HIWORD(wParam) == STN_CLICKED) {
            OpenUrlInBrowser(kChatAddress, dialog);
            return TRUE;
        }
        // IDCANCEL also arrives for Esc and for the title bar's close button.
        if (LOWORD(wParam) == IDC_SKIN_LOST_CLOSE || LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
