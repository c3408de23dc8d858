// The phone pages' click table, storage rows and the check of the helper addresses.
#include "ui/PhonePages.h"

#include "platform/Format.h"

namespace {

// Turns names, kinds and addresses from the phone pages into decisions, without touching a control
// or keeping state. A clicked control's name is looked up in a fixed table, and the resulting
// command can then be mapped to the database kind a scan reads. The storage row helpers pick a
// language key by device kind, and the text found for it serves as the format for the size. The
// address check stands apart from these steps.
struct tagPhoneControl {
    const char16_t* m_Name;
    EPhoneCommand m_Command;
};

constexpr tagPhoneControl kPhoneControls[] = {
    {kPhoneBtnHome, EPhoneCommand::kHome},
    {kPhoneBtnReconnect, EPhoneCommand::kReconnect},
    {kPhoneBtnPauseConnect, EPhoneCommand::kCancel},
    {kPhoneBtnCancel, EPhoneCommand::kCancel},
    {kPhoneBtnConnectGuide, EPhoneCommand::kConnectGuide},
    {kPhoneBtnDownloadRoot, EPhoneCommand::kDownloadRoot},
    {kPhoneBtnDownloadDriver, EPhoneCommand::kDownloadDriver},
    {kPhoneBtnRecoverSms, EPhoneCommand::kScanSms},
    {kPhoneBtnRecoverContact, EPhoneCommand::kScanContacts},
    {kPhoneBtnRecoverCall, EPhoneCommand::kScanCalls},
    {kPhoneBtnListDisk, EPhoneCommand::kListDisks},
    {kPhoneBtnImageDisk, EPhoneCommand::kImageDisk},
    {kPhoneBtnBackToSelect, EPhoneCommand::kBackToSelect},
    {kPhoneBtnDepthScan, EPhoneCommand::kDeepScan},
    {kPhoneBtnExport, EPhoneCommand::kExport},
    {kPhoneCheckShowDelete, EPhoneCommand::kShowDeleted},
};

} // namespace

EPhoneCommand PhoneCommandOfControl(const CString& name) {
    // Names are compared whole, and two names may share one command, as the two kCancel entries
    // do.
    for (const tagPhoneControl& c : kPhoneControls)
        if (name == c.m_Name)
            return c.m_Command;
    return EPhoneCommand::kNone;
}

int32_t DatabaseKindOfCommand(EPhoneCommand command) {
    switch (command) {
    case EPhoneCommand::kScanSms:
        return 1;
    case EPhoneCommand::kScanContacts:
        return 2;
    case EPhoneCommand::kScanCalls:
        return 3;
    default:
        return 0;
    }
}

const char16_t* MobileDiskTextKey(int32_t kind) {
    return kind == 0 ? u"MobileCardInfo" : kind == 1 ? u"MobileExCardInfo" : u"MobileDataInfo";
}

CString MobileDiskRowText(const CString& format, const PhonePartitionEntry& entry) {
    // The list gives sizes in KiB.
    const double megabytes = static_cast<double>(entry.m_Size) / 1024.0;
    CString text;
    // An entry of 2048 KiB passes 2.0 to the format; if formatting fails, the row shows the raw
    // format instead of nothing.
    return TryFormatText(&text, format.GetString(), megabytes) ? text : format;
}

bool IsWebAddress(const CString& address) {
    CString lower = address;
    lower.MakeLower();
    for (const char16_t* scheme : {u"http://", u"https://"}) {
        const CString prefix(scheme);
        if (lower.GetLength() > prefix.GetLength() && lower.Left(prefix.GetLength()) == prefix)
            return address.Find(u'"') < 0 && address.Find(u' ') < 0;
    }
    return false;
}

std::vector<CString> PhoneScanFormats(const std::vector<CString>& plugins, bool databaseOnly) {
    static const char16_t* const kPhoneImageFormats[] = {u"FILE_TYPE_MP3",  u"FILE_TYPE_PNG",
                                                         u"FILE_TYPE_JPG",  u"FILE_TYPE_BMP",
                                                         u"FILE_TYPE_RIFF", u"FILE_TYPE_SQLite"};
    std::vector<CString> formats;
    for (const char16_t* wanted : kPhoneImageFormats) {
        if (databaseOnly && CString(wanted) != u"FILE_TYPE_SQLite")
            continue;
        CString name = wanted;
        for (const CString& plugin : plugins)
            if (plugin.CompareNoCase(name) == 0)
                name = plugin;
        formats.push_back(name);
    }
    return formats;
}
