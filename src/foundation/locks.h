// The library's locks. Every one of them is re-entrant on one thread except
// where noted, and none may be copied. A CSectionLock or CMUTEX held
// elsewhere is tried briefly before the thread blocks on it (kIdlePolicy).
//
//   CSectionLock / CSectionLockGuard  a critical section and its scoped guard
//   CMUTEX / CPMUTEX                   a mutex and its scoped guard
//   CMutexEvent                        a mutex with an auto-reset event
//   CRWLock                            a readers/writer lock, readers preferred
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/idle_policy.h"

namespace ov {

class CSectionLock {
public:
    CSectionLock() = default;
    CSectionLock(const CSectionLock&) = delete;
    CSectionLock& operator=(const CSectionLock&) = delete;
    void Enter() { kIdlePolicy.Lock(m_mutex); }
    [[nodiscard]] bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class CSectionLockGuard {
public:
    explicit CSectionLockGuard(CSectionLock* lock) : m_lock(lock) { m_lock->Enter(); }
    ~CSectionLockGuard() { m_lock->Leave(); }
    CSectionLockGuard(const CSectionLockGuard&) = delete;
    CSectionLockGuard& operator=(const CSectionLockGuard&) = delete;

private:
    CSectionLock* m_lock;
};

class CMUTEX {
public:
    CMUTEX() = default;
    virtual ~CMUTEX() = default;
    CMUTEX(const CMUTEX&) = delete;
    CMUTEX& operator=(const CMUTEX&) = delete;
    void Lock() { kIdlePolicy.Lock(m_mutex); }
    void Release() { m_mutex.unlock(); }
    // 1 acquired, 0 held elsewhere.
    int TryLock() { return m_mutex.try_lock() ? 1 : 0; }

private:
    std::recursive_mutex m_mutex;
};

class CPMUTEX {
public:
    explicit CPMUTEX(CMUTEX* mutex) : m_mutex(mutex) { m_mutex->Lock(); }
    virtual ~CPMUTEX() { m_mutex->Release(); }
    CPMUTEX(const CPMUTEX&) = delete;
    CPMUTEX& operator=(const CPMUTEX&) = delete;

private:
    CMUTEX* m_mutex;
};

// Wait and TimedWait are called with the mutex held (once); they release it
// while they wait for the event and hold it again when they return. A Signal
// that finds nobody waiting stays pending for the next Wait.
class CMutexEvent : public CMUTEX {
public:
    void Wait();
    // true when the event came, false on time-out.
    bool TimedWait(unsigned ms);
    void Signal();

private:
    std::mutex m_eventMutex;
    std::condition_variable m_cond;
    bool m_signalled = false;
};

// Readers are admitted while no other thread holds the write lock, even when
// a writer waits. The writer may take the read lock (and the write lock)
// again inside its write lock. Upgrading a read lock to a write lock is not
// supported.
class CRWLock {
public:
    CRWLock() = default;
    CRWLock(const CRWLock&) = delete;
    CRWLock& operator=(const CRWLock&) = delete;
    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_readers = 0;
    std::thread::id m_writer;
    int m_writeDepth = 0;
};

}  // namespace ov
