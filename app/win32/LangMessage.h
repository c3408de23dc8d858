// The message-box helpers: the skinned message dialog by text, by language key, by table entry.
#pragma once

#include "app/LangFile.h"
#include "app/MessageKeys.h"
#include "platform/String.h"

#include <windows.h>

/// Creates the message dialog over owner (may be null), runs it modally and returns the button
/// code that closed it: 6 yes, 7 no or any other way of closing; 0 only when the dialog cannot be
/// made. flags are the Win32 message-box flags (MB_YESNO and the three icons are looked at); html
/// shows the text as markup.
int ShowMessageDlg(HWND owner, const CString& text, const CString& caption, UINT flags, bool html);

/// Caption "Message"/"Title" and text "Message"/key of the language file, then ShowMessageDlg.
int ShowLangMessage(const CString& key, HWND owner, UINT flags, bool html);
/// ShowLangMessage with MB_ICONERROR and plain text.
int ShowLangError(const CString& key, HWND owner);
/// The key's text is a format for the one argument (a text or an integer, as the text expects);
/// a text whose conversions do not fit the argument shows as it stands.
template <class A>
int ShowLangMessageFmt(const CString& key, const A& arg, HWND owner, UINT flags, bool html);
template <class A> int ShowLangErrorFmt(const CString& key, const A& arg, HWND owner, bool html);

/// The same by an entry of the message-key table (narrow Base64 text of the key, DecodeMessageKey).
int ShowLangMessageB64(const char* entry, HWND owner, UINT flags, bool html);
int ShowLangErrorB64(const char* entry, HWND owner);
template <class A>
int ShowLangMessageFmtB64(const char* entry, const A& arg, HWND owner, UINT flags, bool html);
template <class A> int ShowLangErrorFmtB64(const char* entry, const A& arg, HWND owner, bool html);

/// Shows "%s failed with error %d: %s" (operation, code, the system's text of the code) with the
/// caption "Error". A code of 0 takes the thread's last error; when that is 0 too nothing is shown
/// and 0 is returned.
int FormatLastError(HWND owner, const CString& operation, DWORD code);

/// The caption every language message box shows.
CString GetLangMessageCaption();

template <class A>
int ShowLangMessageFmt(const CString& key, const A& arg, HWND owner, UINT flags, bool html) {
    return ShowMessageDlg(owner, FormatLangText(GetLangMessage(key), arg), GetLangMessageCaption(), flags,
                          html);
}

template <class A> int ShowLangErrorFmt(const CString& key, const A& arg, HWND owner, bool html) {
    return ShowLangMessageFmt(key, arg, owner, MB_ICONERROR, html);
}

template <class A>
int ShowLangMessageFmtB64(const char* entry, const A& arg, HWND owner, UINT flags, bool html) {
    return ShowLangMessageFmt(DecodeMessageKey(entry), arg, owner, flags, html);
}

template <class A> int ShowLangErrorFmtB64(const char* entry, const A& arg, HWND owner, bool html) {
    return ShowLangErrorFmt(DecodeMessageKey(entry), arg, owner, html);
}
