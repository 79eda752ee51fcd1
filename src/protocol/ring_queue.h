// The bounded ring queues that carry every message between the library's
// threads.
//
//   CCircularBuffer<T>        fixed ring; one slot always stays empty
//   CSharedCircularBuffer<T>  the same, each Put/Get under a critical section
//   CEventRingQueue<T>        adds a free-slot and an item semaphore, so a
//                             producer can wait for room and the consumer
//                             for an element, each with a time-out
//
// Any number of threads may push; each queue of the library has one popping
// thread. Elements are copied in and out whole: nothing points into a
// producer's memory once Push has returned. Capacity is fixed at
// construction; nothing is allocated afterwards. The slots are not cleared
// (every one is written before it is read), so the system lends a slot's
// memory only once a message has passed through it, and a ring that empties
// starts again at its first slot: only as many slots are ever touched as
// the queue has held at once.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include "foundation/locks.h"
#include "foundation/sync_semaphore.h"

namespace ov {

template <typename T>
class CCircularBuffer {
public:
    explicit CCircularBuffer(int32_t requestedSize)
        : m_capacity(CalcCapacity(requestedSize)), m_elements(std::make_unique_for_overwrite<T[]>(m_capacity))
    {}
    virtual ~CCircularBuffer() = default;
    CCircularBuffer(const CCircularBuffer&) = delete;
    CCircularBuffer& operator=(const CCircularBuffer&) = delete;

    // requested + requested/4, at least 1,024, rounded up to a power of two.
    static uint32_t CalcCapacity(int32_t requested)
    {
        const int64_t wanted = static_cast<int64_t>(requested) + (requested >> 2);
        uint64_t capacity = 1024;
        while (static_cast<int64_t>(capacity) < wanted) {
            capacity <<= 1;
        }
        return capacity > 0x80000000ull ? 0x80000000u : static_cast<uint32_t>(capacity);
    }

    bool Put(const T& element)
    {
        const uint32_t next = (m_write + 1) & (m_capacity - 1);
        if (next == m_read) {
            return false;
        }
        m_elements[m_write] = element;
        m_write = next;
        return true;
    }

    bool Get(T& out)
    {
        if (m_read == m_write) {
            return false;
        }
        out = m_elements[m_read];
        m_read = (m_read + 1) & (m_capacity - 1);
        if (m_read == m_write) {
            // Drained: the next element goes to the first slot again. A queue
            // that seldom holds more than a few messages then keeps reusing
            // the same few slots, warm in the caches, instead of walking
            // through all of them and touching a fresh page every slot or so.
            m_read = 0;
            m_write = 0;
        }
        return true;
    }

    [[nodiscard]] uint32_t Capacity() const { return m_capacity; }

private:
    uint32_t m_read = 0;
    uint32_t m_write = 0;
    uint32_t m_capacity;
    std::unique_ptr<T[]> m_elements;
};

template <typename T>
class CSharedCircularBuffer : public CCircularBuffer<T> {
public:
    explicit CSharedCircularBuffer(int32_t requestedSize) : CCircularBuffer<T>(requestedSize) {}

    bool Put(const T& element)
    {
        CSectionLockGuard guard(&m_lock);
        return CCircularBuffer<T>::Put(element);
    }

    bool Get(T& out)
    {
        CSectionLockGuard guard(&m_lock);
        return CCircularBuffer<T>::Get(out);
    }

private:
    CSectionLock m_lock;
};

template <typename T>
class CEventRingQueue : public CSharedCircularBuffer<T> {
public:
    explicit CEventRingQueue(int32_t requestedSize)
        : CSharedCircularBuffer<T>(requestedSize),
          m_free(nullptr, static_cast<int>(this->Capacity() - 1), static_cast<int>(this->Capacity() - 1)),
          m_items(nullptr, 0, static_cast<int>(this->Capacity() - 1))
    {}

    // A producer that waits for room is woken once half the ring is free,
    // not for every slot: it then puts a run of elements in instead of
    // parking again after each one. For a queue whose producers hand over a
    // stream; a producer that waits for one slot (an application's request)
    // keeps the default, woken at the first free slot.
    void WakeProducersAtHalfRoom() { m_roomWake = std::max(1, static_cast<int>(this->Capacity() - 1) / 2); }

    // Waits up to timeoutMs for room; false when none came or a semaphore failed.
    // `wakeAt` above 1 leaves a consumer parked on an empty queue asleep
    // until that many items wait, or until WakeConsumer: a producer with a
    // stream of items wakes it once a batch rather than once an item.
    bool Push(const T* element, int timeoutMs, int wakeAt = 1)
    {
        if (element == nullptr || m_free.TimedWait(timeoutMs) != 0) {
            return false;
        }
        if (!this->Put(*element)) {
            return false;
        }
        return m_items.Post(wakeAt) == 0;
    }

    void WakeConsumer() { m_items.WakeWaiter(); }

    // An element is on its way: the consumer watches for it, without
    // parking, for at most `window` (CSyncSemaphore::ExpectSoon).
    void ExpectSoon(std::chrono::microseconds window) { m_items.ExpectSoon(window); }
    // An element is due at `from`: the consumer parks until then and then
    // watches for `window` (CSyncSemaphore::Expect).
    void Expect(std::chrono::steady_clock::time_point from, std::chrono::microseconds window)
    {
        m_items.Expect(from, window);
    }

    // Waits up to timeoutMs for an element; on false *out is unchanged.
    bool Pop(T* out, int timeoutMs)
    {
        if (out == nullptr || m_items.TimedWait(timeoutMs) != 0) {
            return false;
        }
        if (!this->Get(*out)) {
            return false;
        }
        return m_free.Post(m_roomWake) == 0;
    }

private:
    CSyncSemaphore m_free;
    CSyncSemaphore m_items;
    int m_roomWake = 1;  // free slots at which a producer waiting for room is woken
};

}  // namespace ov
