// COemConfig: the distributor's settings of "oem.ini" in the program folder, only ever read.
#pragma once

#include "platform/String.h"

#include <cstdint>

/// The installer address taken when "oem.ini" gives none that begins with "http" (on the default
/// update service).
extern const char16_t kDefaultInstallerUrl[];
/// The default base addresses of the vendor's four services.
extern const char16_t kDefaultStatisticsService[];
extern const char16_t kDefaultUpdateService[];
extern const char16_t kDefaultDownloadService[];
extern const char16_t kDefaultFeedbackService[];

/// The record of "oem.ini": a partner identifier, download addresses and user-interface overrides.
class COemConfig {
public:
    /// Longest partner identifier kept, in characters.
    static constexpr int kPartnerIdLength = 15;

    COemConfig();

    /// Reads the keys of the file at path; a text field changes only when its key gives a non-empty
    /// value (at most 259 characters). A missing file leaves every default. Always true.
    bool Load(const CString& path);

    /// The [Partner] "Update" address when it begins with "http" (case-sensitive), else
    /// "/update/DravolinSetup.exe" on the update service.
    CString GetInstallerUrl() const;

    CString PartnerId;             ///< [Partner] "Id", at most 15 characters; overrides the pings' partner
    CString NewVersion;            ///< [Partner] "NewVersion"; nothing reads it
    CString UpdateUrl;             ///< [Partner] "Update", the installer address
    CString PelmorandaMasterUrl;   ///< [URL] "PelmorandaMaster", the Android helper's setup
    CString OstrevineMasterUrl;    ///< [URL] "Ostrevinemaster", the iPhone helper's setup
    CString SiteUrl{u"https://www.dravolin.com"};          ///< [URL] "Site", the vendor's web site
    CString ChatUrl{u"https://www.dravolin.com/service"};  ///< [URL] "Chat", the customer-service chat
    uint32_t Acp = 0;              ///< [Partner] "ACP"; nothing reads it
    uint8_t MobileDataRecover = 1; ///< [Partner] "MobileDataRecover", 0 or 1; nothing reads it
    uint8_t URecoverIsFirst = 0;   ///< [UI] "URecoverIsFirst", 0 or 1: the removable-drive button first
    CString TitleLogo;             ///< [UI] "TitleLogo", the main window's title image
    CString AboutLogo;             ///< [UI] "AboutLogo", the About dialog's image
    CString ProductName;           ///< [UI] "ProductName"; replaces the language file's product name
    CString WindowBgImage;         ///< [UI] "WindowBgImage"; nothing reads it
    CString LineImage;             ///< [UI] "LineImage"; nothing reads it
    /// [Online] "Statistics", "Update", "Download", "Feedback": the services' base addresses, without
    /// a trailing "/"; https unless a test points them at its stand-in on this machine.
    CString StatisticsService;
    CString UpdateService;
    CString DownloadService;
    CString FeedbackService;
    /// [Online] "Publisher": SHA-256 values of further code-signing certificates whose downloads run.
    CString Publishers;
};

/// The one OEM record, loaded at start-up after "Config.ini".
extern COemConfig g_OemConfig;
