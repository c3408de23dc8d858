// The program's custom window messages, all of them: numbers, and what their arguments carry.
#pragma once

#include <cstdint>

// Every number is WM_USER (0x0400) plus n; every receiver handles them on its own user-interface
// thread. A record passed by pointer is allocated by the sender and freed by the receiver unless the
// line says otherwise. The Windows side checks that kWmUserBase equals WM_USER.
//
// This is the one table. A worker below the windows posts only the numbers of its owner's protocol:
// the engine's workers the scan and recovery messages through their IScanOwner, the update check the
// number its owner hands it. The skinned library keeps the numbers of its own machinery (reflected
// notifications, its asynchronous notify) in dui/win32, as they are no message between our windows.
// The blocks at 390, 480, 0x210 and 0x2A63 were picked inside free space; keep every value, since the
// window cases and the saved behaviour know them.
constexpr uint32_t kWmUserBase = 0x0400;

/// Lost-partition probe to the search wizard: the probe has ended. 0 / 0.
constexpr uint32_t WM_PARTITION_SCAN_DONE = kWmUserBase + 1;
/// The main window to itself: preview the current row. 0 / 0.
constexpr uint32_t WM_PREVIEW_CURRENT = kWmUserBase + 2;
/// A scan worker (or the loader) has ended. 0 / 0 from a scan; 0 / 1 from the loader.
constexpr uint32_t WM_SCAN_FINISHED = kWmUserBase + 5;
/// wParam a tagScanProgress the receiver deletes in every case (also when it drops the report);
/// lParam 1 for the main window, 0 for the search wizard.
constexpr uint32_t WM_SCAN_PROGRESS = kWmUserBase + 7;
/// Handled by the main window, sent by nothing. 0 / 0.
constexpr uint32_t WM_PARTSEARCH_RESULT = kWmUserBase + 8;
/// Recoverers, the recovery worker, the save and load workers: per mille / 0, or done / total.
constexpr uint32_t WM_RECOVER_PROGRESS = kWmUserBase + 13;
/// Phone engine notifications: code / value; no window handles it.
constexpr uint32_t WM_PHONE_NOTIFY = kWmUserBase + 15;
/// Recoverers and the recovery worker: stop code / 0.
constexpr uint32_t WM_RECOVER_STOP = kWmUserBase + 16;
/// Thumbnail worker, sent: a record on the worker's side (the worker frees it after the send) / 0.
constexpr uint32_t WM_THUMB_READY = kWmUserBase + 18;
/// The main window to itself after sorting: result element / new index (nothing freed).
constexpr uint32_t WM_MOVE_LIST_ELEMENT = kWmUserBase + 21;
/// The main window to itself: restart the thumbnail worker. 0 / 0.
constexpr uint32_t WM_START_THUMBNAILS = kWmUserBase + 22;
/// The mode buttons: recovery mode / 0.
constexpr uint32_t WM_SELECT_MODE_TAB = kWmUserBase + 23;
/// Update thread: a new version is available. 0 / 0.
constexpr uint32_t WM_NEW_VERSION = kWmUserBase + 24;
/// Media window to itself: per mille in lParam.
constexpr uint32_t WM_PLAYER_SEEKED = kWmUserBase + 25;
/// Media loader thread: the media is loaded. 0 / 0.
constexpr uint32_t WM_MEDIA_LOADED = kWmUserBase + 26;
/// 1 row view, anything else tile view / 0.
constexpr uint32_t WM_SET_VIEW_MODE = kWmUserBase + 27;
/// Filter trees: selection changed. 0 / 0.
constexpr uint32_t WM_TREE_SELECT = kWmUserBase + 28;
/// Filter trees: check marks changed. 0 / 0.
constexpr uint32_t WM_TREE_CHECK = kWmUserBase + 29;
/// Filter trees: check state / 0.
constexpr uint32_t WM_SET_CHECK_ALL = kWmUserBase + 30;
/// Filter trees, just before WM_TREE_CHECK; no window handles it. 0 / 0.
constexpr uint32_t WM_TREE_BEFORE_CHECK = kWmUserBase + 31;
/// To the main window: the filter trees' new width / 0.
constexpr uint32_t WM_FILTER_WIDTH = kWmUserBase + 32;
/// The same number to the preview window, from itself: load the preview. 0 / 0.
constexpr uint32_t WM_LOAD_PREVIEW = kWmUserBase + 32;
/// Lost-partition probe to the search wizard: a PartitionEntry of the scanner's found list / 0. The
/// record stays the scanner's (it lives as long as the scanner): the receiver never frees it, and may
/// get the same record again when the probe meets the partition again.
constexpr uint32_t WM_PARTITION_FOUND = kWmUserBase + 33;
/// Search wizard to the main window: the chosen PartitionEntry (the scanner's; not freed) / 0.
constexpr uint32_t WM_SCAN_LOST_PARTITION = kWmUserBase + 34;
/// Lost-partition search to the main window, as it finds each partition: a copy of the
/// PartitionEntry, made by the sender with new, freed by the receiver (or by the sender when the
/// post fails) / 0.
constexpr uint32_t WM_LOST_PARTITION_ROW = kWmUserBase + 35;

/// 390-419, the save and load dialogs. The save or load worker has ended. 0 / 0.
constexpr uint32_t WM_RESULT_FILE_END = kWmUserBase + 390;
/// The load dialog to the main window, ahead of the load's WM_SCAN_FINISHED: the loaded state is
/// ready in the dialog's shared record. 0 / 0 (nothing passed, nothing freed).
constexpr uint32_t WM_LOADED_RESULT = kWmUserBase + 391;

/// 480-509, the phone pages. The main window's wake-up for work the phone engine queued for the
/// user-interface thread; the window answers with RunQueuedWork. 0 / 0.
constexpr uint32_t WM_PHONE_UI_WORK = kWmUserBase + 480;

/// 0x210-0x212, a download dialog's worker to its dialog: the percent done / 0.
constexpr uint32_t WM_DOWNLOAD_PROGRESS = kWmUserBase + 0x210;
/// The download has ended: 1 done, 0 failed or cancelled / 0.
constexpr uint32_t WM_DOWNLOAD_DONE = kWmUserBase + 0x211;
/// The state the dialog shows (a key of its state texts) / 0.
constexpr uint32_t WM_DOWNLOAD_STATE = kWmUserBase + 0x212;

/// 0x2A63-0x2A64, private to the recovery dialog, from its worker: a message box was asked for. 0 / 0.
constexpr uint32_t WM_RECOVER_BOXES = kWmUserBase + 0x2A63;
/// The recovery dialog's worker has ended (its last step). 0 / 0.
constexpr uint32_t WM_RECOVER_ENDED = kWmUserBase + 0x2A64;

/// Whether a message carries a record by pointer (WM_SCAN_PROGRESS hands its record over; the record
/// of WM_PARTITION_FOUND stays the scanner's); such messages are posted only through typed calls,
/// never as two plain numbers.
constexpr bool MessageHandsOverRecord(uint32_t message) {
    return message == WM_SCAN_PROGRESS || message == WM_PARTITION_FOUND;
}
