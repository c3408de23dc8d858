// CMainLostPartitionHost: the main window's side of the lost-partition pages: their lists, rows and
// hints, the partition scanner, and what the frame does for the pages.
#pragma once

#include "dui/core/PaintManagerUI.h"
#include "dui/markup/DialogBuilder.h"
#include "ui/LostPartitionPageHost.h"

#include <functional>

class CPartitionScanControl;
class IVolumeApi;

/// What the main window lends the lost-partition page: the controls by name, the row layout, its
/// partition scanner, and the page switch, message boxes and listings through the frame's calls.
class CMainLostPartitionHost : public ILostPartitionPageHost {
public:
    struct tagParts {
        DuiLib::CPaintManagerUI* m_Manager = nullptr;
        CPartitionScanControl* m_Scanner = nullptr;
        IVolumeApi* m_VolumeApi = nullptr;
        std::function<void(int page)> m_SelectPage;
        std::function<void(const char16_t* key)> m_ShowInfo;
        std::function<void(const PartitionEntry&)> m_StartListing;
        std::function<void(const PartitionEntry&)> m_StartFoundListing;
    };
    explicit CMainLostPartitionHost(tagParts parts) : m_Parts(std::move(parts)) {}

    bool AddPartitionRow(const CString& name, size_t index) override;
    int GetSelection(const char16_t* list) override;
    bool GetRowTag(int row, size_t* tag) override;
    void ShowControl(const char16_t* name, bool visible) override;
    void SelectPage(int page) override { m_Parts.m_SelectPage(page); }
    void ShowInfoMessage(const char16_t* key) override { m_Parts.m_ShowInfo(key); }
    CString GetDefaultName() override;
    void PrepareSearch(const PhysicalDiskInfo& disk) override;
    bool QuickSearch(const std::vector<VolumeInfo>& volumes, std::vector<PartitionEntry>* found) override;
    std::vector<PartitionEntry> GetFoundPartitions() override;
    void StartListing(const PartitionEntry& partition) override { m_Parts.m_StartListing(partition); }
    void StartFoundListing(const PartitionEntry& partition) override {
        m_Parts.m_StartFoundListing(partition);
    }

private:
    tagParts m_Parts;
    /// The item layout "find_partition_item.xml", parsed at the first row.
    DuiLib::CDialogBuilder m_Builder;
    bool m_BuilderLoaded = false;
};
