// IScanOwner: the door through which engine workers reach the window that owns them.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"
#include "platform/String.h"

#include <cstdint>
#include <memory>

/// What became of a posted message.
enum class EPostResult : uint8_t {
    kPosted,  ///< the receiver has it (and any record it carries)
    kBusy,    ///< the receiver's queue is full for now; a later post may succeed
    kGone,    ///< there is no receiver any more
    kRefused, ///< the message hands over a record and must go through its typed call
};

/// Icons of the message boxes the engine asks for (the MB_ICON values).
constexpr uint32_t kMessageIconError = 0x10;
constexpr uint32_t kMessageIconWarning = 0x30;
constexpr uint32_t kMessageIconInformation = 0x40;

/// A message box a worker asks the user-interface thread to show over the owner.
struct tagOwnerMessageBox {
    CString m_Key; ///< key of the section "Message"; empty when an error code is shown instead
    uint32_t m_Icon = kMessageIconInformation;
    uint32_t m_ErrorCode = 0; ///< with an empty key: the Win32 error shown through FormatLastError
    CString m_Operation;      ///< with an empty key: the operation named in that error text
};

/// The owner of the scan workers: the main window in the product, a queue in tests and in the
/// headless driver. Every call is safe from any thread. A record passed in belongs to the owner from
/// the call on, whatever the result: when a post fails the owner frees the record at once.
class IScanOwner {
public:
    virtual ~IScanOwner() = default;

    /// Posts a message whose two arguments are plain numbers (WM_SCAN_FINISHED, WM_RECOVER_PROGRESS ...).
    /// Messages that hand over a record are refused here.
    [[nodiscard]] virtual EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam,
                                                       intptr_t lParam) = 0;
    /// Posts WM_SCAN_PROGRESS with its record.
    [[nodiscard]] virtual EPostResult PostScanProgress(std::unique_ptr<tagScanProgress> record,
                                                       intptr_t lParam) = 0;
    /// Delivers WM_SCAN_PROGRESS ahead of what the worker asks for next (a message box); an owner
    /// whose thread may be waiting for this worker posts instead of blocking the worker.
    [[nodiscard]] virtual EPostResult SendScanProgress(std::unique_ptr<tagScanProgress> record,
                                                       intptr_t lParam) = 0;
    /// Appends a found file to the owner's found-file list, which owns it from then on.
    virtual void AddFoundFile(std::unique_ptr<CFileItem> item) = 0;
    /// Appends a deep-scan hit to the owner's hit list, which owns it from then on.
    virtual void AddDeepScanHit(std::unique_ptr<tagDeepScanHit> hit) = 0;
    /// Asks the user-interface thread to show a message box; the worker does not wait for it.
    virtual void RequestMessageBox(const tagOwnerMessageBox& box) = 0;
};
