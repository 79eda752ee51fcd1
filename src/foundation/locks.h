// The library's locks. Every one of them is re-entrant on one thread except
// where noted, and none may be copied.
//
//   CSectionLock / CSectionLockGuard  a critical section and its scoped guard
//   CMUTEX / CPMUTEX                   a mutex and its scoped guard
//   CMutexEvent                        a mutex with an auto-reset event
//   CRWLock                            a readers/writer lock, readers preferred
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ov {

// One step of a wait that watches memory instead of parking: tells the core
// that this thread only spins, so that it yields to its sibling and leaves
// the loop cheaply when the memory changes.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Whether a thread may watch for another's work instead of parking: not on
// a single core, where watching only keeps the other thread from running.
inline bool WatchingHelps()
{
    static const bool kHelps = std::thread::hardware_concurrency() > 1;
    return kHelps;
}

// Looks at ready() again and again, a pause between looks, until it gives
// true (true) or the clock passes `until` (false). For the short wait of a
// thread that would otherwise park and then have to be woken, which costs
// tens of microseconds when its core has gone idle.
template <typename Ready>
bool WatchUntil(std::chrono::steady_clock::time_point until, Ready&& ready)
{
    for (;;) {
        // The clock is read once every few dozen looks.
        for (int i = 0; i < 32; ++i) {
            if (ready()) {
                return true;
            }
            CpuRelax();
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
    }
}

// Takes a mutex that another thread holds only for a moment (a log line, a
// queue slot) without parking this thread: a few hundred tries, then the
// ordinary blocking lock. An idle lock is taken at the first try.
template <typename Mutex>
void LockBriefly(Mutex& mutex)
{
    constexpr int kTries = 200;
    for (int i = 0; i < kTries; ++i) {
        if (mutex.try_lock()) {
            return;
        }
        CpuRelax();
    }
    mutex.lock();
}

class CSectionLock {
public:
    CSectionLock() = default;
    CSectionLock(const CSectionLock&) = delete;
    CSectionLock& operator=(const CSectionLock&) = delete;
    void Enter() { LockBriefly(m_mutex); }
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
    void Lock() { LockBriefly(m_mutex); }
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
