// CScanOwnerQueue: the scan owner of tests and of the headless driver, a queue of posted messages.
#pragma once

#include "engine/scan/ScanHandOver.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

/// One message as a window would receive it.
struct tagOwnerMessage {
    uint32_t m_Message = 0;
    uintptr_t m_WParam = 0;
    intptr_t m_LParam = 0;
    bool m_Sent = false;                         ///< delivered with SendScanProgress
    std::unique_ptr<tagScanProgress> m_Progress; ///< the record of WM_SCAN_PROGRESS; the reader owns it
};

/// An owner without a window: posted messages wait in a queue until the reader takes them, and the
/// records they carry are freed with the message taken (or with the queue). It can be told to refuse
/// posts, as a full or destroyed window queue does, so that the senders' handling of that is tested.
class CScanOwnerQueue : public CScanHandOver {
public:
    // Called on the workers.
    EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    EPostResult PostScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) override;
    EPostResult SendScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) override;

    // Called by the reader.
    /// Takes the oldest message, waiting up to timeoutMs (negative: without limit); false when none came.
    [[nodiscard]] bool WaitMessage(tagOwnerMessage* out, int64_t timeoutMs);
    /// Takes every message queued so far.
    std::vector<tagOwnerMessage> TakeMessages();
    /// The next count posts fail with the given result (kBusy or kGone); their records are freed.
    void FailNextPosts(int count, EPostResult result = EPostResult::kBusy);
    /// Posts refused so far (a refused post is not queued).
    int GetRefusedPosts() const;
    /// From now on every post fails with kGone, as after the window was destroyed.
    void Close();

private:
    EPostResult Queue(tagOwnerMessage message);

    mutable std::mutex m_Lock;
    std::condition_variable m_Posted;
    std::deque<tagOwnerMessage> m_Messages;
    int m_FailCount = 0;
    EPostResult m_FailResult = EPostResult::kBusy;
    int m_Refused = 0;
    bool m_Closed = false;
};
