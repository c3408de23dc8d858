// The home page's mode operations and the mode strips.
#include "ui/HomePage.h"

#include "engine/RecoverMode.h"
#include "ui/MainPages.h"

#include <algorithm>
#include <iterator>
#include <utility>

void CHomePage::ApplyOemOverrides(bool removableFirst, const CString& titleLogo) {
    tagHomeButtonRects places{};
    if (removableFirst &&
        m_Host->GetHomeCardPlaces(&places.m_Deleted[0], &places.m_Formatted[0], &places.m_Removable[0])) {
        // All three places are read before any card moves; the cards then go in the order of
        // their new places, so that each move leaves the ones before it where they belong.
        const tagHomeButtonRects moved = SwapHomeButtonsForRemovableFirst(places);
        std::pair<int, int> order[3] = {
            {moved.m_Deleted[0], 0}, {moved.m_Formatted[0], 1}, {moved.m_Removable[0], 2}};
        std::sort(std::begin(order), std::end(order));
        for (const auto& [place, card] : order)
            m_Host->PlaceHomeCard(card, place);
    }
    if (!titleLogo.IsEmpty())
        m_Host->SetTitleLogo(titleLogo);
}

void CHomePage::EnterMode(int mode) {
    const tagModeTab* tab = FindModeTab(mode);
    if (!tab)
        return;
    g_RecoverMode = mode;
    m_Host->SelectPage(tab->m_Page);
    if (mode == kRecoverModeRemovable)
        m_Host->UpdateRemovableEmptyState();
    m_Host->PostSelectModeTab(mode);
}

void CHomePage::EnterModeFromStrip(int mode) {
    GoHome();
    EnterMode(mode);
}

void CHomePage::OnModeRecycle() {
    g_RecoverMode = kRecoverModeRecycleBin;
    m_Host->StartRecycleScan();
}

void CHomePage::SelectModeTab(int mode) {
    if (const tagModeTab* tab = FindModeTab(mode))
        m_Host->SelectStripOption(tab->m_Strip, tab->m_Option);
}

void CHomePage::GoHome() {
    m_Host->SelectPage(kPageHome);
}
