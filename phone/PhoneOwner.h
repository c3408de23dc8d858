// IPhoneOwner: the door through which the phone engine reaches the page that owns it, and the
// progress record it posts.
#pragma once

#include "app/WindowMessages.h"
#include "platform/String.h"

#include <cstdint>
#include <memory>

/// Progress of a phone task, posted with WM_PHONE_NOTIFY code 8; the receiver frees it.
struct PhoneProgressRecord {
    int32_t m_Current = 0;
    int32_t m_Total = 0;
    int32_t m_Value = 0; ///< what the sender counts besides the steps (rows, accepted candidates)
    int32_t m_Flag = 0;  ///< 1 for shell steps and scans, the rejected count in the candidate check
    char16_t m_Text[260] = {};
};

/// The codes of WM_PHONE_NOTIFY (wParam); lParam as listed beside each.
enum EPhoneNotify : int32_t {
    kPhoneConnected = 1,        ///< 0
    kPhoneConnectFailed = 2,    ///< the engine's error text (const char16_t*), valid during the call
    kPhoneInstallStep = 3,      ///< 500 failed, 501 to 504 steps, 505 done
    kPhoneListed = 4,           ///< 0
    kPhoneListFailed = 5,       ///< 0
    kPhoneImageDone = 6,        ///< the image path (const char16_t*)
    kPhoneNoDevice = 7,         ///< 0
    kPhoneProgress = 8,         ///< a PhoneProgressRecord, posted
    kPhoneScanDone = 9,         ///< 0
    kPhoneScanFailed = 10,      ///< the error code
    kPhoneRowClicked = 11,      ///< sent by the main window
    kPhoneFilter = 12,          ///< sent by nothing
    kPhoneExportDone = 13,      ///< 0
    kPhoneExportFailed = 14,    ///< 0, or the library's text buffer (const char16_t*)
    kPhoneImageReady = 21,      ///< the image path (const char16_t*)
    kPhoneCarvingDone = 22,     ///< 0
    kPhoneScanningFile = 23,    ///< the database path (const char16_t*)
};

/// Buttons of a message box the engine asks for (MB_OK, MB_YESNO); answers 6 yes, 7 no.
constexpr uint32_t kPhoneBoxOk = 0;
constexpr uint32_t kPhoneBoxYesNo = 4;
constexpr int kPhoneAnswerYes = 6;
constexpr int kPhoneAnswerNo = 7;

/// The owner of the phone engine: the phone page in the product, a recorder in tests and in the
/// headless driver. Codes other than 8 are sent synchronously from the worker; a text pointer in
/// lParam is valid only during the call.
class IPhoneOwner {
public:
    virtual ~IPhoneOwner() = default;
    /// Sends WM_PHONE_NOTIFY with a code other than 8 and waits until it was handled.
    virtual void SendPhoneNotify(int32_t code, intptr_t lParam) = 0;
    /// Posts code 8 with its record, which belongs to the owner from the call on.
    virtual void PostPhoneProgress(std::unique_ptr<PhoneProgressRecord> record) = 0;
    /// Shows the message of a key of the section "Message" over the owner; the button that closed it.
    virtual int ShowPhoneMessage(const CString& key, uint32_t buttons) = 0;
    /// Asks for a folder (the image folder); false when the browser was closed.
    virtual bool BrowseForFolder(const CString& title, CString* folder) = 0;
    /// Asks for the text file of the export; false when cancelled.
    virtual bool ChooseExportFile(CString* path) = 0;
};

/// Posts a progress record: nothing without an owner. A total below current becomes the next
/// thousand above current; the text is cut to 259 characters.
void PostPhoneProgress(IPhoneOwner* owner, int32_t current, int32_t total, const CString& text, int32_t value,
                       int32_t flag);
