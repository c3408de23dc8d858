// What every skinned window of the program shares: class names, class style, creation style, skin folder.
#pragma once

#include "platform/String.h"

#include <windows.h>

/// The window class of every skinned dialog.
constexpr const char16_t* kDialogClassName = u"DravolinDlg";
/// The main window's class; a second start finds the first by it.
constexpr const char16_t* kMainWindowClassName = u"DravolinWndClass";
/// CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS.
constexpr UINT kDialogClassStyle = 2059;
/// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU.
constexpr DWORD kDialogStyle = 0x96C80000;
/// WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX.
constexpr DWORD kMainWindowStyle = 0x10CB0000;

/// The folder the skin archive is unpacked to: the temporary folder followed by "Dravolin\".
CString GetSkinFolderPath();
/// The skin archive's name inside that folder.
constexpr const char16_t* kSkinArchiveName = u"SKIN.zip";
