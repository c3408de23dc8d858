// CMainHomeHost: the main window's side of the home page and the mode strips.
#pragma once

#include "dui/core/PaintManagerUI.h"
#include "ui/HomePageHost.h"

#include <functional>

#include <windows.h>

namespace DuiLib {
class CContainerUI;
} // namespace DuiLib

/// What the main window lends the home page: the controls by name, its window for the posted
/// message, and the page switch and the scans through the frame's own calls.
class CMainHomeHost : public IHomePageHost {
public:
    struct tagParts {
        DuiLib::CPaintManagerUI* m_Manager = nullptr;
        HWND m_Window = nullptr;
        std::function<void(int page)> m_SelectPage;
        std::function<void()> m_UpdateRemovable;
        std::function<void()> m_StartRecycleScan;
    };
    explicit CMainHomeHost(tagParts parts) : m_Parts(std::move(parts)) {}

    void SelectPage(int page) override { m_Parts.m_SelectPage(page); }
    void PostSelectModeTab(int mode) override;
    void SelectStripOption(const char16_t* strip, const char16_t* option) override;
    void UpdateRemovableEmptyState() override { m_Parts.m_UpdateRemovable(); }
    void StartRecycleScan() override { m_Parts.m_StartRecycleScan(); }
    bool GetHomeCardPlaces(int* deleted, int* formatted, int* removable) override;
    void PlaceHomeCard(int card, int place) override;
    void SetTitleLogo(const CString& image) override;

private:
    /// The card (the button's parent) of a home button: 0 deleted, 1 formatted, 2 removable.
    DuiLib::CControlUI* Card(int card);
    /// The row that holds the cards; null when they are not all in one row.
    DuiLib::CContainerUI* CardRow();

    tagParts m_Parts;
};
