// CResultListRows: the result list's rows as plain text rows.
#include "ui/results/ResultListRows.h"

#include "app/TextUtils.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "ui/results/FilterKeys.h"

using namespace DuiLib;

namespace {

// Columns of "listFile": the check mark, name, size, path, time.
constexpr int kCheckColumn = 0;
const CString kCheckMark = u"\u221A";
// The user data of a row that shows a hit.
const CString kHitRow = u"hit";

} // namespace

CControlUI* CResultListRows::Row(size_t row) const {
    return m_List && row < static_cast<size_t>(m_List->GetCount()) ? m_List->GetItemAt(static_cast<int>(row)) : nullptr;
}

size_t CResultListRows::GetRowCount() const { return m_List ? static_cast<size_t>(m_List->GetCount()) : 0; }

CFileItem* CResultListRows::GetRowFile(size_t row) const {
    CControlUI* element = Row(row);
    return element && element->GetUserData() != kHitRow ? reinterpret_cast<CFileItem*>(element->GetTag()) : nullptr;
}

tagDeepScanHit* CResultListRows::GetRowHit(size_t row) const {
    CControlUI* element = Row(row);
    return element && element->GetUserData() == kHitRow ? reinterpret_cast<tagDeepScanHit*>(element->GetTag()) : nullptr;
}

bool CResultListRows::IsRowVisible(size_t row) const {
    CControlUI* element = Row(row);
    return element && element->IsVisible();
}

void CResultListRows::SetRowVisible(size_t row, bool visible) {
    CControlUI* element = Row(row);
    if (!element || element->IsVisible() == visible)
        return;
    element->SetVisible(visible);
    // A control that hides itself no longer asks for its old place to be drawn again, so the list
    // asks: its rows move up or down when one comes or goes.
    m_List->Invalidate();
}

void CResultListRows::SetRowChecked(size_t row, bool checked) {
    if (CControlUI* element = Row(row); element && element->GetClass() == u"ListTextElement")
        static_cast<CListTextElementUI*>(element)->SetText(kCheckColumn, checked ? kCheckMark : CString());
}

void CResultListRows::Add(uintptr_t record, bool hit, bool checked, bool visible, const CString& name, const CString& size,
                          const CString& folder, const CString& time) {
    if (!m_List)
        return;
    auto* row = new CListTextElementUI;
    row->SetTag(record);
    if (hit)
        row->SetUserData(kHitRow);
    row->SetText(kCheckColumn, checked ? kCheckMark : CString());
    row->SetText(1, name);
    row->SetText(2, size);
    row->SetText(3, folder);
    row->SetText(4, time);
    row->SetVisible(visible);
    if (!m_List->Add(row))
        delete row;
}

void CResultListRows::AddFileRow(CFileItem& item, bool, bool visible) {
    Add(reinterpret_cast<uintptr_t>(&item), false, item.m_Checked != 0, visible, item.GetName(), item.GetSizeText(),
        item.GetPath(), item.GetTimeText());
}

void CResultListRows::AddHitRow(tagDeepScanHit& hit, bool, bool visible) {
    Add(reinterpret_cast<uintptr_t>(&hit), true, hit.m_Checked != 0, visible, GetHitName(hit),
        FormatSizeText(hit.m_Size > 0 ? static_cast<uint64_t>(hit.m_Size) : 0), CString(), CString());
}

void CResultListRows::RemoveAll() {
    if (m_List)
        m_List->RemoveAll();
}

size_t CResultListRows::CountVisible() const {
    size_t count = 0;
    for (size_t row = 0; row < GetRowCount(); ++row)
        count += IsRowVisible(row) ? 1 : 0;
    return count;
}
