// The phone pages' page numbers in "tabMain" and the names of their controls in the layout, said once
// for the controller, the click table and the window.
#pragma once

/// The phone pages of "tabMain" (11, 12 and 18 stay empty).
enum EPhonePage : int {
    kPagePhoneConnecting = 13,
    kPagePhoneConnected = 14,
    kPagePhoneImaging = 15,
    kPagePhoneInstalling = 16,
    kPagePhoneDisks = 17,
    kPagePhoneScanning = 19,
    kPagePhoneResults = 20,
};

// The buttons and the check box.
inline constexpr char16_t kPhoneBtnHome[] = u"btn_MobileHome";                     ///< back to the home page
inline constexpr char16_t kPhoneBtnReconnect[] = u"btn_MobileReconnect";           ///< connect again
inline constexpr char16_t kPhoneBtnPauseConnect[] = u"btn_MobilePauseConnect";     ///< cancel the connect
inline constexpr char16_t kPhoneBtnCancel[] = u"btn_MobileCancel";                 ///< cancel the task
inline constexpr char16_t kPhoneBtnConnectGuide[] = u"btn_ReadConnectCourse";      ///< the connect steps
inline constexpr char16_t kPhoneBtnDownloadRoot[] = u"btn_DownloadRootTool";       ///< the root tool's page
inline constexpr char16_t kPhoneBtnDownloadDriver[] = u"btn_DownloadDriveTool";    ///< the driver's page
inline constexpr char16_t kPhoneBtnRecoverSms[] = u"btn_MobileRecoverSms";         ///< scan the messages
inline constexpr char16_t kPhoneBtnRecoverContact[] = u"btn_MobileRecoverContact"; ///< scan the contacts
inline constexpr char16_t kPhoneBtnRecoverCall[] = u"btn_MobileRecoverCall";       ///< scan the calls
inline constexpr char16_t kPhoneBtnListDisk[] = u"btn_MobileListDisk";             ///< list the storages
inline constexpr char16_t kPhoneBtnImageDisk[] = u"btn_MobileImageDisk";           ///< image a storage
inline constexpr char16_t kPhoneBtnBackToSelect[] = u"btn_MobileBackToSelect";     ///< back to page 14
inline constexpr char16_t kPhoneBtnDepthScan[] = u"btn_MobileDepthScan";           ///< the deep scan
inline constexpr char16_t kPhoneBtnExport[] = u"btn_MobileExport";                 ///< export the lists
inline constexpr char16_t kPhoneCheckShowDelete[] = u"check_ShowDelete";           ///< only deleted rows

// The labels and progress bars of the pages.
inline constexpr char16_t kPhoneLabelConnectPrompt[] = u"label_MobileConnectPrompt";
inline constexpr char16_t kPhoneLabelConnectTitle[] = u"label_MobileConnectTitle";
inline constexpr char16_t kPhoneLabelDownloadTitle[] = u"label_MobileDownloadTitle";
inline constexpr char16_t kPhoneLabelImageTitle[] = u"label_MobileImageTitle";
inline constexpr char16_t kPhoneLabelImageCheckTitle[] = u"label_MobileImageCheckTitle";
inline constexpr char16_t kPhoneLabelScanTitle[] = u"label_MobileScanTitle";
inline constexpr char16_t kPhoneLabelDepthScan[] = u"label_MobileDepthScan";
inline constexpr char16_t kPhoneLabelBottomStatus[] = u"label_MobileBottomStatus";
inline constexpr char16_t kPhoneProgressConnect[] = u"progress_MobileConnect";
inline constexpr char16_t kPhoneProgressImage[] = u"progress_MobileImage";
inline constexpr char16_t kPhoneProgressImageCheck[] = u"progress_MobileImageCheck";
inline constexpr char16_t kPhoneProgressScan[] = u"progress_MobileScan";

// The lists: the phone's storages and the three result lists.
inline constexpr char16_t kPhoneListDisk[] = u"listMobileDisk";
inline constexpr char16_t kPhoneListSms[] = u"listSQLiteSms";
inline constexpr char16_t kPhoneListContact[] = u"listSQLiteContact";
inline constexpr char16_t kPhoneListCall[] = u"listSQLiteCall";

/// The three result lists in the order of the database kinds (messages, contacts, calls).
inline constexpr const char16_t* kPhoneResultLists[] = {kPhoneListSms, kPhoneListContact, kPhoneListCall};

/// Every control above: the layout must hold each of them.
inline constexpr const char16_t* kPhonePageControls[] = {
    kPhoneBtnHome,
    kPhoneBtnReconnect,
    kPhoneBtnPauseConnect,
    kPhoneBtnCancel,
    kPhoneBtnConnectGuide,
    kPhoneBtnDownloadRoot,
    kPhoneBtnDownloadDriver,
    kPhoneBtnRecoverSms,
    kPhoneBtnRecoverContact,
    kPhoneBtnRecoverCall,
    kPhoneBtnListDisk,
    kPhoneBtnImageDisk,
    kPhoneBtnBackToSelect,
    kPhoneBtnDepthScan,
    kPhoneBtnExport,
    kPhoneCheckShowDelete,
    kPhoneLabelConnectPrompt,
    kPhoneLabelConnectTitle,
    kPhoneLabelDownloadTitle,
    kPhoneLabelImageTitle,
    kPhoneLabelImageCheckTitle,
    kPhoneLabelScanTitle,
    kPhoneLabelDepthScan,
    kPhoneLabelBottomStatus,
    kPhoneProgressConnect,
    kPhoneProgressImage,
    kPhoneProgressImageCheck,
    kPhoneProgressScan,
    kPhoneListDisk,
    kPhoneListSms,
    kPhoneListContact,
    kPhoneListCall,
};
