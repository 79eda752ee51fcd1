// CSyncSemaphore: a counting semaphore whose operations report result codes.
//
//   Wait()        0 a count was taken; 3 no semaphore
//   TimedWait(ms) 0 a count was taken; 1 none came within ms; 3 no semaphore or ms < 0
//   Post()        0 a count was added; 1 already at the maximum; 2 no semaphore
//
// Any thread may call any operation. Close() makes every later call fail as
// if the semaphore had never been made, and wakes whoever waits.
//
// The count lives in an atomic: a wait that finds a count, and a post that
// finds nobody waiting, touch no lock and make no system call. Only a thread
// that must wait takes the mutex and parks on the condition variable.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace ov {

class CSyncSemaphore {
public:
    // A maximum above 32,767 or below 1 becomes 32,767. The name only
    // identifies the semaphore in diagnostics.
    CSyncSemaphore(const char* name, int initialCount, int maximumCount);
    virtual ~CSyncSemaphore();
    CSyncSemaphore(const CSyncSemaphore&) = delete;
    CSyncSemaphore& operator=(const CSyncSemaphore&) = delete;

    [[nodiscard]] bool IsValid() const;
    void Close();
    int Wait();
    int TimedWait(int ms);
    int Post();
    [[nodiscard]] int MaximumCount() const { return m_maximum; }

private:
    bool TryTake();
    // Parks (through `wait`) until a count is taken, the semaphore closes or
    // the wait gives up.
    template <typename Wake>
    int WaitSlowly(Wake wait);

    std::mutex m_mutex;  // only for parking
    std::condition_variable m_cond;
    std::string m_name;
    int m_maximum;
    std::atomic<int> m_count;
    std::atomic<int> m_waiters{0};  // threads parked or about to park
    std::atomic<bool> m_valid{true};
};

}  // namespace ov
