// ISourcePagesHost: what the volume and disk pages ask of the main window that owns them.
#pragma once

#include "disk/VolumeInfo.h"
#include "platform/String.h"

#include <cstdint>

/// One row of a source list as the window builds it: a volume ("disk_list_item.xml") or a drive
/// ("hd_list_item.xml").
struct tagSourceRow {
    bool m_IsDrive = false;
    CString m_Name;
    CString m_Info;
    /// The used share for "spaceProgress" (volume rows only).
    int m_UsedPercent = 0;
    /// A volume row's root, by which it finds its record again (empty for a drive).
    CString m_Root;
    /// A drive row's drive number + 1; 0 for a volume row.
    uintptr_t m_Tag = 0;
};

/// The main window's side of the source pages: the lists "listDisk", "listAllDisk",
/// "listRemoveableDisk" and "listHDAndPart", the empty state of page 3, the message boxes and the
/// scans the next buttons start. Every call is on the user-interface thread.
class ISourcePagesHost {
public:
    virtual ~ISourcePagesHost() = default;

    // The lists, by name.
    virtual void RemoveAllRows(const char16_t* list) = 0;
    /// Adds the row; false when the list or its item layout is missing.
    virtual bool AddRow(const char16_t* list, const tagSourceRow& row) = 0;
    /// The rows of the list; 0 when it does not exist.
    virtual int GetRowCount(const char16_t* list) = 0;
    /// The list's current selection; -1 for none or no list.
    virtual int GetSelection(const char16_t* list) = 0;
    /// The row's root and tag; false when the row does not exist.
    virtual bool GetRow(const char16_t* list, int row, CString* root, uintptr_t* tag) = 0;

    // The window.
    virtual void ShowControl(const char16_t* name, bool visible) = 0;
    /// The information box of a "Message" key.
    virtual void ShowInfoMessage(const char16_t* key) = 0;
    /// The error box of a "Message" key.
    virtual void ShowErrorMessage(const char16_t* key) = 0;
    /// The "UI" text of a key.
    virtual CString GetUiText(const char16_t* key) = 0;
    /// The wait cursor while the removable drives are listed again.
    virtual void ShowWaitCursor(bool wait) = 0;

    // The scans.
    /// The engine reads this volume next; answers whether it reads its file system.
    virtual bool SetScanVolume(const VolumeInfo& volume) = 0;
    /// The results page and the scan of the volume set last.
    virtual void StartVolumeScan(const VolumeInfo& volume) = 0;
    /// The deep scan reads that physical drive (kind 2) or volume (kind 1); the type page follows.
    virtual void ChooseDeepScanDrive(int drive) = 0;
    virtual void ChooseDeepScanVolume(const VolumeInfo& volume) = 0;
};
