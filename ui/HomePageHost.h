// IHomePageHost: what the home page and the mode strips ask of the main window that owns them.
#pragma once

#include "platform/String.h"

/// The main window's side of the home page: the page switch, the mode strips of the source pages,
/// the home buttons' cards and the caption's logo. Every call is on the user-interface thread.
class IHomePageHost {
public:
    virtual ~IHomePageHost() = default;

    /// Shows that page of "tabMain".
    virtual void SelectPage(int page) = 0;
    /// Posts WM_SELECT_MODE_TAB, so that the strip of the new page is marked once it is shown.
    virtual void PostSelectModeTab(int mode) = 0;
    /// Marks the option of the named mode strip.
    virtual void SelectStripOption(const char16_t* strip, const char16_t* option) = 0;
    /// Page 3 is entered: its list or its empty state.
    virtual void UpdateRemovableEmptyState() = 0;
    /// The recycle bins' scan on the results page (the mode is set).
    virtual void StartRecycleScan() = 0;

    /// The places in their row of the cards of "RecoverFileButton", "FormatHDButton" and
    /// "RecoverUButton"; false when they are missing or not in one row.
    virtual bool GetHomeCardPlaces(int* deleted, int* formatted, int* removable) = 0;
    /// Moves a card (0 deleted, 1 formatted, 2 removable) to that place of its row.
    virtual void PlaceHomeCard(int card, int place) = 0;
    /// The background image of "TitleLogo".
    virtual void SetTitleLogo(const CString& image) = 0;
};
