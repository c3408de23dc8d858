// CScanOwnerQueue: a windowless scan owner.
#include "engine/ScanOwnerQueue.h"

#include "app/WindowMessages.h"

#include <chrono>

// Stands in for a window's message queue with a deque under its own lock, apart from the one
// guarding the hand-over lists. The post and send calls build a message and pass it to Queue,
// which rejects it or appends it and wakes the reader; WaitMessage and TakeMessages move messages
// out in arrival order. A progress message owns its record, so dropping the message frees it.
EPostResult CScanOwnerQueue::Queue(tagOwnerMessage message) {
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (m_Closed) {
            ++m_Refused;
            return EPostResult::kGone;
        }
        if (m_FailCount > 0) {
            --m_FailCount;
            ++m_Refused;
            return m_FailResult; // the message, and the record in it, is freed on return
        }
        m_Messages.push_back(std::move(message));
    }
    m_Posted.notify_all();
    return EPostResult::kPosted;
}

EPostResult CScanOwnerQueue::PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Turned away before Queue, so it counts as refused but uses up no forced failure.
    if (MessageHandsOverRecord(message)) {
        std::lock_guard<std::mutex> hold(m_Lock);
        ++m_Refused;
        return EPostResult::kRefused;
    }
    tagOwnerMessage m;
    m.m_Message = message;
    m.m_WParam = wParam;
    m.m_LParam = lParam;
    return Queue(std::move(m));
}

EPostResult CScanOwnerQueue::PostScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) {
    tagOwnerMessage m;
    m.m_Message = WM_SCAN_PROGRESS;
    // Read before the move below, which leaves record null; m_Progress is the owner, this number
    // only its address.
    m.m_WParam = reinterpret_cast<uintptr_t>(record.get());
    m.m_LParam = lParam;
    m.m_Progress = std::move(record);
    return Queue(std::move(m));
}

EPostResult CScanOwnerQueue::SendScanProgress(std::unique_ptr<tagScanProgress> record, intptr_t lParam) {
    tagOwnerMessage m;
    m.m_Message = WM_SCAN_PROGRESS;
    m.m_WParam = reinterpret_cast<uintptr_t>(record.get());
    m.m_LParam = lParam;
    // Queued behind earlier messages just like a post; only this flag tells the two apart.
    m.m_Sent = true;
    m.m_Progress = std::move(record);
    return Queue(std::move(m));
}

bool CScanOwnerQueue::WaitMessage(tagOwnerMessage* out, int64_t timeoutMs) {
    std::unique_lock<std::mutex> hold(m_Lock);
    auto ready = [this] { return !m_Messages.empty(); };
    if (timeoutMs < 0)
        m_Posted.wait(hold, ready);
    else if (!m_Posted.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    *out = std::move(m_Messages.front());
    m_Messages.pop_front();
    return true;
}

std::vector<tagOwnerMessage> CScanOwnerQueue::TakeMessages() {
    std::lock_guard<std::mutex> hold(m_Lock);
    std::vector<tagOwnerMessage> all;
    all.reserve(m_Messages.size());
    for (auto& m : m_Messages)
        all.push_back(std::move(m));
    m_Messages.clear();
    return all;
}

void CScanOwnerQueue::FailNextPosts(int count, EPostResult result) {
    std::lock_guard<std::mutex> hold(m_Lock);
    // Replaces any count left over: after 2, two posts fail and the third is queued.
    m_FailCount = count;
    m_FailResult = result;
}

int CScanOwnerQueue::GetRefusedPosts() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Refused;
}

// Messages queued before this can still be taken.
void CScanOwnerQueue::Close() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Closed = true;
}
