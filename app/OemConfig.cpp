// The distributor's settings of "oem.ini".
#include "app/OemConfig.h"

#include "platform/Profile.h"

const char16_t kDefaultInstallerUrl[] = u"http://update.dravolin.com/update/DravolinSetup.exe";

COemConfig g_OemConfig;

namespace {

/// Text keys are read into 260 characters, so at most 259 are kept.
constexpr uint32_t kTextCapacity = 260;
/// The partner identifier's own field: 16 characters with the terminator.
constexpr uint32_t kPartnerIdCapacity = COemConfig::kPartnerIdLength + 1;

/// The vendor's download addresses of the two helpers' setups, used unless "oem.ini" gives others.
constexpr char16_t kDefaultPelmorandaSetupUrl[] =
    u"http://download.dravolin.com/helper/PelmorandaMasterSetup.exe";
constexpr char16_t kDefaultOstrevineSetupUrl[] =
    u"http://download.dravolin.com/helper/OstrevineMasterSetup.exe";

/// Replaces field with the key's text only when the file gives a non-empty one.
void ReadText(const CString& path, const char16_t* section, const char16_t* key, uint32_t capacity,
              CString* field) {
    const CString text = ReadProfileText(section, key, CString(), capacity, path);
    if (!text.IsEmpty())
        *field = text;
}

} // namespace

COemConfig::COemConfig()
    : PelmorandaMasterUrl(kDefaultPelmorandaSetupUrl), OstrevineMasterUrl(kDefaultOstrevineSetupUrl) {}

bool COemConfig::Load(const CString& path) {
    ReadText(path, u"Partner", u"Id", kPartnerIdCapacity, &PartnerId);
    ReadText(path, u"Partner", u"NewVersion", kTextCapacity, &NewVersion);
    ReadText(path, u"Partner", u"Update", kTextCapacity, &UpdateUrl);
    ReadText(path, u"URL", u"PelmorandaMaster", kTextCapacity, &PelmorandaMasterUrl);
    ReadText(path, u"URL", u"Ostrevinemaster", kTextCapacity, &OstrevineMasterUrl);
    Acp = static_cast<uint32_t>(ReadProfileInt(u"Partner", u"ACP", 0, path));
    MobileDataRecover = ReadProfileInt(u"Partner", u"MobileDataRecover", 1, path) != 0 ? 1 : 0;
    URecoverIsFirst = ReadProfileInt(u"UI", u"URecoverIsFirst", 0, path) != 0 ? 1 : 0;
    ReadText(path, u"UI", u"TitleLogo", kTextCapacity, &TitleLogo);
    ReadText(path, u"UI", u"AboutLogo", kTextCapacity, &AboutLogo);
    ReadText(path, u"UI", u"ProductName", kTextCapacity, &ProductName);
    ReadText(path, u"UI", u"WindowBgImage", kTextCapacity, &WindowBgImage);
    ReadText(path, u"UI", u"LineImage", kTextCapacity, &LineImage);
    return true;
}

CString COemConfig::GetInstallerUrl() const {
    return UpdateUrl.StartsWith(u"http") ? UpdateUrl : CString(kDefaultInstallerUrl);
}
