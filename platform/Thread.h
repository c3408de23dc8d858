// CThread: a worker thread that can be waited for with a time-out.
#pragma once

#include "platform/Event.h"

#include <functional>
#include <memory>
#include <thread>

/// A worker thread. Unlike std::thread it can be waited for with a bound; a thread that outlives
/// its wait is detached when the object goes, never killed, so whatever it holds must be kept alive
/// by the worker itself (shared ownership), not by the object.
class CThread {
public:
    CThread() = default;
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    /// Starts the body on a new thread; false when one is already running or cannot be started.
    [[nodiscard]] bool Start(std::function<void()> body);
    /// Waits up to timeoutMs (negative: without limit); true when the thread has ended.
    bool Wait(int64_t timeoutMs);
    /// Whether a started thread has not yet ended.
    bool IsRunning() const;
    /// Whether Start was called and the thread was not joined yet.
    bool IsStarted() const { return m_Thread.joinable(); }

private:
    std::thread m_Thread;
    std::shared_ptr<CManualResetEvent> m_Done;
};
