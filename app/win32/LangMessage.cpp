// The message-box helpers.
#include "app/win32/LangMessage.h"

#include "app/Base64.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/MessageDlg.h"
#include "platform/Format.h"
#include "platform/System.h"

#include <memory>
#include <new>

int ShowMessageDlg(HWND owner, const CString& text, const CString& caption, UINT flags, bool html) {
    std::unique_ptr<CMessageDlg> dialog(new (std::nothrow) CMessageDlg(text, caption, flags, html, 0));
    if (!dialog)
        return 0;
    // Created hidden and shown by ShowModal once centred: a box visible from its creation would
    // stand at the screen's corner until then, where a click meant for it lands elsewhere.
    dialog->Create(owner, u"", kDialogStyle & ~WS_VISIBLE, 0, 0, 0, 0, 0);
    dialog->CenterWindow();
    dialog->ShowModal();
    return dialog->GetResult();
}

CString GetLangMessageCaption() {
    return GetLangMessage(u"Title");
}

int ShowLangMessage(const CString& key, HWND owner, UINT flags, bool html) {
    return ShowMessageDlg(owner, GetLangMessage(key), GetLangMessageCaption(), flags, html);
}

int ShowLangError(const CString& key, HWND owner) {
    return ShowLangMessage(key, owner, MB_ICONERROR, false);
}

int ShowLangMessageB64(const char* entry, HWND owner, UINT flags, bool html) {
    return ShowLangMessage(DecodeMessageKey(entry), owner, flags, html);
}

int ShowLangErrorB64(const char* entry, HWND owner) {
    return ShowLangError(DecodeMessageKey(entry), owner);
}

int FormatLastError(HWND owner, const CString& operation, DWORD code) {
    // The thread's last error is fetched before any other system call here, since a later call
    // could overwrite it.
    if (code == 0)
        code = ::GetLastError();
    if (code == 0)
        return 0;
    // With the allocate flag the system stores the address of its own buffer here; it stays null
    // when the code has no text, and LocalFree must release it otherwise.
    wchar_t* systemText = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<LPWSTR>(&systemText), 0, nullptr);
    const CString reason = CString::FromW(systemText);
    if (systemText)
        ::LocalFree(systemText);
    // The code is printed as signed, so 0x80070005 appears as -2147024891.
    const CString text =
        FormatText(u"%s failed with error %d: %s", operation, static_cast<int>(code), reason);
    return ShowMessageDlg(owner, text, u"Error", MB_ICONERROR, true);
}
