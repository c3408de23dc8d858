// CManualResetEvent: an event that stays signalled until reset, with a cheap test when signalled.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

/// A manual-reset event. Waiting on a signalled event costs one atomic load, so a scan can wait on
/// it every few hundred bytes (the pause switch: signalled means run).
class CManualResetEvent {
public:
    explicit CManualResetEvent(bool signalled = false) : m_Signalled(signalled) {}
    void Set();
    void Reset();
    bool IsSet() const { return m_Signalled.load(std::memory_order_acquire); }
    /// Waits until signalled or timeoutMs passes (negative: without limit); true when signalled.
    bool Wait(int64_t timeoutMs = -1) {
        if (IsSet())
            return true;
        return WaitSlow(timeoutMs);
    }

private:
    bool WaitSlow(int64_t timeoutMs);
    std::atomic<bool> m_Signalled;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
};
