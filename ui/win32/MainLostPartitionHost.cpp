// The lost-partition pages' controls in the main window's layout, and its partition scanner.
#include "ui/win32/MainLostPartitionHost.h"

#include "app/LangTextCache.h"
#include "app/Trace.h"
#include "dui/controls/list/ListUI.h"
#include "engine/partitions/PartitionScanControl.h"

using namespace DuiLib;

bool CMainLostPartitionHost::AddPartitionRow(const CString& name, size_t index) {
    auto* list = dynamic_cast<CListUI*>(m_Parts.m_Manager->FindControl(u"listLostDisk"));
    if (!list)
        return false;
    CControlUI* row = m_BuilderLoaded
                          ? m_Builder.Create(nullptr, m_Parts.m_Manager)
                          : m_Builder.Create(u"find_partition_item.xml", nullptr, m_Parts.m_Manager);
    if (!m_BuilderLoaded) {
        m_BuilderLoaded = row != nullptr;
        if (!row)
            TraceDebug(u"row layout: %s\n", m_Builder.GetLastError());
    }
    if (!row)
        return false;
    if (CControlUI* text = m_Parts.m_Manager->FindSubControlByName(row, u"diskName"))
        text->SetText(name);
    row->SetTag(index);
    if (!list->Add(row)) {
        delete row;
        return false;
    }
    return true;
}

int CMainLostPartitionHost::GetSelection(const char16_t* list) {
    auto* l = dynamic_cast<CListUI*>(m_Parts.m_Manager->FindControl(list));
    return l ? l->GetCurSel() : -1;
}

bool CMainLostPartitionHost::GetRowTag(int row, size_t* tag) {
    auto* list = dynamic_cast<CListUI*>(m_Parts.m_Manager->FindControl(u"listLostDisk"));
    CControlUI* item = list ? list->GetItemAt(row) : nullptr;
    if (!item)
        return false;
    *tag = item->GetTag();
    return true;
}

void CMainLostPartitionHost::ShowControl(const char16_t* name, bool visible) {
    if (CControlUI* control = m_Parts.m_Manager->FindControl(name))
        control->SetVisible(visible);
}

CString CMainLostPartitionHost::GetDefaultName() {
    return g_LangTextCache.DefDiskName;
}

void CMainLostPartitionHost::PrepareSearch(const PhysicalDiskInfo& disk) {
    m_Parts.m_Scanner->Reset(false);
    m_Parts.m_Scanner->SetDisk(disk.m_DriveNumber, &disk);
}

bool CMainLostPartitionHost::QuickSearch(const std::vector<VolumeInfo>& volumes,
                                         std::vector<PartitionEntry>* found) {
    // The scanner's found list holds every drive's partitions so far; this drive's are the new ones.
    const size_t known = m_Parts.m_Scanner->GetFoundPartitions().size();
    if (m_Parts.m_Scanner->QuickParsePartition(volumes, *m_Parts.m_VolumeApi) != 1)
        return false;
    const std::vector<PartitionEntry> all = m_Parts.m_Scanner->GetFoundPartitions();
    for (size_t i = known; i < all.size(); ++i)
        found->push_back(all[i]);
    return true;
}

std::vector<PartitionEntry> CMainLostPartitionHost::GetFoundPartitions() {
    return m_Parts.m_Scanner->GetFoundPartitions();
}
