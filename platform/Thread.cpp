// CThread and CManualResetEvent over the standard library's threads.
#include "platform/Thread.h"

#include <chrono>

// Gives a worker thread a wait with a time-out by pairing std::thread with a shared event: the
// thread sets the event after its body returns, and the owner checks it before joining. The flag
// changes under the event's lock, so a waiter cannot miss the wake-up. CThread itself has no lock,
// so calls that start, wait for or destroy one object must not overlap.
void CManualResetEvent::Set() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Signalled.store(true, std::memory_order_release);
    m_Changed.notify_all();
}

void CManualResetEvent::Reset() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Signalled.store(false, std::memory_order_release);
}

bool CManualResetEvent::WaitSlow(int64_t timeoutMs) {
    std::unique_lock<std::mutex> hold(m_Lock);
    auto ready = [this] { return m_Signalled.load(std::memory_order_acquire); };
    if (timeoutMs < 0) {
        m_Changed.wait(hold, ready);
        return true;
    }
    return m_Changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready);
}

CThread::~CThread() {
    if (m_Thread.joinable()) {
        // Destroying a joinable std::thread ends the program, so it is joined when finished and
        // detached otherwise.
        if (m_Done && m_Done->IsSet())
            m_Thread.join();
        else
            m_Thread.detach();
    }
}

bool CThread::Start(std::function<void()> body) {
    if (m_Thread.joinable()) {
        if (!m_Done->IsSet())
            return false;
        m_Thread.join();
    }
    // Each start gets its own event, co-owned by the thread, which can still set it after this
    // object is gone.
    auto done = std::make_shared<CManualResetEvent>(false);
    try {
        m_Thread = std::thread([body = std::move(body), done] {
            body();
            done->Set();
        });
    } catch (...) {
        return false;
    }
    m_Done = done;
    return true;
}

bool CThread::Wait(int64_t timeoutMs) {
    if (!m_Thread.joinable())
        return true;
    if (!m_Done->Wait(timeoutMs))
        return false;
    m_Thread.join();
    return true;
}

bool CThread::IsRunning() const { return m_Thread.joinable() && !m_Done->IsSet(); }
