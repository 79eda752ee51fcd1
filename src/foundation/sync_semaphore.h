// CSyncSemaphore: a counting semaphore whose operations report result codes.
//
//   Wait()        0 a count was taken; 3 no semaphore
//   TimedWait(ms) 0 a count was taken; 1 none came within ms; 3 no semaphore or ms < 0
//   Post(wakeAt)  0 a count was added; 1 already at the maximum; 2 no semaphore
//
// A post wakes a parked waiter once the count it leaves is at least wakeAt
// (1, the default: at once); WakeWaiter wakes one for a count left waiting.
//
// ExpectSoon(window) tells the waiter that a count is on its way: a waiter
// then watches for it, without parking, until the window ends or it has
// taken a count, whichever comes first (a parked one is woken to do so).
// Expect(from, window) tells it that a count is due at `from`: the waiter
// parks until then (a count that comes earlier still wakes it), then
// watches for `window`.
// The watch changes only how a wait passes its time, never what it returns.
// On a single core nothing is watched and ExpectSoon does nothing. Who tells
// which semaphore to expect, and for how long, is kIdlePolicy's to say.
//
// Any thread may call any operation. Close() makes every later call fail as
// if the semaphore had never been made, and wakes whoever waits.
//
// The count lives in an atomic: a wait that finds a count, and a post that
// finds nobody waiting, touch no lock and make no system call. A thread that
// must wait parks on a word of its own (the system's futex or its like), and
// a post that finds one parked wakes it with one call.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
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
    int Post(int wakeAt = 1);
    void WakeWaiter();
    void ExpectSoon(std::chrono::microseconds window);
    void Expect(std::chrono::steady_clock::time_point from, std::chrono::microseconds window);
    // Whether the window of the last ExpectSoon is still open as far as this
    // semaphore knows: no count has been taken since, and no wait has seen
    // it pass.
    [[nodiscard]] bool Expecting() const { return m_expectedUntil.load() != 0; }
    [[nodiscard]] int MaximumCount() const { return m_maximum; }

private:
    bool TryTake();
    // While a count is expected, and within the wait's deadline, watches
    // until there is one to take or the semaphore closes.
    void WatchWhileExpected(std::chrono::steady_clock::time_point deadline, bool forever);
    // Parks until a count is taken (0), the semaphore closes (3) or `ms`
    // pass (1; negative: no limit).
    int WaitSlowly(int ms);
    // When a waiter that parks now should be back to watch: the start of an
    // expected count's window when that is still ahead, else `deadline`.
    [[nodiscard]] std::chrono::steady_clock::time_point ParkUntil(std::chrono::steady_clock::time_point deadline) const;

    std::string m_name;
    int m_maximum;
    std::atomic<int> m_count;
    std::atomic<int> m_waiters{0};     // threads parked or about to park
    std::atomic<uint32_t> m_wakes{0};  // the word they park on, moved by every wake-up
    std::atomic<bool> m_valid{true};
    // The window of the last ExpectSoon or Expect, on the steady clock: its
    // start, and its end (0 when no count is expected).
    std::atomic<std::chrono::steady_clock::rep> m_expectedFrom{0};
    std::atomic<std::chrono::steady_clock::rep> m_expectedUntil{0};
};

}  // namespace ov
