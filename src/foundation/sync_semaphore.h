// CSyncSemaphore: a counting semaphore whose operations report result codes.
//
//   Wait()        0 a count was taken; 3 no semaphore
//   TimedWait(ms) 0 a count was taken; 1 none came within ms; 3 no semaphore or ms < 0
//   Post()        0 a count was added; 1 already at the maximum; 2 no semaphore
//
// Any thread may call any operation. Close() makes every later call fail as
// if the semaphore had never been made, and wakes whoever waits.
#pragma once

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
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    std::string m_name;
    int m_maximum;
    int m_count;
    bool m_valid = true;
};

}  // namespace ov
