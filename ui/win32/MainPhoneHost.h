// CMainPhoneHost: what the main window does for its phone pages, through the frame's own calls.
#pragma once

#include "ui/PhonePagesHost.h"

#include <functional>

/// The frame's side of the phone pages as a set of calls, so that the frame keeps no phone state.
class CMainPhoneHost : public IPhonePagesHost {
public:
    struct tagParts {
        std::function<void(int page)> m_SelectPage;
        std::function<void()> m_GoHome;
        std::function<void()> m_StopBusy;
        std::function<void(const char16_t* key)> m_ShowInfo;
        std::function<std::vector<CString>()> m_GetPluginNames;
        std::function<bool(const CString& image, std::vector<CString> formats)> m_StartImageScan;
        std::function<bool(std::vector<tagDeepScanHit>* hits)> m_TakeScanHits;
    };
    explicit CMainPhoneHost(tagParts parts) : m_Parts(std::move(parts)) {}

    void SelectPage(int page) override { m_Parts.m_SelectPage(page); }
    void GoHome() override { m_Parts.m_GoHome(); }
    void StopBusyAnimation() override { m_Parts.m_StopBusy(); }
    void ShowInfoMessage(const char16_t* key) override { m_Parts.m_ShowInfo(key); }
    std::vector<CString> GetPluginNames() override { return m_Parts.m_GetPluginNames(); }
    bool StartImageScan(const CString& image, std::vector<CString> formats) override {
        return m_Parts.m_StartImageScan(image, std::move(formats));
    }
    bool TakeScanHits(std::vector<tagDeepScanHit>* hits) override { return m_Parts.m_TakeScanHits(hits); }

private:
    tagParts m_Parts;
};
