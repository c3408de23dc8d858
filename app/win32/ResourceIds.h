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

/// The busy picture of the results page, type "GIF".
#define IDR_BUSY_GIF 203
/// The type tree's pictures, 16 x 16: all types, pictures, audio, documents, video, e-mail, other.
#define IDB_TYPE_ALL 236
#define IDB_TYPE_PICTURE 237
#define IDB_TYPE_AUDIO 238
#define IDB_TYPE_DOCUMENT 239
#define IDB_TYPE_VIDEO 240
#define IDB_TYPE_EMAIL 241
#define IDB_TYPE_OTHER 242
/// The folder tree's pictures: a drive and a folder.
#define IDB_TREE_DRIVE 243
#define IDB_TREE_FOLDER 244
/// The trees' check-box states, 48 x 16: a blank image, an empty box, a ticked box.
#define IDB_TREE_STATES 245
/// The date tree's clock.
#define IDB_TREE_CLOCK 246

