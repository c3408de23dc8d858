// The home page's controls in the main window's layout.
#include "ui/win32/MainHomeHost.h"

#include "app/WindowMessages.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/core/ContainerUI.h"

using namespace DuiLib;

void CMainHomeHost::PostSelectModeTab(int mode) {
    ::PostMessageW(m_Parts.m_Window, WM_SELECT_MODE_TAB, static_cast<WPARAM>(mode), 0);
}

void CMainHomeHost::SelectStripOption(const char16_t* strip, const char16_t* option) {
    CControlUI* control = m_Parts.m_Manager->FindControl(strip);
    if (!control)
        return;
    if (auto* choice = dynamic_cast<COptionUI*>(m_Parts.m_Manager->FindSubControlByName(control, option)))
        choice->Selected(true, false);
}

CControlUI* CMainHomeHost::Card(int card) {
    static const char16_t* const kButtons[3] = {u"RecoverFileButton", u"FormatHDButton", u"RecoverUButton"};
    if (card < 0 || card > 2)
        return nullptr;
    CControlUI* button = m_Parts.m_Manager->FindControl(kButtons[card]);
    return button ? button->GetParent() : nullptr;
}

CContainerUI* CMainHomeHost::CardRow() {
    // Each button is the face of a card; the cards sit in one row, whose order is their place.
    CControlUI* first = Card(0);
    auto* row = first ? dynamic_cast<CContainerUI*>(first->GetParent()) : nullptr;
    for (int card = 1; row && card < 3; ++card) {
        CControlUI* other = Card(card);
        if (!other || other->GetParent() != row)
            return nullptr;
    }
    return row;
}

bool CMainHomeHost::GetHomeCardPlaces(int* deleted, int* formatted, int* removable) {
    CContainerUI* row = CardRow();
    if (!row)
        return false;
    *deleted = row->GetItemIndex(Card(0));
    *formatted = row->GetItemIndex(Card(1));
    *removable = row->GetItemIndex(Card(2));
    return true;
}

void CMainHomeHost::PlaceHomeCard(int card, int place) {
    if (CContainerUI* row = CardRow())
        row->SetItemIndex(Card(card), place);
}

void CMainHomeHost::SetTitleLogo(const CString& image) {
    if (CControlUI* logo = m_Parts.m_Manager->FindControl(u"TitleLogo"))
        logo->SetBkImage(image);
}
