// CResultListRows: the result list's elements, one per found item.
#include "ui/results/ResultListRows.h"

using namespace DuiLib;

namespace {

// The user data of a row that shows a hit.
const CString kHitRow = u"hit";

} // namespace

// Lookup behind the other row methods: without a list, or with a row at or past the count, it
// gives null. The row is compared as size_t before it is narrowed to int, so a huge value cannot
// wrap round to a valid index.
CControlUI* CResultListRows::Row(size_t row) const {
    return m_List && row < static_cast<size_t>(m_List->GetCount()) ? m_List->GetItemAt(static_cast<int>(row)) : nullptr;
}

size_t CResultListRows::GetRowCount() const { return m_List ? static_cast<size_t>(m_List->GetCount()) : 0; }

CFileItem* CResultListRows::GetRowFile(size_t row) const {
    CControlUI* element = Row(row);
    // The tag is a bare pointer to either record type and only the user data tells which, so it
    // must be tested before the cast.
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
}

CListThumbElementUI* CResultListRows::Element(size_t row) const {
    // An element of another class gives null here, as a missing row does.
    return dynamic_cast<CListThumbElementUI*>(Row(row));
}

void CResultListRows::SetRowChecked(size_t row, bool checked) {
    if (CListThumbElementUI* element = Element(row))
        element->SetChecked(checked);
}

void CResultListRows::Add(CListThumbElementUI* element, bool media, bool visible) {
    // View and media state are set before the element joins the list, so it never stands there
    // half set up.
    element->SetTileView(m_Tiles);
    if (media)
        element->SetThumbState(kThumbMedia);
    element->SetVisible(visible);
    // A refused element is still owned here and is deleted; the callback below then never sees it.
    if (!m_List->Add(element)) {
        delete element;
        return;
    }
    if (visible && m_OnVisibleAdded)
        m_OnVisibleAdded(element);
}

void CResultListRows::AddFileRow(CFileItem& item, bool media, bool visible) {
    // Tested before the allocation, because Add uses the list unchecked.
    if (!m_List)
        return;
    auto* element = new CListThumbElementUI;
    element->SetFile(&item);
    Add(element, media, visible);
}

void CResultListRows::AddHitRow(tagDeepScanHit& hit, bool media, bool visible) {
    if (!m_List)
        return;
    auto* element = new CListThumbElementUI;
    element->SetHit(&hit);
    Add(element, media, visible);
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
