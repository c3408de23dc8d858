// CHomePage: the home page (page 0) with its mode buttons, and the mode strips of the source pages.
#pragma once

#include "ui/HomePageHost.h"

/// The mode operations apart from the window: each sets the process-wide recovery mode and shows
/// its page through the host. User-interface thread only.
class CHomePage {
public:
    explicit CHomePage(IHomePageHost* host) : m_Host(host) {}

    /// "oem.ini": the removable button first (its card takes the deleted one's place, that one the
    /// formatted one's, that one the removable one's), and the caption's logo when one is named.
    void ApplyOemOverrides(bool removableFirst, const CString& titleLogo);
    /// A mode button of page 0 (modes 1, 2, 3, 5, 6): the mode, its page, then its strip's option.
    void EnterMode(int mode);
    /// An option of a mode strip: page 0 first, then the mode.
    void EnterModeFromStrip(int mode);
    /// "RecoverRecycleButton": mode 4 and the recycle bins' scan.
    void OnModeRecycle();
    /// WM_SELECT_MODE_TAB: marks the mode's option on its page's own strip.
    void SelectModeTab(int mode);
    /// "btnPrevToHome": page 0.
    void GoHome();

private:
    IHomePageHost* m_Host;
};
