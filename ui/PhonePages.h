// The phone pages' decisions: what a click on one of their controls does, the text of a storage row,
// and which helper-download addresses may be opened.
#pragma once

#include "phone/AdbReply.h"
#include "phone/PhonePageNames.h"
#include "platform/String.h"

#include <vector>

/// What a click on a control of the phone pages does.
enum class EPhoneCommand {
    kNone,
    kHome,            ///< "btn_MobileHome": the running task is cancelled, the home page shown
    kReconnect,       ///< "btn_MobileReconnect"
    kCancel,          ///< "btn_MobilePauseConnect", "btn_MobileCancel"
    kConnectGuide,    ///< "btn_ReadConnectCourse": the steps that let adb reach the phone
    kDownloadRoot,    ///< "btn_DownloadRootTool"
    kDownloadDriver,  ///< "btn_DownloadDriveTool"
    kScanSms,         ///< "btn_MobileRecoverSms": database kind 1
    kScanContacts,    ///< "btn_MobileRecoverContact": kind 2
    kScanCalls,       ///< "btn_MobileRecoverCall": kind 3
    kListDisks,       ///< "btn_MobileListDisk"
    kImageDisk,       ///< "btn_MobileImageDisk"
    kBackToSelect,    ///< "btn_MobileBackToSelect": page 14
    kDeepScan,        ///< "btn_MobileDepthScan"
    kExport,          ///< "btn_MobileExport"
    kShowDeleted,     ///< "check_ShowDelete": the lists are filtered again
};

/// The command of a clicked control by its exact name; kNone for the names of other pages.
EPhoneCommand PhoneCommandOfControl(const CString& name);

/// The database kind a scan command reads (1 messages, 2 contacts, 3 calls); 0 for other commands.
int32_t DatabaseKindOfCommand(EPhoneCommand command);

/// The language key of a storage row's text by the device's kind: "MobileCardInfo" (0),
/// "MobileExCardInfo" (1) or "MobileDataInfo" (others).
const char16_t* MobileDiskTextKey(int32_t kind);
/// A storage row's text: the key's text used as a format with the size in MB; the format as it
/// stands when it does not take one number.
CString MobileDiskRowText(const CString& format, const PhonePartitionEntry& entry);

/// Whether an address of the downloaded helper list may be handed to the browser: only http and
/// https addresses, so that the list can never name a program or a file to run.
bool IsWebAddress(const CString& address);

/// The formats the deep scan of a phone's image reads: every phone format, or the SQLite databases
/// alone; each takes the name of the plug-in that serves it (the plug-ins name their formats in
/// their own case, "FILE_TYPE_SQLITE").
std::vector<CString> PhoneScanFormats(const std::vector<CString>& plugins, bool databaseOnly);
