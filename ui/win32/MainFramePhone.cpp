// The main window's side of its phone pages: the page switch, the busy picture and the deep scan
// of a phone's image on the results page.
#include "ui/win32/MainFrame.h"

#include "engine/RecoverMode.h"

#include <utility>

void CMainFrame::CreatePhonePages() {
    CMainPhoneHost::tagParts parts;
    parts.m_SelectPage = [this](int page) {
        // The result trees are windows of their own over the page area: a phone page hides them.
        if (m_Results)
            m_Results->ShowFilterTree(3);
        SelectPage(page);
    };
    parts.m_GoHome = [this] { m_Home->GoHome(); };
    parts.m_StopBusy = [this] { ShowBusyAnimation(false); };
    parts.m_ShowInfo = [this](const char16_t* key) { ShowMessage(key, MB_ICONINFORMATION); };
    parts.m_GetPluginNames = [this] {
        return m_TypePlugins ? m_TypePlugins->GetNames() : std::vector<CString>();
    };
    parts.m_StartImageScan = [this](const CString& image, std::vector<CString> formats) {
        return StartPhoneImageScan(image, std::move(formats));
    };
    parts.m_TakeScanHits = [this](std::vector<tagDeepScanHit>* hits) {
        if (!m_Results)
            return false;
        for (const auto& hit : m_Results->Model().GetHits())
            if (hit)
                hits->push_back(*hit);
        // The image's own results are not the user's: the page is left as its back button leaves it.
        (void)m_Results->LeaveResultsPage();
        m_ScanRunning = false;
        return true;
    };
    m_PhoneHost = std::make_unique<CMainPhoneHost>(std::move(parts));
    m_Phone = std::make_unique<CMainPhonePages>(m_PhoneHost.get(), m_hWnd, &m_PaintManager);
}

bool CMainFrame::StartPhoneImageScan(const CString& imagePath, std::vector<CString> formats) {
    if (!m_ScanEngine)
        return true;
    // The image is read as a deep scan reads an image file.
    g_RecoverMode = kRecoverModeDeepScan;
    m_ScanEngine->SetSourceKind(0);
    m_ScanEngine->SetImagePath(imagePath);
    m_ScanEngine->SetSelectedFormats(std::move(formats));
    m_ScannedSource = tagScannedSource::ImageFile();
    m_LostPage->ClearListed();
    EnterResultsPage();
    if (!m_ScanEngine->StartScan(CString(), true))
        return false;
    m_ScanRunning = true;
    return true;
}
