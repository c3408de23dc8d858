// IPhonePagesHost: what the phone pages ask of the main window that owns them.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "platform/String.h"

#include <vector>

/// The main window's side of the phone pages: the page switch, the busy picture, the message boxes
/// and the deep scan of a phone's image on the results page. Every call is on the user-interface
/// thread.
class IPhonePagesHost {
public:
    virtual ~IPhonePagesHost() = default;

    /// Shows a page of "tabMain" (a phone page hides the result trees, windows of their own).
    virtual void SelectPage(int page) = 0;
    /// "btn_MobileHome": page 0.
    virtual void GoHome() = 0;
    virtual void StopBusyAnimation() = 0;
    /// The information box of a "Message" key.
    virtual void ShowInfoMessage(const char16_t* key) = 0;
    /// The formats the plug-ins read, by their own names.
    virtual std::vector<CString> GetPluginNames() = 0;
    /// The deep scan of an image of those formats on the results page; false when it did not start.
    virtual bool StartImageScan(const CString& imagePath, std::vector<CString> formats) = 0;
    /// The ended scan's hits; the results page is left as its back button leaves it (the image's
    /// own results are not the user's). False when there is no results page.
    virtual bool TakeScanHits(std::vector<tagDeepScanHit>* hits) = 0;
};
