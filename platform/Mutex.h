// CMutex: the lock the engine's shared lists use, and its scoped holder.
#pragma once

#include <mutex>

/// A non-recursive lock.
class CMutex {
public:
    void Lock() { m_Lock.lock(); }
    void Unlock() { m_Lock.unlock(); }
    bool TryLock() { return m_Lock.try_lock(); }
    std::mutex& Native() { return m_Lock; }

private:
    std::mutex m_Lock;
};

/// Holds a CMutex for a scope.
class CMutexLock {
public:
    explicit CMutexLock(CMutex& m) : m_Mutex(m) { m_Mutex.Lock(); }
    ~CMutexLock() { m_Mutex.Unlock(); }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    CMutex& m_Mutex;
};
