// CMainSourcesHost: the main window's side of the volume and disk pages: their lists and rows, the
// empty state of the removable page, and what the frame does for the pages.
#pragma once

#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"
#include "ui/SourcePagesHost.h"

#include <functional>

#include <windows.h>

namespace DuiLib {
class CListUI;
} // namespace DuiLib

/// What the main window lends the source pages: the controls by name and the row layouts, and the
/// message boxes and scans through the frame's own calls.
class CMainSourcesHost : public ISourcePagesHost {
public:
    struct tagParts {
        DuiLib::CPaintManagerUI* m_Manager = nullptr;
        std::function<void(const char16_t* key)> m_ShowInfo;
        std::function<void(const char16_t* key)> m_ShowError;
        std::function<bool(const VolumeInfo&)> m_SetScanVolume;
        std::function<void(const VolumeInfo&)> m_StartVolumeScan;
        std::function<void(int drive)> m_ChooseDrive;
        std::function<void(const VolumeInfo&)> m_ChooseVolume;
    };
    explicit CMainSourcesHost(tagParts parts) : m_Parts(std::move(parts)) {}

    void RemoveAllRows(const char16_t* list) override;
    bool AddRow(const char16_t* list, const tagSourceRow& row) override;
    int GetRowCount(const char16_t* list) override;
    int GetSelection(const char16_t* list) override;
    bool GetRow(const char16_t* list, int row, CString* root, uintptr_t* tag) override;
    void ShowControl(const char16_t* name, bool visible) override;
    void ShowInfoMessage(const char16_t* key) override { m_Parts.m_ShowInfo(key); }
    void ShowErrorMessage(const char16_t* key) override { m_Parts.m_ShowError(key); }
    CString GetUiText(const char16_t* key) override;
    void ShowWaitCursor(bool wait) override;
    bool SetScanVolume(const VolumeInfo& volume) override { return m_Parts.m_SetScanVolume(volume); }
    void StartVolumeScan(const VolumeInfo& volume) override { m_Parts.m_StartVolumeScan(volume); }
    void ChooseDeepScanDrive(int drive) override { m_Parts.m_ChooseDrive(drive); }
    void ChooseDeepScanVolume(const VolumeInfo& volume) override { m_Parts.m_ChooseVolume(volume); }

private:
    DuiLib::CListUI* List(const char16_t* name);
    DuiLib::CControlUI* BuildRow(bool drive);

    tagParts m_Parts;
    /// The item layouts of volume rows (0) and drive rows (1), parsed at their first row.
    DuiLib::CDialogBuilder m_Builders[2];
    bool m_BuilderLoaded[2] = {};
    HCURSOR m_OldCursor = nullptr;
};
