// The distributor's settings of "oem.ini".
#include "app/OemConfig.h"

#include "platform/Profile.h"

// Keeps the distributor's settings as built-in defaults with the file's values laid over them. The
// constructor fills in the setup and service addresses, then Load goes through the keys one by one
// and replaces a text only where the file supplies one. Service addresses are also stripped of
// trailing slashes, since the paths joined to them, as in GetInstallerUrl, bring their own leading
// slash. The result sits in one global record.
const char16_t kDefaultInstallerUrl[] = u"https://update.dravolin.com/update/DravolinSetup.exe";
const char16_t kDefaultStatisticsService[] = u"https://stat.dravolin.com";
const char16_t kDefaultUpdateService[] = u"https://update.dravolin.com";
const char16_t kDefaultDownloadService[] = u"https://download.dravolin.com";
const char16_t kDefaultFeedbackService[] = u"https://feedback.dravolin.com";

COemConfig g_OemConfig;

namespace {

/// Text keys are read into 260 characters, so at most 259 are kept.
constexpr uint32_t kTextCapacity = 260;
/// The partner identifier's own field: 16 characters with the terminator.
constexpr uint32_t kPartnerIdCapacity = COemConfig::kPartnerIdLength + 1;

/// The vendor's download addresses of the two helpers' setups, used unless "oem.ini" gives others.
constexpr char16_t kDefaultPelmorandaSetupUrl[] =
    u"https://download.dravolin.com/helper/PelmorandaMasterSetup.exe";
constexpr char16_t kDefaultOstrevineSetupUrl[] =
    u"https://download.dravolin.com/helper/OstrevineMasterSetup.exe";

/// Replaces field with the key's text only when the file gives a non-empty one.
void ReadText(const CString& path, const char16_t* section, const char16_t* key, uint32_t capacity,
              CString* field) {
    // The empty fallback makes a missing key and an empty one look the same, so neither can wipe
    // out the default already in the field.
    const CString text = ReadProfileText(section, key, CString(), capacity, path);
    if (!text.IsEmpty())
        *field = text;
}

/// A base address as the services' requests append their paths to it.
void ReadServiceAddress(const CString& path, const char16_t* key, CString* field) {
    ReadText(path, u"Online", key, kTextCapacity, field);
    // A loop rather than a single test, so "host//" loses both slashes and a path joined later
    // gives "host/update", not "host//update".
    while (field->EndsWith(u"/"))
        *field = field->Left(field->GetLength() - 1);
}

} // namespace

// Only these six texts are set here; SiteUrl and ChatUrl take their defaults from the class
// declaration, and the other texts start empty.
COemConfig::COemConfig()
    : PelmorandaMasterUrl(kDefaultPelmorandaSetupUrl), OstrevineMasterUrl(kDefaultOstrevineSetupUrl),
      StatisticsService(kDefaultStatisticsService), UpdateService(kDefaultUpdateService),
      DownloadService(kDefaultDownloadService), FeedbackService(kDefaultFeedbackService) {}

bool COemConfig::Load(const CString& path) {
    ReadText(path, u"Partner", u"Id", kPartnerIdCapacity, &PartnerId);
    ReadText(path, u"Partner", u"NewVersion", kTextCapacity, &NewVersion);
    ReadText(path, u"Partner", u"Update", kTextCapacity, &UpdateUrl);
    ReadText(path, u"URL", u"PelmorandaMaster", kTextCapacity, &PelmorandaMasterUrl);
    ReadText(path, u"URL", u"Ostrevinemaster", kTextCapacity, &OstrevineMasterUrl);
    ReadText(path, u"URL", u"Site", kTextCapacity, &SiteUrl);
    ReadText(path, u"URL", u"Chat", kTextCapacity, &ChatUrl);
    // Unlike the texts, the numbers are assigned on every Load, so a missing key puts back the
    // fallback given here instead of keeping the field's earlier value.
    Acp = static_cast<uint32_t>(ReadProfileInt(u"Partner", u"ACP", 0, path));
    // Any nonzero number counts as on, so 5 is stored as 1; a missing key gives 1 here but 0 for
    // URecoverIsFirst.
    MobileDataRecover = ReadProfileInt(u"Partner", u"MobileDataRecover", 1, path) != 0 ? 1 : 0;
    URecoverIsFirst = ReadProfileInt(u"UI", u"URecoverIsFirst", 0, path) != 0 ? 1 : 0;
    ReadText(path, u"UI", u"TitleLogo", kTextCapacity, &TitleLogo);
    ReadText(path, u"UI", u"AboutLogo", kTextCapacity, &AboutLogo);
    ReadText(path, u"UI", u"ProductName", kTextCapacity, &ProductName);
    ReadText(path, u"UI", u"WindowBgImage", kTextCapacity, &WindowBgImage);
    ReadText(path, u"UI", u"LineImage", kTextCapacity, &LineImage);
    ReadServiceAddress(path, u"Statistics", &StatisticsService);
    ReadServiceAddress(path, u"Update", &UpdateService);
    ReadServiceAddress(path, u"Download", &DownloadService);
    ReadServiceAddress(path, u"Feedback", &FeedbackService);
    ReadText(path, u"Online", u"Publisher", kTextCapacity, &Publishers);
    return true;
}

CString COemConfig::GetInstallerUrl() const {
    // The test also accepts "https", while an empty text or one starting "HTTP" takes the
    // fallback, which follows an UpdateService changed by the file.
    return UpdateUrl.StartsWith(u"http") ? UpdateUrl : UpdateService + u"/update/DravolinSetup.exe";
}
