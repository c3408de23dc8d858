// The program's resource ids, shared by the resource script and the code (so they are macros).
#pragma once

/// The skin archive, type "DATA".
#define IDR_SKIN_ARCHIVE 233
/// The main window's icon group.
#define IDI_APP_ICON 202
/// The skin-lost dialog and its icon group.
#define IDD_SKIN_LOST 234
#define IDI_SKIN_LOST 235
/// Controls of the skin-lost dialog.
#define IDC_SKIN_LOST_CLOSE 1001
#define IDC_SKIN_LOST_CHAT 1002
#define IDC_SKIN_LOST_PHONE 1003
