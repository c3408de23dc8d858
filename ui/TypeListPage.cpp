// The deep scan's type page: the rows it shows, their checks and the scan of the chosen formats.
#include "ui/TypeListPage.h"

void CTypeListPage::Show() {
    m_Host->ShowTypePage();
    m_Host->RemoveAllRows();
    const std::vector<tagTypeRow> rows = MakeTypeRows(
        m_Host->GetFormatNames(), [this](const CString& name) { return m_Host->GetTypeText(name); });
    for (const tagTypeRow& r : rows)
        (void)m_Host->AddRow(r.m_Format, TypeRowCheckMarkup(kTypeRowUnchecked), TypeRowTextMarkup(r.m_Text));
    // The rows the list took, so that a refused one never keeps "all checked" from showing.
    m_State = tagTypeListState{m_Host->GetRowCount(), 0};
    m_Host->ShowAllChecked(false);
}

void CTypeListPage::Clear() {
    m_Host->RemoveAllRows();
    m_State = tagTypeListState{};
    m_Host->ShowAllChecked(false);
}

void CTypeListPage::ToggleRow(size_t row) {
    if (row >= m_Host->GetRowCount())
        return;
    m_Host->SetRowCheck(
        row, TypeRowCheckMarkup(ToggleTypeFrame(TypeRowFrame(m_Host->GetRowCheck(row)), &m_State)));
    m_Host->ShowAllChecked(m_State.AllChecked());
}

void CTypeListPage::CheckAll() {
    const bool allSelected = m_State.AllChecked();
    const size_t count = m_Host->GetRowCount();
    for (size_t i = 0; i < count; ++i)
        if (m_Host->IsRowVisible(i))
            m_Host->SetRowCheck(i, TypeRowCheckMarkup(CheckAllFrame(
                                       allSelected, TypeRowFrame(m_Host->GetRowCheck(i)), &m_State)));
    m_Host->ShowAllChecked(m_State.AllChecked());
}

void CTypeListPage::OnNext() {
    std::vector<CString> selected;
    const size_t count = m_Host->GetRowCount();
    for (size_t i = 0; i < count; ++i)
        if (TypeRowFrame(m_Host->GetRowCheck(i)) == kTypeRowChecked)
            selected.push_back(m_Host->GetRowFormat(i));
    const bool any = !selected.empty();
    m_Host->SetSelectedFormats(std::move(selected));
    if (!any) {
        m_Host->ShowInfoMessage(u"SelectRecoverType");
        return;
    }
    m_Host->StartTypeScan();
}
