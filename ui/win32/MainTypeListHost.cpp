// The type page's controls in the main window's layout.
#include "ui/win32/MainTypeListHost.h"

#include "app/LangFile.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/controls/text/LabelUI.h"

using namespace DuiLib;

CListUI* CMainTypeListHost::List() {
    return dynamic_cast<CListUI*>(m_Parts.m_Manager->FindControl(u"listSupportType"));
}

CListTextElementUI* CMainTypeListHost::Row(size_t row) {
    CListUI* list = List();
    if (!list || row >= static_cast<size_t>(list->GetCount()))
        return nullptr;
    return dynamic_cast<CListTextElementUI*>(list->GetItemAt(static_cast<int>(row)));
}

int CMainTypeListHost::RowOfItemClick(CControlUI* sender) {
    CControlUI* body = sender ? sender->GetParent() : nullptr;
    CControlUI* list = body ? body->GetParent() : nullptr;
    if (!list || list->GetName() != u"listSupportType" || sender->GetClass() != u"ListTextElement")
        return -1;
    CListUI* types = List();
    return types ? types->GetItemIndex(sender) : -1;
}

void CMainTypeListHost::RemoveAllRows() {
    if (CListUI* list = List())
        list->RemoveAll();
}

bool CMainTypeListHost::AddRow(const CString& format, const CString& checkMarkup, const CString& textMarkup) {
    CListUI* list = List();
    if (!list)
        return false;
    auto* row = new CListTextElementUI();
    if (!list->Add(row)) {
        delete row;
        return false;
    }
    row->SetUserData(format);
    row->SetText(0, checkMarkup);
    row->SetText(1, textMarkup);
    return true;
}

size_t CMainTypeListHost::GetRowCount() {
    CListUI* list = List();
    return list ? static_cast<size_t>(list->GetCount()) : 0;
}

CString CMainTypeListHost::GetRowFormat(size_t row) {
    CListTextElementUI* element = Row(row);
    return element ? element->GetUserData() : CString();
}

CString CMainTypeListHost::GetRowCheck(size_t row) {
    CListTextElementUI* element = Row(row);
    return element ? element->GetText(0) : CString();
}

void CMainTypeListHost::SetRowCheck(size_t row, const CString& markup) {
    if (CListTextElementUI* element = Row(row)) {
        element->SetText(0, markup);
        element->Invalidate();
    }
}

bool CMainTypeListHost::IsRowVisible(size_t row) {
    CListTextElementUI* element = Row(row);
    return element && element->IsVisible();
}

void CMainTypeListHost::ShowAllChecked(bool selected) {
    // The button shows "all checked" in the primary colour.
    if (auto* button = dynamic_cast<CLabelUI*>(m_Parts.m_Manager->FindControl(u"ListCheckAllType")))
        button->SetTextColor(selected ? 0xFF1E8FD6 : 0xFF333333);
}

CString CMainTypeListHost::GetTypeText(const CString& format) {
    return GetLangText(format);
}
