// CCmdQueue: a bounded queue of byte items (a 32-bit tag and up to 8,192
// bytes each) between the transport's threads: one answer queue per
// connection and the shared push queue.
//
// Capacity > 0: a producer waits for room. Capacity < 0: the queue holds
// |capacity| items and a push into a full queue drops the oldest item
// (logged). Capacity 0 means 1,024 slots. Every wait ends early when one of
// the caller's two exit events is set (-1000 for the first, -1001 for the
// second) or at its time-out (-2); a time-out of -1 waits without limit.
//
// Any number of threads may push and pop at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "foundation/manual_event.h"

namespace ov::transport {

class CCmdQueue {
public:
    static constexpr int kMaxItem = 8192;
    static constexpr int kWaitForever = -1;

    CCmdQueue(const char* name, int capacity);
    CCmdQueue(const CCmdQueue&) = delete;
    CCmdQueue& operator=(const CCmdQueue&) = delete;

    // NULL data or a negative length pushes an empty item; more than 8,192
    // bytes are cut to 8,192 (logged).
    int Push(uint32_t tag, const void* data, int length, const CManualEvent* exit1, const CManualEvent* exit2,
             int timeoutMs);
    // Takes the oldest item: its bytes and a NUL into buffer (bufferSize
    // bytes; the item is cut to bufferSize - 1), its length into *length.
    int Pop(uint32_t* tag, char* buffer, size_t bufferSize, int* length, const CManualEvent* exit1,
            const CManualEvent* exit2, int timeoutMs);
    // As Pop, but takes only the first NUL-separated message of the oldest
    // item; the rest stays at the head of the queue.
    int PopOne(uint32_t* tag, char* buffer, size_t bufferSize, int* length, const CManualEvent* exit1,
               const CManualEvent* exit2, int timeoutMs);
    void Clear();
    [[nodiscard]] int GetCount() const;
    // Watches for an item, without taking the lock or parking, until the
    // steady clock reaches `until`: true as soon as one is queued, false
    // when the time is up. For a wait whose item is already on its way,
    // where parking would add the wake-up of a sleeping thread to it (the
    // answer watch of kIdlePolicy). On a single core it only looks once.
    [[nodiscard]] bool WatchUntil(std::chrono::steady_clock::time_point until) const;
    // Parks until an item is queued (true), one of the exit events is set or
    // the steady clock reaches `until` (false): for a wait whose item is not
    // due before then (kIdlePolicy). Nothing is taken.
    bool ParkUntil(std::chrono::steady_clock::time_point until, const CManualEvent* exit1, const CManualEvent* exit2);
    [[nodiscard]] const char* Name() const { return m_name; }

private:
    struct SItem {
        uint32_t tag = 0;
        std::string bytes;
    };
    // What a side of the queue parks on: a word that moves at each wake-up,
    // and the number of threads parked on it (under m_mutex).
    struct SWaiters {
        std::atomic<uint32_t> word{0};
        int count = 0;
    };
    // Waits under the lock until pred() holds; 0, -1000, -1001 or -2. The
    // lock is let go while the thread is parked.
    template <typename Pred>
    int WaitFor(std::unique_lock<std::mutex>& lock, SWaiters& waiters, Pred pred, const CManualEvent* exit1,
                const CManualEvent* exit2, int timeoutMs);
    // As WaitFor, until the steady clock reaches `deadline`, to the
    // microsecond.
    template <typename Pred>
    int WaitUntil(std::unique_lock<std::mutex>& lock, SWaiters& waiters, Pred pred, const CManualEvent* exit1,
                  const CManualEvent* exit2, std::chrono::steady_clock::time_point deadline);
    // Called under the lock: moves the word if anybody is parked on it, so
    // that a thread about to park does not; true when a wake is due, to be
    // made after the lock is let go.
    static bool Announce(SWaiters& waiters);
    int Take(uint32_t* tag, char* buffer, size_t bufferSize, int* length, const CManualEvent* exit1,
             const CManualEvent* exit2, int timeoutMs, bool firstMessageOnly);

    mutable std::mutex m_mutex;
    SWaiters m_room;   // producers waiting for room
    SWaiters m_items;  // consumers waiting for an item
    std::deque<SItem> m_queue;
    std::atomic<size_t> m_held{0};  // m_queue.size(), stored under the lock, for Watch
    int m_capacity;
    bool m_dropOldest;
    char m_name[20] = {};
};

}  // namespace ov::transport
