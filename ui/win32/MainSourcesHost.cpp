// The volume and disk pages' controls in the main window's layout.
#include "ui/win32/MainSourcesHost.h"

#include "app/LangFile.h"
#include "app/Trace.h"
#include "dui/controls/list/ListUI.h"
#include "dui/controls/progress/ProgressUI.h"

using namespace DuiLib;

namespace {

void SetSubText(CControlUI* row, const char16_t* name, const CString& text) {
    if (!row || !row->GetManager())
        return;
    if (CControlUI* control = row->GetManager()->FindSubControlByName(row, name))
        control->SetText(text);
}

} // namespace

CListUI* CMainSourcesHost::List(const char16_t* name) {
    return dynamic_cast<CListUI*>(m_Parts.m_Manager->FindControl(name));
}

CControlUI* CMainSourcesHost::BuildRow(bool drive) {
    const int index = drive ? 1 : 0;
    CDialogBuilder& builder = m_Builders[index];
    if (m_BuilderLoaded[index])
        return builder.Create(nullptr, m_Parts.m_Manager);
    CControlUI* row =
        builder.Create(drive ? u"hd_list_item.xml" : u"disk_list_item.xml", nullptr, m_Parts.m_Manager);
    m_BuilderLoaded[index] = row != nullptr;
    if (!row)
        TraceDebug(u"row layout: %s\n", builder.GetLastError());
    return row;
}

void CMainSourcesHost::RemoveAllRows(const char16_t* list) {
    if (CListUI* l = List(list))
        l->RemoveAll();
}

bool CMainSourcesHost::AddRow(const char16_t* list, const tagSourceRow& source) {
    CListUI* l = List(list);
    if (!l)
        return false;
    CControlUI* row = BuildRow(source.m_IsDrive);
    if (!row)
        return false;
    SetSubText(row, u"diskName", source.m_Name);
    SetSubText(row, u"diskInfo", source.m_Info);
    if (!source.m_IsDrive) {
        if (auto* progress =
                dynamic_cast<CProgressUI*>(m_Parts.m_Manager->FindSubControlByName(row, u"spaceProgress")))
            progress->SetValue(source.m_UsedPercent);
        row->SetUserData(source.m_Root);
    }
    row->SetTag(source.m_Tag);
    if (!l->Add(row)) {
        delete row;
        return false;
    }
    return true;
}

int CMainSourcesHost::GetRowCount(const char16_t* list) {
    CListUI* l = List(list);
    return l ? l->GetCount() : 0;
}

int CMainSourcesHost::GetSelection(const char16_t* list) {
    CListUI* l = List(list);
    return l ? l->GetCurSel() : -1;
}

bool CMainSourcesHost::GetRow(const char16_t* list, int row, CString* root, uintptr_t* tag) {
    CListUI* l = List(list);
    CControlUI* item = l ? l->GetItemAt(row) : nullptr;
    if (!item)
        return false;
    *root = item->GetUserData();
    *tag = item->GetTag();
    return true;
}

void CMainSourcesHost::ShowControl(const char16_t* name, bool visible) {
    if (CControlUI* control = m_Parts.m_Manager->FindControl(name))
        control->SetVisible(visible);
}

CString CMainSourcesHost::GetUiText(const char16_t* key) {
    return GetLangText(key);
}

void CMainSourcesHost::ShowWaitCursor(bool wait) {
    if (wait)
        m_OldCursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    else
        ::SetCursor(m_OldCursor);
}
